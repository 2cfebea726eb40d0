#include "base/Estado.h"
#include "data/TarefaServidor.h"
#include "fb/Service.h"
#include "sys/Exception.h"
#include "sys/TerminationSignals.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Widgets.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>

Q_DECLARE_METATYPE(QList<qint64>)

// The runner of the server's jobs: the pace of its lines, its window, a real job.
class TestTarefaServidor : public QObject {
    Q_OBJECT

    // QCoreApplication::exit leaves every later loop too, until the application's own
    // loop has run once.
    static void EsquecerOFim()
    {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // A job the test ends: it hands out the queued lines and runs until told otherwise.
    struct TarefaFalsa {
        QStringList fila;
        bool emAndamento = true;
        QString falha{};
        int leiturasAteOFim = -1;  // from 0 on: the job ends after that many more readings

        AcompanhamentoTarefa acompanhamento()
        {
            return {[this] {
                        if (!falha.isEmpty())
                            throw sys::Exception(falha);
                        if (leiturasAteOFim >= 0 && leiturasAteOFim-- == 0)
                            emAndamento = false;
                        return std::exchange(fila, {});
                    },
                    [this] { return emAndamento; }};
        }
    };

private slots:
    void init()
    {
        const testsupport::ServerLogin login = testsupport::serverLogin();
        Estado() = EstadoAplicacao{{}, login.host, {}, login.user, login.password};
    }

    void linesAreHandedOnAtMostTenTimesASecond_data()
    {
        QTest::addColumn<QList<qint64>>("momentos");  // one line received at each moment (ms)
        QTest::addColumn<QStringList>("entregas");    // each delivery's lines joined by "+"; "" for none
        QTest::newRow("first at once") << QList<qint64>{0} << QStringList{"0"};
        QTest::newRow("held within 100 ms") << QList<qint64>{0, 30, 60, 99, 100}
                                            << QStringList{"0", "", "", "", "30+60+99+100"};
        QTest::newRow("spaced lines each at once") << QList<qint64>{5, 200, 450} << QStringList{"5", "200", "450"};
        QTest::newRow("interval counted from the delivery") << QList<qint64>{0, 150, 200, 249, 250}
                                                            << QStringList{"0", "150", "", "", "200+249+250"};
    }

    void linesAreHandedOnAtMostTenTimesASecond()
    {
        QFETCH(QList<qint64>, momentos);
        QFETCH(QStringList, entregas);
        LimiteLinhas limite;
        QStringList vistas;
        for (qint64 agora : momentos)
            vistas << limite.Receber({QString::number(agora)}, agora).join('+');
        QCOMPARE(vistas, entregas);
        QVERIFY(limite.Restantes().isEmpty());
    }

    void heldLinesComeAtTheEnd()
    {
        LimiteLinhas limite;
        limite.Receber({"a"}, 0);
        QCOMPARE(limite.Receber({"b", "c"}, 10), QStringList());
        QCOMPARE(limite.Receber({}, 500), QStringList({"b", "c"}));  // a poll that brought nothing
        limite.Receber({"d"}, 510);
        QCOMPARE(limite.Restantes(), QStringList({"d"}));
        QCOMPARE(limite.Restantes(), QStringList());
    }

    // While the job runs the window is modal over the whole program, and neither Esc
    // nor its close box ends it; it goes, with the last lines handed on, when the job ends.
    void windowStaysUntilTheJobEnds()
    {
        QWidget dono;
        dono.show();
        TarefaFalsa tarefa{{"primeira", "segunda"}};
        QStringList recebidas;
        TfrmTarefaServidor janela(&dono, "Backup e Restore", "Executando o Backup...", tarefa.acompanhamento(),
                                  [&](const QStringList& linhas) { recebidas += linhas; });
        bool verificado = false;
        testsupport::whenModal([&](QWidget* modal) {
            auto fim = qScopeGuard([&] { tarefa.emAndamento = false; });  // also when a check fails
            QCOMPARE(modal, &janela);
            QCOMPARE(janela.windowModality(), Qt::ApplicationModal);
            QVERIFY(!(janela.windowFlags() & Qt::WindowCloseButtonHint));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!janela.close());
            QTest::qWait(50);
            QVERIFY(janela.isVisible());
            QCOMPARE(janela.lbRotulo->text(), QStringLiteral("Executando o Backup..."));
            QCOMPARE(janela.ProgressBar1->maximum(), 0);  // a busy bar
            QCOMPARE(recebidas, QStringList({"primeira", "segunda"}));
            QCOMPARE(janela.lbLinha->text(), QStringLiteral("segunda"));
            tarefa.fila = {"terceira"};
            verificado = true;
        });

        janela.Acompanhar();

        QVERIFY(verificado);
        QVERIFY(!janela.isVisible());
        QCOMPARE(recebidas, QStringList({"primeira", "segunda", "terceira"}));
    }

