/*
 * Tests the confirmation box, the document checks and the column sums, mostly from data rows that
 * give an input and the exact text expected. The document checks run under a scripted responder
 * that records messages and beeps, while the confirmation test opens a real message box and
 * measures it. The sums go through a real table: preencher() or the test itself fills a fresh
 * database and opens the cached table, then soma() adds its column V. cleanup() drops both after
 * every row, so no row sees another's records.
 */
#include "common/Formulas.h"
#include "dataset/DataSource.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Formats.h"
#include "testsupport/CachedTable.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Widgets.h"

#include <QLabel>
#include <QMessageBox>
#include <QtTest>
#include <optional>

namespace {

// Both messages are compared whole with what the responder recorded, so a change of wording or
// punctuation in the checks must be made here too.
const QString MensagemCPF = QStringLiteral("CPF Incorreto, Corriga o CPF ou deixe em branco");
const QString MensagemCNPJ = QString::fromUtf8("CNPJ Inválido, Corriga o CNPJ ou deixe em branco!");

} // namespace

// The shared routines: the document checks and the column sums.
class TestFormulas : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;

    // Built on *db_ and declared after it, so that it is destroyed first.
    std::optional<testsupport::CachedTable> tabela_;

    // A table T whose one column V is `tipo`, holding `valores` (SQL literals), cached,
    // in a fresh database (the document checks need none).
    void preencher(const QString& tipo, const QStringList& valores)
    {
        TABLARO_FRESH_DATABASE(db_);
        db_->exec(QStringLiteral("CREATE TABLE T (V %1)").arg(tipo));
        for (const QString& valor : valores)
            db_->exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(valor));
        tabela_.emplace(*db_);
        tabela_->open(QStringLiteral("select * from T"));
    }

    // Needs tabela_ filled beforehand, as it is dereferenced unchecked; the data source lives only
    // for this one call.
    QString soma()
    {
        const dataset::DataSource fonte(&tabela_->data);
        return SomaColuna(QStringLiteral("V"), fonte);
    }

