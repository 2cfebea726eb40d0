#pragma once

#include <QString>

namespace bench::soak {

inline const QString SoakTable = QStringLiteral("SOAK");

struct ClientOptions {
    int index = 0;
    unsigned seed = 1;
    double seconds = 60;
    QString journal;
    QString host;
    QString databasePath;  // as the server sees it
    QString user;
    QString password;
};

// One desktop of the soak: the program's data module on its own connection, the
// automatic number of CODIGO as the browser takes it, records stored, changed and
// deleted through TABELA, its provider and its after-post sending, each step in the
// journal. The boxes the user would see are answered and counted. Runs until the
// time is up; returns the process's exit status.
int RunClient(const ClientOptions& options);

}  // namespace bench::soak
