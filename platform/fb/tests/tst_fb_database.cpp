/*
 * Takes a Firebird connection through its life: creation, login, closing, loss of the link and
 * dropping of the file. Failures are caught as text through errorOf; the tests then check the
 * state left behind, and several go on to use the same objects again. Connections are lost in two
 * ways: LinkRelay cuts the socket between client and server, or a second connection has the server
 * shut the first one down.
 */
#include "FbTest.h"
#include "testsupport/LinkRelay.h"

#include <memory>

#include <QFile>
#include <QScopeGuard>

using fbtest::errorOf;
using fbtest::integer;
using testsupport::Connection;
using testsupport::LinkRelay;

class TestFbDatabase : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db;

private slots:
    // QTest calls this before each test function and each of its data rows, so no case sees tables
    // or rows left by another.
    void init() { TABLARO_FRESH_DATABASE(db); }
    void cleanup() { db.reset(); }

    void createdDatabaseHasTheProgramsSettings()
    {
        Connection c(*db);

        QCOMPARE(integer(c.scalar("SELECT MON$PAGE_SIZE FROM MON$DATABASE")), 16384);
        QCOMPARE(integer(c.scalar("SELECT MON$SQL_DIALECT FROM MON$DATABASE")), 3);
        QCOMPARE(c.scalar("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE"), fb::Value(QString("ISO8859_1")));
        // The database is ISO8859_1 yet this connection speaks UTF8; the server converts between
        // the two.
        QCOMPARE(integer(c.scalar("SELECT A.MON$CHARACTER_SET_ID FROM MON$ATTACHMENTS A "
                                  "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION")),
                 4);  // UTF8
    }

    void creatingOverAnExistingFileFails()
    {
        const testsupport::ServerLogin login = testsupport::serverLogin();

        const QString error = errorOf([&] { fb::Database::createDatabase(db->connectionString(), login.user, login.password); });

        QVERIFY2(error.contains("Error while trying to create file") && error.contains("File exists"), qPrintable(error));
        // The refused creation must leave the existing file as it was, so a normal connection
        // still opens.
        Connection stillThere(*db);
        QVERIFY(stillThere.database.connected());
    }

    void wrongPasswordIsRefusedWithTheServersText()
    {
        fb::Database database;
        database.setDatabaseName(db->connectionString());
        database.setParams({"user_name=" + testsupport::serverLogin().user, "password=wrong"});

        const QString error = errorOf([&] { database.open(); });

        QVERIFY2(error.contains("Your user name and password are not defined"), qPrintable(error));
        QVERIFY(!database.connected());
    }

    void emptyCredentialsNeverComeFromTheEnvironment_data()
    {
        QTest::addColumn<QStringList>("params");
        QTest::newRow("no lines") << QStringList();
        QTest::newRow("empty user and password") << QStringList{"user_name=", "password="};
        QTest::newRow("empty password") << QStringList{"user_name=" + testsupport::serverLogin().user, "password="};
    }
    void emptyCredentialsNeverComeFromTheEnvironment()
    {
        QFETCH(QStringList, params);
        const testsupport::ServerLogin login = testsupport::serverLogin();
        // The environment holds a login that works, so falling back to it would let open()
        // succeed; the refusal proves that the variables were not used.
        qputenv("ISC_USER", login.user.toUtf8());
        qputenv("ISC_PASSWORD", login.password.toUtf8());
        // QVERIFY2 returns from the function when it fails. The guard removes the variables on
        // that path too, so that later tests do not run with them.
        const auto unset = qScopeGuard([] {
            qunsetenv("ISC_USER");
            qunsetenv("ISC_PASSWORD");
        });
        fb::Database database;
        database.setDatabaseName(db->connectionString());
        database.setParams(params);

        const QString error = errorOf([&] { database.open(); });

        QVERIFY2(error.contains("Your user name and password are not defined"), qPrintable(error));
        QVERIFY(!database.connected());
    }

    void closingCommitsTheOpenTransaction()
    {
        db->exec("CREATE TABLE T (ID INTEGER)");
        Connection writer(*db);
        Connection reader(*db);
        writer.exec("INSERT INTO T VALUES (1)");
        // The insert is still uncommitted here, which is why the reader counts 0 now and 1 only
        // after close().
        QVERIFY(writer.transaction.inTransaction());
        QCOMPARE(integer(reader.scalar("SELECT COUNT(*) FROM T")), 0);

        writer.database.close();

        QVERIFY(!writer.database.connected());
        QCOMPARE(integer(reader.scalar("SELECT COUNT(*) FROM T")), 1);
    }

    void unreachableServerIsReportedAndTheDatabaseOpensLater()
    {
        fb::Database database;
        database.setParams(testsupport::serverLogin().params());
        database.setDatabaseName(testsupport::serverLogin().host + "/1:" + db->path());  // nothing listens on port 1

        const QString error = errorOf([&] { database.open(); });

        QVERIFY2(error.contains("Unable to complete network request"), qPrintable(error));
        QVERIFY(!database.connected());
        database.setDatabaseName(db->connectionString());
        database.open();
        QVERIFY(database.connected());
    }

    void brokenLinkIsReportedAndTheDatabaseReopens()
    {
        db->exec("CREATE TABLE T (ID INTEGER)");
        const QString host = testsupport::serverLogin().host;
        LinkRelay relay(host, 3050);
        fb::Database database;
        fb::Transaction transaction(&database);
        database.setDefaultTransaction(&transaction);
        database.setParams(testsupport::serverLogin().params());
        // The host/port:path form leads to the relay, which passes everything on to port 3050 of
        // the server.
        database.setDatabaseName(QString("localhost/%1:%2").arg(relay.port()).arg(db->path()));
        database.open();
        fb::Query query(&database, &transaction);
        query.setSql("SELECT COUNT(*) FROM T");
        query.open();

        // The query is open at the cut, so its transaction is lost with the link. The error may
        // come from close() or from open(); one capture covers both.
        relay.cut();
        const QString error = errorOf([&] {
            query.close();
            query.open();
        });

        QVERIFY2(error.contains("Error reading data from the connection"), qPrintable(error));
        QVERIFY(!database.connected());
        QVERIFY(!transaction.inTransaction());
        // From here on the server is addressed directly. The same Query opens again, although it
        // was first opened on the lost connection.
        database.setDatabaseName(db->connectionString());
        database.open();
        query.open();
        QVERIFY(query.next());
    }

    // The server went away between two pieces of work and came back (a restart): the
    // next transaction finds the dead link at its start and reconnects by itself.
    void deadLinkAtTheNextTransactionReconnectsQuietly()
    {
        db->exec("CREATE TABLE T (ID INTEGER)");
        LinkRelay relay(testsupport::serverLogin().host, 3050);
        fb::Database database;
        fb::Transaction transaction(&database);
        database.setDefaultTransaction(&transaction);
        database.setParams(testsupport::serverLogin().params());
        database.setDatabaseName(QString("localhost/%1:%2").arg(relay.port()).arg(db->path()));
        database.open();
        fb::Query insert(&database, &transaction);
        insert.setSql("INSERT INTO T VALUES (1)");
        insert.execSql();
        // After this commit nothing is under way when the link is cut, so reconnecting loses no
        // work and can stay silent.
        transaction.commit();

        relay.cut();
        // No transaction is active, so execSql() starts one and meets the dead link there. The
        // relay still listens on the same port, which lets the new connection through.
        insert.execSql();
        transaction.commit();

        QVERIFY(database.connected());
        // Two rows show that the second insert was neither lost nor run twice.
        QCOMPARE(db->rows("SELECT ID FROM T"), QStringList({"1", "1"}));
    }

    // Work under way when the link broke is lost and said so; the next transaction reconnects,
    // and a server that is still away gives the reason of the failed connection.
    void brokenLinkReconnectsAtTheNextTransactionOnly()
    {
        db->exec("CREATE TABLE T (ID INTEGER)");
        auto relay = std::make_unique<LinkRelay>(testsupport::serverLogin().host, 3050);
        const quint16 port = relay->port();
        fb::Database database;
        fb::Transaction transaction(&database);
        database.setDefaultTransaction(&transaction);
        database.setParams(testsupport::serverLogin().params());
        database.setDatabaseName(QString("localhost/%1:%2").arg(port).arg(db->path()));
        database.open();
        fb::Query insert(&database, &transaction);
        insert.setSql("INSERT INTO T VALUES (1)");
        // Left uncommitted on purpose: the cut has to hit a transaction under way.
        insert.execSql();

        relay->cut();
        // This insert belongs to the broken transaction and must fail; reconnecting silently would
        // lose the first row without a word.
        const QString lost = errorOf([&] { insert.execSql(); });
        relay.reset();  // nothing listens there any more
        // The broken transaction is over, so this call starts a new one and tries to reconnect,
        // now to a port where nothing answers.
        const QString away = errorOf([&] { insert.execSql(); });

        // The dead socket may be noticed while sending or while receiving, so either text is
        // accepted.
        QVERIFY2(lost.contains("Error reading data from the connection")
                     || lost.contains("Error writing data to the connection"), qPrintable(lost));
        QVERIFY2(away.contains("Unable to complete network request"), qPrintable(away));
        QVERIFY(!database.connected());
        database.setDatabaseName(db->connectionString());
        // No open() is needed: the insert reconnects by itself, using the address just set. The
        // table ends with one row, because the first insert was never committed and the next two
        // failed.
        insert.execSql();
        transaction.commit();
        QCOMPARE(db->rows("SELECT ID FROM T"), QStringList({"1"}));
    }

    void closedOnPurposeStaysClosed()
    {
        fb::Database database;
        fb::Transaction transaction(&database);
        database.setParams(testsupport::serverLogin().params());
        database.setDatabaseName(db->connectionString());
        database.open();
        database.close();

        // After close() the connection does not count as lost: neither reopenIfLost() nor a new
        // transaction may bring it back.
        QVERIFY(!database.reopenIfLost());
        QVERIFY(errorOf([&] { transaction.startTransaction(); }).contains(QString::fromUtf8("não está conectado")));
    }

    void connectionLostMidSessionIsReportedAndTheDatabaseReopens()
    {
        db->exec("CREATE TABLE T (ID INTEGER)");
        Connection victim(*db);
        Connection admin(*db);
        fb::Query query(&victim.database, &victim.transaction);
        query.setSql("SELECT COUNT(*) FROM T");
        query.open();
        const fb::Value id = victim.scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        fb::Query kill(&admin.database, &admin.transaction);
        // Deleting a row of MON$ATTACHMENTS makes the server shut that attachment down. The id was
        // read on the victim's own connection, so it picks out that one and not the admin's.
        kill.setSql("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
        kill.setParam("ID", id);
        kill.execSql();
        admin.transaction.commit();

        const QString error = errorOf([&] {
            query.close();
            query.open();
        });

        QVERIFY2(error.contains("connection shutdown"), qPrintable(error));
        QVERIFY(!victim.database.connected());
        QVERIFY(!victim.transaction.inTransaction());
        QVERIFY(!query.active());
        victim.database.open();
        query.open();
        QVERIFY(query.next());
        QCOMPARE(query.asInt64(0), 0);
        victim.database.close();
        // The query was in use on the reopened connection; closing the database must also drop its
        // prepared statement.
        QVERIFY(!query.prepared());
    }
    void dropDeletesTheFileAndLeavesTheConnectionClosed()
    {
        db->exec("CREATE TABLE T (ID INTEGER)");
        Connection c(*db);
        c.exec("INSERT INTO T VALUES (1)");  // a running transaction rolls back first
        fb::Query query(&c.database, &c.transaction);
        query.setSql("SELECT ID FROM T");
        query.open();

        c.database.dropDatabase();

        QVERIFY(!c.database.connected());
        QVERIFY(!c.transaction.inTransaction());
        // The path is looked up on the local disk, so the server and the tests have to share a
        // file system.
        QVERIFY(!QFile::exists(db->path()));
        const QString error = errorOf([&] { c.database.open(); });
        QVERIFY2(error.contains("No such file or directory"), qPrintable(error));
    }

    void dropOpensAClosedDatabase()
    {
        fb::Database database;
        database.setParams(testsupport::serverLogin().params());
        database.setDatabaseName(db->connectionString());

        // open() was not called: dropDatabase() connects by itself with the parameters and name
        // given above.
        database.dropDatabase();

        QVERIFY(!database.connected());
        QVERIFY(!QFile::exists(db->path()));
    }

    void dropIsRefusedWhileAnotherConnectionUsesTheDatabase()
    {
        db->exec("CREATE TABLE T (ID INTEGER)");
        db->exec("INSERT INTO T VALUES (7)");
        Connection other(*db);
        Connection dropper(*db);

        const QString error = errorOf([&] { dropper.database.dropDatabase(); });

        QVERIFY2(error.contains("in use"), qPrintable(error));
        QVERIFY(QFile::exists(db->path()));
        // A refused drop must leave the other connection working and its data in place.
        QCOMPARE(integer(other.scalar("SELECT ID FROM T")), 7);
    }
};

QTEST_GUILESS_MAIN(TestFbDatabase)
#include "tst_fb_database.moc"