private slots:
    // The expected sums are written with a decimal comma, so the formats are set once, before the
    // first test runs.
    void initTestCase() { sys::formats().apply(QLatin1Char(','), QStringLiteral("dd/MM/yyyy")); }

    // The window manager may cut the caption: the question is also the first line of the
    // text, the item below it, whole and wrapped, in a box as wide as the question.
    void confirmaShowsTheQuestionAndTheItemWhole_data()
    {
        QTest::addColumn<QString>("legenda");
        QTest::addColumn<QString>("item");
        QTest::newRow("a backup file") << "Deseja Excluir este Arquivo de Backup Permanentemente"
                                       << "05-03-2010 antes da virada do ano.fbk";
        // This caption ends in a blank, which the window title keeps and the text drops; the
        // item's lines are parted by CR, which the text must show as LF. The twelve repeats make a
        // line long enough to have to wrap.
        QTest::newRow("a record with a long memo") << "Deseja Excluir este Registro: "
                                                   << QString::fromUtf8("ID = 3\rNOME = ÉDEN\rOBS = ")
                + QStringLiteral("cliente pediu entrega pela manhã ").repeated(12);
    }

    void confirmaShowsTheQuestionAndTheItemWhole()
    {
        QFETCH(QString, legenda);
        QFETCH(QString, item);
        QString titulo;
        QString texto;
        QStringList cortados;  // what does not fit, measured in the box shown
        // Arranged before Confirma is called, because the call does not return until the box is
        // answered. What is wrong goes into `cortados` and is judged afterwards: a failed check
        // inside the lambda would leave only the lambda, with the box still open.
        testsupport::whenModal([&](QWidget* janela) {
            auto* caixa = qobject_cast<QMessageBox*>(janela);
            if (!caixa || !QTest::qWaitForWindowExposed(caixa)) {
                cortados << "no question box";
                janela->close();
                return;
            }
            titulo = caixa->windowTitle();
            texto = caixa->text();
            // Qt's own object name for the label that holds a message box's text.
            const auto* rotulo = caixa->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            const QFontMetrics medidas = rotulo->fontMetrics();
            if (rotulo->width() < medidas.horizontalAdvance(legenda.trimmed()))
                cortados << "the question wraps";
            // Wrapping breaks lines at blanks, so a single word wider than the label would be cut;
            // each one is measured alone.
            for (const QString& palavra : texto.split(QRegularExpression(QStringLiteral("\\s+"))))
                if (rotulo->width() < medidas.horizontalAdvance(palavra))
                    cortados << palavra;
            // A wrapped label needs a height that depends on its width; an unwrapped one needs
            // just its size hint.
            const int altura
                = rotulo->wordWrap() ? rotulo->heightForWidth(rotulo->width()) : rotulo->sizeHint().height();
            if (rotulo->height() < altura || !caixa->rect().contains(rotulo->geometry()))
                cortados << "the text is taller than its place";
            QTest::keyClick(caixa, Qt::Key_Escape);  // No
        });
        // The Escape pressed above answers No, which Confirma reports by throwing EAbort instead
        // of returning.
        QVERIFY_THROWS_EXCEPTION(sys::EAbort, Confirma(legenda, item));
        QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(QStringLiteral(" | "))));
        QCOMPARE(titulo, legenda);
        QCOMPARE(texto,
                 legenda.trimmed() + QLatin1Char('\n') + QString(item).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }

    void documentCheck_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("mensagem");  // empty: none
        QTest::addColumn<QString>("erro");      // the conversion error, empty: none
        QTest::newRow("CPF right") << "52998224725" << "" << "";
        QTest::newRow("CPF wrong last digit") << "52998224724" << MensagemCPF << "";
        QTest::newRow("CPF of equal digits") << "11111111111" << "" << "";
        QTest::newRow("CPF masked, right") << "529.982.247-25" << "" << "";
        QTest::newRow("CPF masked, wrong") << "529.982.247-24" << MensagemCPF << "";
        QTest::newRow("CPF of 10 characters") << "5299822472" << MensagemCPF << "";
        // Unlike the 10-character row, which gets the message, this one ends in a conversion
        // error: a digit is asked for where the text has run out, hence the empty quotes.
        QTest::newRow("CPF too short to read") << "52998" << "" << "'' is not a valid integer value";
        QTest::newRow("CPF with a letter") << "529X8224725" << "" << "'X' is not a valid integer value";
        QTest::newRow("CNPJ right") << "11222333000181" << "" << "";
        QTest::newRow("CNPJ wrong last digit") << "11222333000180" << MensagemCNPJ << "";
        QTest::newRow("CNPJ masked, right") << "11.222.333/0001-81" << "" << "";
        QTest::newRow("CNPJ masked, wrong") << "11.222.333/0001-82" << MensagemCNPJ << "";
        QTest::newRow("CNPJ of equal digits") << "00000000000000" << "" << "";
        // Twelve digits are past a CPF's eleven, so the message expected is the CNPJ one.
        QTest::newRow("12 digits go to the CNPJ check") << "112223330001" << MensagemCNPJ << "";
        QTest::newRow("digits after the 14th are not read") << "112223330001819" << "" << "";
        // Dots, the hyphen and the slash are taken out before the digits are read, but a blank
        // stays and fails to convert.
        QTest::newRow("blanks are no literals") << "529 982 247 25" << "" << "' ' is not a valid integer value";
        QTest::newRow("blank") << "" << "" << "";
        QTest::newRow("an empty mask") << "..-" << "" << "";
    }

    void documentCheck()
    {
        QFETCH(QString, texto);
        QFETCH(QString, mensagem);
        QFETCH(QString, erro);
        // Must be in place before the check runs, so that its message is recorded here.
        sys::ScriptedResponder responder;
        QString lancado;
        try {
            ValidaDocumento(texto);
        } catch (const sys::Exception& e) {
            lancado = e.message();
        }
        QCOMPARE(lancado, erro);
        // A wrong document gives exactly one message and one beep; a right one, or one that ends
        // in a conversion error, gives neither.
        QCOMPARE(responder.texts(), mensagem.isEmpty() ? QStringList() : QStringList{mensagem});
        QCOMPARE(responder.beeps(), mensagem.isEmpty() ? 0 : 1);
    }

    void checksTellTheOutcome()
    {
        sys::ScriptedResponder responder;
        QVERIFY(ValidaCPF(QStringLiteral("52998224725")));
        // The tenth digit is wrong here: weights 10 down to 2 give 295 for the first nine digits,
        // and 2950 mod 11 is 2, not 1.
        QVERIFY(!ValidaCPF(QStringLiteral("52998224715")));
        QVERIFY(ValidaCNPJ(QStringLiteral("11222333000181")));
        QVERIFY(!ValidaCNPJ(QStringLiteral("11222333000191")));
        QCOMPARE(responder.texts(), (QStringList{MensagemCPF, MensagemCNPJ}));
    }

    void sums_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("valores");
        QTest::addColumn<QString>("texto");
        QTest::newRow("money, a null counts 0") << "DECIMAL(18,2)" << QStringList{"10.50", "1234", "NULL"} << "R$ 1.244,50";
        QTest::newRow("negative") << "DECIMAL(18,2)" << QStringList{"-1234.5", "0.25"} << "R$ -1.234,25";
        QTest::newRow("no records") << "DECIMAL(18,2)" << QStringList{} << "R$ 0,00";
        // Rounding comes after adding: 0.0025 + 0.0025 = 0.005 gives 0,01, while rounding each
        // value first would give 0,00.
        QTest::newRow("four decimals, half up") << "DECIMAL(18,4)" << QStringList{"0.0025", "0.0025"} << "R$ 0,01";
        QTest::newRow("four decimals, half away from zero") << "DECIMAL(18,4)" << QStringList{"-0.005"} << "R$ -0,01";
        // The exact sum is 1.305, a half cent that goes up; binary floating point cannot hold it
        // exactly and could round it the other way.
        QTest::newRow("three decimals, exactly") << "NUMERIC(18,3)" << QStringList{"1.005", "0.1", "0.2"} << "R$ 1,31";
        // An amount that rounds to zero loses its minus sign.
        QTest::newRow("below half a cent") << "DECIMAL(18,4)" << QStringList{"-0.0049"} << "R$ 0,00";
        // Each value is 9 x 10^18 cents and fits a signed 64-bit integer, but their sum, 1.8 x
        // 10^19, does not.
        QTest::newRow("beyond 64 bits") << "DECIMAL(18,2)"
                                        << QStringList{"90000000000000000.00", "90000000000000000.00"}
                                        << "R$ 180.000.000.000.000.000,00";
        QTest::newRow("money kept in 16 bits") << "NUMERIC(4,2)" << QStringList{"-12.34", "99.99", "NULL"}
                                               << "R$ 87,65";
        QTest::newRow("integers") << "INTEGER" << QStringList{"1", "2", "-10"} << "R$ -7,00";
        QTest::newRow("floating point as money") << "DOUBLE PRECISION" << QStringList{"0.125", "1000000"}
                                                 << "R$ 1.000.000,13";
        // Texts are read with the dot as thousands separator and outer blanks ignored: 1234.50 +
        // 10 + 0.5 = 1245.00.
        QTest::newRow("number texts") << "VARCHAR(20)" << QStringList{"'1.234,50'", "'10'", "' 0,5 '"}
                                      << "R$ 1.245,00";
    }

    void sums()
    {
        QFETCH(QString, tipo);
        QFETCH(QStringList, valores);
        QFETCH(QString, texto);
        preencher(tipo, valores);
        // A check that fails inside preencher() returns only from there, so this keeps soma() from
        // using a table that was never opened.
        if (!QTest::currentTestFailed())
            QCOMPARE(soma(), texto);
    }

    // The records are read many at a time: every run counts once, the last short one too.
    void aSumOverManyRecords()
    {
        TABLARO_FRESH_DATABASE(db_);
        db_->exec(QStringLiteral("CREATE TABLE T (V DECIMAL(18,2))"));
        // A and B each run from 0 to 99, so the numerator takes every value from 1 to 10000 once;
        // the cents add up to 10000 x 10001 / 2 = 50005000, that is 500.050,00.
        db_->exec(QStringLiteral("INSERT INTO T WITH RECURSIVE N (I) AS (SELECT 0 FROM RDB$DATABASE "
                                 "UNION ALL SELECT I + 1 FROM N WHERE I < 99) "
                                 "SELECT (A.I * 100 + B.I + 1) / 100.00 FROM N A CROSS JOIN N B"));  // 0,01 to 100,00
        tabela_.emplace(*db_);
        tabela_->open(QStringLiteral("select * from T"));
        QCOMPARE(tabela_->data.RecordCount(), 10000);
        QCOMPARE(soma(), QStringLiteral("R$ 500.050,00"));
    }

    void aTextThatIsNoAmountEndsTheSum_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::newRow("empty") << "''";
        QTest::newRow("a word") << "'ABC'";
        // In a text column a null ends the sum, whereas in a money column it counts as 0.
        QTest::newRow("null") << "NULL";
    }

    void aTextThatIsNoAmountEndsTheSum()
    {
        QFETCH(QString, valor);
        // The first value is a good amount, so the exception has to come from the second.
        preencher(QStringLiteral("VARCHAR(20)"), {"'1'", valor});
        if (!QTest::currentTestFailed())
            QVERIFY_THROWS_EXCEPTION(sys::Exception, soma());
    }

    // QtTest runs this after each row, failed ones included; the table goes before the database it
    // was built on.
    void cleanup()
    {
        tabela_.reset();
        db_.reset();
    }
};

// The confirmation test shows a real message box, so the tests need the widget application this
// macro creates.
QTEST_MAIN(TestFormulas)
#include "tst_formulas.moc"
