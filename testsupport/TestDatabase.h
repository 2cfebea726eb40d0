#pragma once

#include "sys/Exception.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace testsupport {

// The local server the tests talk to: TABLARO_TEST_HOST (default localhost),
// TABLARO_TEST_USER (SYSDBA), TABLARO_TEST_PASSWORD (the program's default password).
struct ServerLogin {
    QString host;
    QString user;
    QString password;
    QStringList params() const;  // "user_name=…", "password=…" for fb::Database::setParams
};
ServerLogin serverLogin();

// The one clear message of a test that the local server gave `what` (for example
// "no test database"), with the server's reason and how to start it.
sys::Exception serverRefusal(const QString& what, const QString& reason);

// A fresh folder that the server (running as its own system user) can write into.
class ServerFolder {
public:
    ServerFolder();
    QString path() const;               // no trailing separator
    QString file(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Makes `folder` a program folder as the set-up leaves one: BD/ in the server's group
// (that of the file the server made for `db`) and setgid, so that the Backup/ the program
// makes beside it lets the server write the program's backups.
void makeProgramFolder(const QString& folder, const class TestDatabase& db);

// A fresh, empty database (page size 16384, ISO8859_1, dialect 3) for one test case.
// Without a reachable server the constructor throws sys::Exception with one clear message.
class TestDatabase {
public:
    TestDatabase();
    const QString& path() const { return path_; }                      // as the server sees it
    QString connectionString() const;                                  // host + ":" + path
    const ServerFolder& folder() const { return folder_; }
    // Each on a connection of its own (a testsupport::Connection), so only committed data is seen.
    void exec(const QString& sql) const;  // runs one statement and commits
    // The rows of a select, each row's values as valueText writes them (null "<null>") joined by "|".
    QStringList rows(const QString& sql) const;

private:
    ServerFolder folder_;
    QString path_;
};

} // namespace testsupport

// For a test's init(): puts a fresh database into `optional` (a std::optional<TestDatabase>),
// or fails the case with the one clear message when the server gives none.
#define TABLARO_FRESH_DATABASE(optional)                                                           \
    do {                                                                                           \
        try {                                                                                      \
            (optional).emplace();                                                                  \
        } catch (const sys::Exception& e) {                                                        \
            QFAIL(qPrintable(e.message()));                                                        \
        }                                                                                          \
    } while (false)
