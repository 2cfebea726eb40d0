/*
 * Runs backups and restores through fb::Service on a real server. A job has two steps: startBackup
 * or startRestore begins it, and waitForEnd follows it to its end, passing on its output lines if
 * a callback is given. Before each test, init makes a fresh database with one accented row, and
 * the tests look for that row after a restore. Backup files and restored copies are placed in the
 * folder of the test database.
 */
#include "FbTest.h"
#include "fb/Service.h"

#include <QFile>

using fbtest::errorOf;
using testsupport::Connection;

class TestService : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db;

    static fb::ServiceLogin login()
    {
        const testsupport::ServerLogin server = testsupport::serverLogin();
        return {server.host, server.user, server.password};
    }

    QStringList names()
    {
        // Connects anew at each call, so after a restore it reads the database that is there now.
        Connection c(*db);
        fb::Query query(&c.database, &c.transaction);
        query.setSql("SELECT NOME FROM T ORDER BY NOME");
        query.open();
        QStringList result;
        while (query.next())
            result << query.asString(0);
        return result;
    }

private slots:
    void init()
    {
        TABLARO_FRESH_DATABASE(db);
        db->exec("CREATE TABLE T (NOME VARCHAR(30))");
        db->exec(QString::fromUtf8("INSERT INTO T VALUES ('ANTES DO BACKUP ÇÃ')"));
    }
    void cleanup() { db.reset(); }

    void backupThenRestoreReplacesTheDatabase()
    {
        const QString backupFile = db->folder().file("test.fbk");
        fb::Service service(login());
        service.startBackup(db->path(), backupFile);
        QStringList lines;
        service.waitForEnd([&](const QString& line) { lines << line; });
        QVERIFY(!service.running());
        // This text comes near the end of the server's verbose output, so finding it shows that
        // the lines were read up to the end of the job.
        QVERIFY2(lines.join('\n').contains("closing file, committing, and finishing"), qPrintable(lines.join('\n')));
        // Added after the backup was taken, so it must be gone after the restore. If it were still
        // there, the old database would not have been replaced.
        db->exec("INSERT INTO T VALUES ('DEPOIS DO BACKUP')");

        service.startRestore(backupFile, db->path());  // the same object: no "busy"
        service.waitForEnd();

        QCOMPARE(names(), QStringList({QString::fromUtf8("ANTES DO BACKUP ÇÃ")}));
    }

    void restoreCreatesAMissingDatabase()
    {
        const QString backupFile = db->folder().file("test.fbk");
        const QString copy = db->folder().file("copy.fdb");
        fb::Service service(login());
        service.startBackup(db->path(), backupFile, false);
        service.waitForEnd();

        service.startRestore(backupFile, copy);
        service.waitForEnd();

        Connection c(*db);
        // The helper connects to the test database, so the connection is closed and pointed at the
        // copy before it is opened again. The name has the form host:path, which makes the server
        // open the file.
        c.database.close();
        c.database.setDatabaseName(login().host + ':' + copy);
        c.database.open();
        QCOMPARE(c.scalar("SELECT NOME FROM T"), fb::Value(QString::fromUtf8("ANTES DO BACKUP ÇÃ")));
    }

    void failedJobIsReportedWithTheServersTextAndTheNextJobRuns()
    {
        fb::Service service(login());
        const QString badFile = db->folder().file("no/such/folder/test.fbk");

        // Both calls are inside, so the test accepts the error from the start of the job or from
        // the wait for its end.
        const QString error = errorOf([&] {
            service.startBackup(db->path(), badFile);
            service.waitForEnd();
        });

        QVERIFY2(error.contains("cannot open backup file " + badFile), qPrintable(error));
        QVERIFY(!service.running());
        // The same object must be usable after a failure. An exception from either call would fail
        // the test.
        service.startBackup(db->path(), db->folder().file("test.fbk"));
        service.waitForEnd();
    }

    void restoreOfAFileThatIsNoBackupFails()
    {
        const QString notABackup = db->folder().file("not-a-backup.fbk");
        {
            // The inner block closes the file, and so writes out its buffer, before the server
            // reads it.
            QFile file(notABackup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is no backup");
        }
        // The server process opens the file and may run as another user, so group and others need
        // read access. Without it the job could fail on permissions and not on the content.
        QFile::setPermissions(notABackup, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOwner);
        fb::Service service(login());

        const QString error = errorOf([&] {
            service.startRestore(notABackup, db->folder().file("restored.fdb"));
            service.waitForEnd();
        });

        QVERIFY2(error.contains("expected backup description record"), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestService)
#include "tst_fb_service.moc"
