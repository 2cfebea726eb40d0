/*
 * Reads a 10 000-row table through the global DADOS module with a TProgressoLeitura attached, and
 * checks when its window appears and what a cancel does. The read blocks the test, so an
 * application-wide event filter acts on the window from inside Open(). Each test gets a new
 * database, and DADOS is created after it and destroyed before it.
 */
#include "base/Configuracao.h"
#include "common/ProgressoLeitura.h"
#include "data/DataModule.h"
#include "dataset/ClientDataSet.h"
#include "sys/Exception.h"
#include "testsupport/TestDatabase.h"

#include <QProgressDialog>
#include <QtTest>

// The window that shows a large table's reading, and its cancel.
class TestProgressoLeitura : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;

    // Acts on the progress window as soon as it appears, inside the read.
    struct AoMostrar : QObject {
        std::function<void(QProgressDialog*)> acao;
        QStringList rotulos;
        bool eventFilter(QObject* objeto, QEvent* evento) override
        {
            auto* janela = qobject_cast<QProgressDialog*>(objeto);
            // Show arrives while the read is still running. The filter returns false, so the
            // window still handles the event itself.
            if (janela && evento->type() == QEvent::Show && acao)
                acao(janela);
            return false;
        }
    };

private slots:
    void init()
    {
        db_.emplace();
        db_->exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME VARCHAR(20))"));
        // 10 000 rows: ten digits crossed four times.
        QStringList digitos;
        for (int d = 0; d < 10; ++d)
            digitos << QStringLiteral("SELECT %1 N FROM RDB$DATABASE").arg(d);
        // Each digit has its own weight, so the IDs run from 0 to 9999 without repeats: 4, 0, 7, 2
        // gives 4072.
        db_->exec(QStringLiteral("INSERT INTO T WITH D AS (%1) SELECT A.N * 1000 + B.N * 100 + C.N * 10 + E.N, 'NOME' "
                                 "FROM D A CROSS JOIN D B CROSS JOIN D C CROSS JOIN D E")
                      .arg(digitos.join(QStringLiteral(" UNION ALL "))));
        Estado().ServidorIP = testsupport::serverLogin().host;
        Estado().CaminhoBanco = db_->path();
        Estado().SenhaBanco = testsupport::serverLogin().password;
        CriarDADOS();
        DADOS->IBTable.setSql(QStringLiteral("select * from T"));
    }

    void cleanup()
    {
        // DADOS reads from this database, so it goes first.
        DestruirDADOS();
        db_.reset();
    }

    void cancelLeavesTheTableClosed()
    {
        QWidget dono;
        dono.show();
        new TProgressoLeitura(DADOS->TABELA, &dono, 0);
        AoMostrar cancelar;
        cancelar.acao = [](QProgressDialog* janela) { janela->cancel(); };
        qApp->installEventFilter(&cancelar);
        QVERIFY_THROWS_EXCEPTION(sys::EAbort, DADOS->TABELA.Open());
        // Left installed, the filter would cancel the second Open() as well.
        qApp->removeEventFilter(&cancelar);
        QVERIFY(!DADOS->TABELA.Active());

        DADOS->TABELA.Open();  // not cancelled: every record
        QCOMPARE(DADOS->TABELA.RecordCount(), 10000);
        QTRY_VERIFY(!dono.findChild<QProgressDialog*>());  // gone once the read ended
    }

    void quickReadShowsNothing()
    {
        QWidget dono;
        new TProgressoLeitura(DADOS->TABELA, &dono, 60000);
        AoMostrar visto;
        bool mostrada = false;
        visto.acao = [&](QProgressDialog*) { mostrada = true; };
        qApp->installEventFilter(&visto);
        DADOS->TABELA.Open();
        // The filter refers to locals of this test and must not outlive them.
        qApp->removeEventFilter(&visto);
        QVERIFY(!mostrada);
        QCOMPARE(DADOS->TABELA.RecordCount(), 10000);
    }
};

QTEST_MAIN(TestProgressoLeitura)
#include "tst_progresso_leitura.moc"
