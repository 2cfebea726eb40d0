#include "common/ProgressoAdiado.h"

#include <QtTest>

Q_DECLARE_METATYPE(QList<qint64>)

// The pace every delayed progress keeps, and the test hook they share.
class TestProgressoAdiado : public QObject {
    Q_OBJECT

private slots:
    void dueOnceTheWaitIsOverThenTenTimesASecond_data()
    {
        QTest::addColumn<int>("esperaMs");
        QTest::addColumn<QList<qint64>>("momentos");  // the clock at each question, the progress made at 0
        QTest::addColumn<QString>("devidos");         // S: due at that question
        QTest::newRow("no wait: at once") << 0 << QList<qint64>{0, 50, 100} << "S-S";
        QTest::newRow("nothing within the wait") << 1000 << QList<qint64>{10, 500, 999} << "---";
        QTest::newRow("then at most every 100 ms")
            << 1000 << QList<qint64>{1000, 1050, 1099, 1100, 1350, 1400} << "S--SS-";
    }

    void dueOnceTheWaitIsOverThenTenTimesASecond()
    {
        QFETCH(int, esperaMs);
        QFETCH(QList<qint64>, momentos);
        QFETCH(QString, devidos);
        qint64 agora = 0;
        ProgressoAdiado progresso(esperaMs, [&] { return agora; });
        QString vistos;
        for (qint64 momento : momentos) {
            agora = momento;
            vistos += progresso.Devido() ? 'S' : '-';
        }
        QCOMPARE(vistos, devidos);
    }

    // A new work waits its whole wait again, whatever the one before did.
    void aNewWorkWaitsAfresh()
    {
        qint64 agora = 0;
        ProgressoAdiado progresso(1000, [&] { return agora; });
        agora = 1000;
        QVERIFY(progresso.Devido());
        agora = 5000;
        progresso.Recomecar();
        agora = 5999;
        QVERIFY(!progresso.Devido());
        agora = 6000;
        QVERIFY(progresso.Devido());
    }

    // Hooks nest: a hold holds until it is released, whatever hook came after it; a
    // hook's clock counts for the progresses without a clock of their own.
    void hooksNest()
    {
        QVERIFY(!ProgressoAdiado::Segurando());
        ProgressoEmTeste segura({.segurar = true});
        QVERIFY(ProgressoAdiado::Segurando());
        {
            qint64 ms = 0;
            ProgressoEmTeste relogio({.agora = [&] { return ms; }});
            ProgressoAdiado semRelogio(1000);
            ProgressoAdiado proprio(1000, [] { return qint64(0); });
            ms = 1000;
            QVERIFY(semRelogio.Devido());
            QVERIFY(!proprio.Devido());
            QVERIFY(ProgressoAdiado::Segurando());
        }
        segura.Soltar();
        QVERIFY(!ProgressoAdiado::Segurando());
    }
};

QTEST_GUILESS_MAIN(TestProgressoAdiado)
#include "tst_progresso_adiado.moc"
