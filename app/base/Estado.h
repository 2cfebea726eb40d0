#pragma once

#include <QString>

// The application state every window reads: where the program lives and which
// database it talks to. Written at start, by the connection dialog and by the
// first database creation.
struct EstadoAplicacao {
    QString CaminhoApp;    // the program's folder, ending in "/"
    QString ServidorIP;    // host of the database server
    QString CaminhoBanco;  // path of the database file as the server sees it
    QString UsuarioBanco;
    QString SenhaBanco;

    // Every connection to an existing database: host, a colon, the path.
    QString ConexaoBanco() const { return ServidorIP + QLatin1Char(':') + CaminhoBanco; }
    QString ArquivoConfig() const { return CaminhoApp + QStringLiteral("Config.dat"); }
};

EstadoAplicacao& Estado();
