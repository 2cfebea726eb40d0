// Makes the help document of the ready program folder from the program's own windows,
// opened offscreen on a fixture database of the local server:
//   gerar-ajuda <template.html> <Ajuda TABLARO.html>
// The windows wear the skin of the help's folder (Opus.qss), as the program shows them.
#include "ajuda/Ajuda.h"
#include "ajuda/Vitrine.h"
#include "shell/Traducao.h"
#include "shell/Unit1.h"
#include "sys/Exception.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

#include <cstdio>

namespace {

QString Ler(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw sys::Exception(QStringLiteral("Cannot read %1: %2").arg(caminho, arquivo.errorString()));
    return QString::fromUtf8(arquivo.readAll());
}

void Gravar(const QString& caminho, const QString& texto)
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an earlier help page as it was.
    QSaveFile arquivo(caminho);
    const QByteArray bytes = texto.toUtf8();
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(bytes) != bytes.size() || !arquivo.commit())
        throw sys::Exception(QStringLiteral("Cannot write %1: %2").arg(caminho, arquivo.errorString()));
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gerar-ajuda <template.html> <help.html>\n");
        return 2;
    }
    // Has to come before QApplication, whose constructor picks the platform from the environment
    // variable set here.
    vitrine::TelaVirtual(1024, 768);
    QApplication aplicacao(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tablaro"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(TituloPrograma));
    QApplication::setApplicationVersion(QStringLiteral(TABLARO_VERSION));
    CarregarTraducaoDoQt(aplicacao);
    try {
        QMap<QString, ajuda::Figura> figuras;
        const QString saida = QString::fromLocal8Bit(argv[2]);
        vitrine::Percorrer(
            [&figuras](const vitrine::Cena& cena) {
                // The picture is taken inside the callback because the scene refers to a live
                // window, which may be destroyed once the callback returns.
                figuras.insert(cena.id, {cena.titulo, cena.janela.grab().toImage()});
            },
            QFileInfo(saida).dir().filePath(QStringLiteral("Opus.qss")));
        // The output is opened last, after the tour has ended and Montar has accepted the
        // template, so a mismatch between the two leaves the existing page untouched.
        Gravar(saida, ajuda::Montar(Ler(QString::fromLocal8Bit(argv[1])), figuras));
    } catch (const sys::Exception& e) {
        std::fprintf(stderr,
                     "gerar-ajuda: the help is made from the program's windows opened on a fixture database of "
                     "the local Firebird server, and that failed:\n%s\n"
                     "Start the server (scripts/setup does) and build again, or configure with "
                     "-DTABLARO_AJUDA=OFF to build without the help.\n",
                     qPrintable(e.message()));
        // 1 means the help could not be made; wrong arguments return 2.
        return 1;
    }
    return 0;
}