    void failureComesOutOnceTheWindowIsGone()
    {
        TarefaFalsa tarefa{{"lida"}};
        QStringList recebidas;
        TfrmTarefaServidor janela(nullptr, "T", "R", tarefa.acompanhamento(),
                                  [&](const QStringList& linhas) { recebidas += linhas; });
        testsupport::whenModal([&](QWidget*) { tarefa.falha = "cannot open backup file"; });

        QString falha;
        try {
            janela.Acompanhar();
        } catch (const sys::Exception& e) {
            falha = e.message();
        }

        QCOMPARE(falha, QStringLiteral("cannot open backup file"));
        QVERIFY(!janela.isVisible());
        QCOMPARE(recebidas, QStringList({"lida"}));
    }

    // The program asked to end leaves the window's loop: that is no end of the job. The
    // job is let end, without the window, and the caller learns that it was cut short.
    void loopLeftForTheProgramsEndIsNoEndOfTheJob()
    {
        TarefaFalsa tarefa;
        TfrmTarefaServidor janela(nullptr, "T", "R", tarefa.acompanhamento(), {});
        testsupport::whenModal([&](QWidget*) {
            tarefa.leiturasAteOFim = 3;
            QCoreApplication::exit(0);
        });

        QVERIFY_THROWS_EXCEPTION(TarefaInterrompida, janela.Acompanhar());

        QVERIFY(!tarefa.emAndamento);
        QVERIFY(!janela.isVisible());
        EsquecerOFim();
    }

    // After a request to end, no job starts.
    void noJobStartsAfterARequestToEnd()
    {
        std::optional<sys::TerminationSignals> pedido(std::in_place, [] { QCoreApplication::exit(0); });
        ::raise(SIGTERM);
        bool iniciada = false;
        QVERIFY_THROWS_EXCEPTION(
            TarefaInterrompida,
            ExecutarTarefa(nullptr, {Estado().ServidorIP, "T", "R", [&](fb::Service&) { iniciada = true; }}));
        QVERIFY(!iniciada);
        QCoreApplication::processEvents();
        pedido.reset();
        EsquecerOFim();
    }

    // A real backup ends before the call returns, with the server's verbose lines.
    void backupRunsToItsEnd()
    {
        testsupport::TestDatabase db;
        db.exec("CREATE TABLE T (ID INTEGER)");
        const QString arquivo = db.folder().file("copia.fbk");
        QStringList recebidas;

        ExecutarTarefa(nullptr, {Estado().ServidorIP, "Backup e Restore", "Executando o Backup...",
                                 [&](fb::Service& s) { s.startBackup(db.path(), arquivo); },
                                 [&](const QStringList& linhas) { recebidas += linhas; }});

        QVERIFY2(recebidas.join('\n').contains("closing file, committing, and finishing"),
                 qPrintable(recebidas.join('\n')));
        QVERIFY(QFile::exists(arquivo));
    }

    void jobThatFailsLateThrowsTheServersText()
    {
        testsupport::TestDatabase db;
        const QString arquivo = db.folder().file("nao/existe/copia.fbk");
        QString falha;
        try {
            ExecutarTarefa(nullptr, {Estado().ServidorIP, "Backup e Restore", "Executando o Backup...",
                                     [&](fb::Service& s) { s.startBackup(db.path(), arquivo); }});
        } catch (const sys::Exception& e) {
            falha = e.message();
        }
        QVERIFY2(falha.contains("cannot open backup file " + arquivo), qPrintable(falha));
    }
};

QTEST_MAIN(TestTarefaServidor)
#include "tst_tarefa_servidor.moc"
