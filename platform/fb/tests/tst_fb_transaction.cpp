/*
 * Runs transactions against a real database, mostly over two connections: one changes rows and the
 * other counts them, so that a count shows what was really committed. The cases cover automatic
 * and explicit starts, the closing of queries, refused commits, lock conflicts and the parameter
 * words. Each test starts with an empty table T in its own database.
 */
#include "FbTest.h"

using fbtest::errorOf;
using fbtest::integer;
using testsupport::Connection;

class TestTransaction : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db;

    static void openSelect(fb::Query& query)
    {
        query.setSql("SELECT ID FROM T");
        query.open();
    }

private slots:
    void init()
    {
        TABLARO_FRESH_DATABASE(db);
        db->exec("CREATE TABLE T (ID INTEGER)");
    }
    // The connections are locals of each test, so they are gone before the database is destroyed
    // here.
    void cleanup() { db.reset(); }

    void statementStartsTheTransactionAndExecSqlKeepsItOpen()
    {
        Connection writer(*db);
        Connection reader(*db);
        QVERIFY(!writer.transaction.inTransaction());

        writer.exec("INSERT INTO T VALUES (1)");

        QVERIFY(writer.transaction.inTransaction());
        // The insert is still uncommitted, so another connection counts 0. integer() gives -1 for
        // anything that is not an integer, so a missing result cannot pass as 0.
        QCOMPARE(integer(reader.scalar("SELECT COUNT(*) FROM T")), 0);
    }

    void closingTheLastQueryCommitsAnAutomaticallyStartedTransaction()
    {
        Connection writer(*db);
        Connection reader(*db);
        writer.exec("INSERT INTO T VALUES (1)");
        fb::Query first(&writer.database, &writer.transaction);
        fb::Query second(&writer.database, &writer.transaction);
        openSelect(first);
        openSelect(second);

        // The second cursor is still in the transaction's open list, so this close does not
        // commit. The next one empties the list, and queryClosed() commits.
        first.close();
        QVERIFY(writer.transaction.inTransaction());
        second.close();

        QVERIFY(!writer.transaction.inTransaction());
        QCOMPARE(integer(reader.scalar("SELECT COUNT(*) FROM T")), 1);
    }

    void explicitlyStartedTransactionOutlivesItsQueries()
    {
        Connection c(*db);
        c.transaction.startTransaction();
        c.exec("INSERT INTO T VALUES (1)");
        fb::Query query(&c.database, &c.transaction);
        openSelect(query);

        query.close();
        QVERIFY(c.transaction.inTransaction());
        // Had closing the query committed, the row would survive this rollback and the count below
        // would be 1.
        c.transaction.rollback();

        QCOMPARE(integer(c.scalar("SELECT COUNT(*) FROM T")), 0);
    }

    void fullCommitClosesEveryQuery()
    {
        Connection c(*db);
        c.exec("INSERT INTO T VALUES (1)");
        fb::Query first(&c.database, &c.transaction);
        fb::Query second(&c.database, &c.transaction);
        openSelect(first);
        openSelect(second);

        // The transaction was started automatically, so each query closed by commit() reports back
        // to queryClosed(); the ending flag keeps the last of them from committing a second time.
        c.transaction.commit();

        QVERIFY(!first.active());
        QVERIFY(!second.active());
        QVERIFY(!c.transaction.inTransaction());
        first.open();  // still prepared, in a new transaction
        QVERIFY(first.next());
        QCOMPARE(first.asInt64(0), 1);
    }

    void readCommittedSeesWhatOthersCommit()
    {
        Connection reader(*db);
        Connection writer(*db);
        // Started explicitly so that both counts share one transaction. An automatic one could end
        // when the first count's cursor closes, and the second count would then see the row under
        // any isolation.
        reader.transaction.startTransaction();
        QCOMPARE(integer(reader.scalar("SELECT COUNT(*) FROM T")), 0);

        writer.exec("INSERT INTO T VALUES (1)");
        writer.transaction.commit();

        QCOMPARE(integer(reader.scalar("SELECT COUNT(*) FROM T")), 1);
    }

    void updateConflictFailsAtOnceWithoutWaiting()
    {
        db->exec("INSERT INTO T VALUES (1)");
        Connection first(*db);
        Connection second(*db);
        first.exec("UPDATE T SET ID = 2");

        // Stays empty when nothing is thrown, so the check on the message fails in that case too.
        fb::Error conflict(QString{});
        try {
            // The first connection holds its change until the test ends, so a transaction that
            // waited for the lock without limit would hang here.
            second.exec("UPDATE T SET ID = 3");
        } catch (const fb::Error& e) {
            conflict = e;
        }

        QVERIFY2(conflict.message().contains("update conflicts with concurrent update"), qPrintable(conflict.message()));
        QCOMPARE(conflict.sqlState(), QString("40001"));
        QCOMPARE(conflict.statement(), QString("UPDATE T SET ID = 3"));
    }

    void failedCommitRollsBackAndTheNextCommitWorks()
    {
        db->exec("INSERT INTO T VALUES (1)");
        db->exec("CREATE TABLE U (ID INTEGER)");
        Connection c(*db);
        Connection reader(*db);
        c.exec("INSERT INTO U VALUES (2)");
        c.exec("ALTER TABLE T ADD C INTEGER NOT NULL");  // checked only at commit: T holds a row

        // commit() rolls back through abandon() before it throws, which is why the handle is
        // already gone in the next check.
        const QString refusal = errorOf([&] { c.transaction.commit(); });

        QVERIFY2(refusal.contains("Cannot make field C of table T NOT NULL"), qPrintable(refusal));
        QVERIFY(!c.transaction.inTransaction());
        QCOMPARE(integer(reader.scalar("SELECT COUNT(*) FROM U")), 0);  // the insert went with it
        c.exec("INSERT INTO U VALUES (3)");
        QCOMPARE(errorOf([&] { c.transaction.commit(); }), QString());
        // One row, the 3: the 2 was rolled back with the refused commit and does not come back
        // with this one.
        QCOMPARE(integer(reader.scalar("SELECT COUNT(*) FROM U")), 1);
    }

    void unknownParameterWordIsRefused()
    {
        fb::Transaction transaction;
        QVERIFY(errorOf([&] { transaction.setParams({"read_committed", "no_such_thing"}); }).contains("no_such_thing"));
        // Zero parses as a number but lies below the minimum of 1, so it is refused like an
        // unknown word.
        QVERIFY(errorOf([&] { transaction.setParams({"wait", "lock_timeout=0"}); }).contains("lock_timeout=0"));
    }

    void aLockIsWaitedForAsLongAsTheTimeoutSays()
    {
        db->exec("INSERT INTO T VALUES (1)");
        Connection first(*db);
        Connection second(*db);
        // Must precede the first statement: the words are read when a transaction starts, and a
        // running one keeps what it was started with.
        second.transaction.setParams({"read_committed", "rec_version", "wait", "lock_timeout=1"});
        first.exec("UPDATE T SET ID = 2");

        // The server's own record of the current transaction shows that the timeout reached it,
        // apart from how long the update below takes.
        QCOMPARE(integer(second.scalar("SELECT MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS "
                                       "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION")),
                 1);
        // The lock is never released during the wait, so the update gives up after about one
        // second with the same conflict as without waiting.
        const QString conflict = errorOf([&] { second.exec("UPDATE T SET ID = 3"); });
        QVERIFY2(conflict.contains("update conflicts with concurrent update"), qPrintable(conflict));
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_fb_transaction.moc"
