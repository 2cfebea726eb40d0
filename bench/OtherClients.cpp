/*
 * Reads BENCH through two clients that do not use RawClient, as comparisons for the bench.
 * IsqlFetch writes its script once and starts a new process for each run, so a run includes
 * start-up and connecting; QibaseFetch connects once in its constructor and a run covers the query
 * alone. Both report failures as ClientError.
 */
#include "OtherClients.h"

#include "ReferenceFetch.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace bench {

IsqlFetch::IsqlFetch(const Server& server, const std::string& path, std::int64_t memoChars)
    : server_(server), address_(QString::fromStdString(server.address(path)))
{
    if (!folder_.isValid())
        throw ClientError("no temporary folder for the isql script");
    script_ = folder_.filePath(QStringLiteral("fetch.sql"));
    QFile file(script_);
    if (!file.open(QIODevice::WriteOnly))
        throw ClientError("cannot write " + script_.toStdString());
    // The semicolon ends the statement for isql. The file is closed, and so flushed, when the
    // constructor returns, before a run can read it.
    file.write((InlineMemoSelect(memoChars) + ";\n").c_str());
}

void IsqlFetch::run() const
{
    QProcess isql;
    // A process environment replaces the inherited one as a whole, so it starts from the system's
    // to keep PATH and the rest.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), QString::fromStdString(server_.user));
    environment.insert(QStringLiteral("ISC_PASSWORD"), QString::fromStdString(server_.password));
    isql.setProcessEnvironment(environment);
    isql.setStandardOutputFile(QProcess::nullDevice());
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                          QStringLiteral("-i"), script_, address_});
    if (!isql.waitForStarted())
        throw ClientError("isql-fb did not start (package firebird3.0-utils)");
    // Without -1 the wait would give up after Qt's default of 30 seconds, too short for a large
    // table.
    isql.waitForFinished(-1);
    const QByteArray complaint = isql.readAllStandardError().trimmed();
    // Text on standard error counts as a failure even when the exit code is 0.
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 || !complaint.isEmpty())
        throw ClientError("isql-fb failed: " + complaint.toStdString());
}

QibaseFetch::QibaseFetch(const Server& server, const std::string& path) : connection_(QStringLiteral("bench-qibase"))
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
        throw ClientError("Qt's Firebird driver QIBASE is missing (package libqt6sql6-ibase)");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connection_);
    db.setHostName(QString::fromStdString(server.host));
    db.setDatabaseName(QString::fromStdString(path));
    db.setUserName(QString::fromStdString(server.user));
    db.setPassword(QString::fromStdString(server.password));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        throw ClientError("QIBASE cannot connect: " + db.lastError().text().toStdString());
}

QibaseFetch::~QibaseFetch()
{
    // The argument false keeps a closed connection from being reopened here. The handle is a
    // temporary, gone before removeDatabase, which needs that no handle is left in use.
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

std::int64_t QibaseFetch::run() const
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select * from BENCH")))
        throw ClientError("QIBASE: " + query.lastError().text().toStdString());
    const int columns = query.record().count();
    std::int64_t rows = 0;
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            if (!query.value(c).isValid())
                throw ClientError("QIBASE gave no value for column " + std::to_string(c));
        ++rows;
    }
    // next() returns false at the end and on a failure alike; the error tells them apart.
    if (query.lastError().isValid())
        throw ClientError("QIBASE: " + query.lastError().text().toStdString());
    return rows;
}

} // namespace bench
