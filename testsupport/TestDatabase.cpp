/*
 * Gives each test a Firebird database of its own in a temporary folder, and short-lived
 * connections to fill and read it. The login comes from the environment and is read again on each
 * use. A TestDatabase first makes its folder, then has the server create the file there; when it
 * goes, the folder member removes both.
 */
#include "testsupport/TestDatabase.h"

#include "fb/Database.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "testsupport/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

QString environment(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // A variable that is set but empty counts as unset.
    return value.isEmpty() ? fallback : value;
}

} // namespace

QStringList ServerLogin::params() const
{
    return {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password};
}

ServerLogin serverLogin()
{
    return {environment("TABLARO_TEST_HOST", QStringLiteral("localhost")),
            environment("TABLARO_TEST_USER", QStringLiteral("SYSDBA")),
            environment("TABLARO_TEST_PASSWORD", QStringLiteral(TABLARO_DEFAULT_DB_PASSWORD))};
}

// Only builds the exception; the caller throws it.
sys::Exception serverRefusal(const QString& what, const QString& reason)
{
    return sys::Exception(QStringLiteral("The Firebird server at %1 gave %2 (%3). "
                                         "Start it with scripts/test, or set TABLARO_TEST_HOST, "
                                         "TABLARO_TEST_USER and TABLARO_TEST_PASSWORD.")
                              .arg(serverLogin().host, what, reason));
}

ServerFolder::ServerFolder()
{
    if (!dir_.isValid())
        throw sys::Exception(QStringLiteral("Cannot make a temporary folder: ") + dir_.errorString());
    // The server runs as its own system user and creates the database files itself.
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // QTemporaryDir makes its folder for the owner alone, which would keep the server's user out.
    if (!QFile::setPermissions(dir_.path(), everyone))
        throw sys::Exception(QStringLiteral("Cannot open the temporary folder %1 to the server").arg(dir_.path()));
}

void makeProgramFolder(const QString& folder, const TestDatabase& db)
{
    const QString bd = folder + QStringLiteral("/BD");
    const QByteArray caminho = QFile::encodeName(bd);
    // The database file must already exist, since its group is the one copied; uid -1 keeps the
    // owner. The first step that fails skips the rest and throws.
    if (!QDir().mkpath(bd) || chown(caminho.constData(), uid_t(-1), QFileInfo(db.path()).groupId()) != 0
        || chmod(caminho.constData(), 02770) != 0)
        throw sys::Exception(QStringLiteral("Cannot give %1 the server's group").arg(bd));
}

QString ServerFolder::path() const
{
    return dir_.path();
}

QString ServerFolder::file(const QString& name) const
{
    return dir_.filePath(name);
}

// folder_ is declared before path_, so it is ready when the path is built from it; swapping the
// members would break this.
TestDatabase::TestDatabase() : path_(folder_.file(QStringLiteral("test.fdb")))
{
    const ServerLogin login = serverLogin();
    try {
        fb::Database::createDatabase(connectionString(), login.user, login.password);
    } catch (const fb::Error& e) {
        throw serverRefusal(QStringLiteral("no test database"), e.message());
    }
}

QString TestDatabase::connectionString() const
{
    return serverLogin().host + u':' + path_;
}

void TestDatabase::exec(const QString& sql) const
{
    Connection connection(*this);
    connection.exec(sql);
    // Connection::exec leaves the transaction open, so without this commit a later connection
    // would not see the change. If the statement throws, the commit is not reached.
    connection.transaction.commit();
}

QStringList TestDatabase::rows(const QString& sql) const
{
    Connection connection(*this);
    fb::Query query(&connection.database, &connection.transaction);
    query.setSql(sql);
    query.open();
    QStringList result;
    while (query.next()) {
        QStringList values;
        // A row holding 12 and null becomes "12|<null>"; a "|" inside a text is not escaped. A
        // select without rows gives an empty list.
        for (int c = 0; c < int(query.columns().size()); ++c)
            values << valueText(query.value(c));
        result << values.join(u'|');
    }
    return result;
}

} // namespace testsupport
