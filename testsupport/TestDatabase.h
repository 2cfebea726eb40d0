#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// The local server the tests talk to: TABLARO_TEST_HOST (default localhost),
// TABLARO_TEST_USER (SYSDBA), TABLARO_TEST_PASSWORD (the program's default password).
struct ServerLogin {
    QString host;
    QString user;
    QString password;
};
ServerLogin serverLogin();

// A fresh folder that the server (running as its own system user) can write into.
class ServerFolder {
public:
    ServerFolder();
    QString path() const;               // no trailing separator
    QString file(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// A fresh, empty database (page size 16384, ISO8859_1, dialect 3) for one test case.
class TestDatabase {
public:
    TestDatabase();
    const QString& path() const { return path_; }                      // as the server sees it
    QString connectionString() const;                                  // host + ":" + path
    const ServerFolder& folder() const { return folder_; }
    void exec(const QString& sql) const;  // runs one statement on its own connection and commits

private:
    ServerFolder folder_;
    QString path_;
};

} // namespace testsupport
