/*
 * Opens the browser on a small VENDAS table and checks what the column rules show in the status
 * bar, which messages they raise and what reaches the server. `abrirVendas` creates the table,
 * stores the rules and only then opens the program, so it comes before any use of `Tabela()` in a
 * test. Edits go through the shared record set instead of the grid. Results are read from two
 * sides: the panels and recorded messages for the user's view, and a separate SQL query for the
 * stored rows.
 */
#include "dataset/Field.h"
#include "sys/Dialogs.h"
#include "testsupport/NavegadorTeste.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QtTest>

using navegadorteste::escolher;

namespace {

// VALOR keeps two decimals and FRETE four, so a FRETE total can need rounding for display.
const QString Vendas = QStringLiteral(
    "CREATE TABLE VENDAS (CODIGO INTEGER, CLIENTE VARCHAR(30), DOC VARCHAR(20), VALOR DECIMAL(18,2), "
    "FRETE DECIMAL(18,4), OBS VARCHAR(20))");
// VALOR adds up to 1234.56 - 0.50 + 100 = 1334.06. FRETE adds up to 10 + 0.005 = 10.005, shown as
// 10,01, and CAIO's NULL adds nothing. ANA has an 11-digit document, BETO none and CAIO a 14-digit
// one.
const QString LinhasVendas = QStringLiteral(
    "EXECUTE BLOCK AS BEGIN "
    "INSERT INTO VENDAS VALUES (1, 'ANA', '52998224725', 1234.56, 10, 'A'); "
    "INSERT INTO VENDAS VALUES (2, 'BETO', NULL, -0.50, 0.005, 'B'); "
    "INSERT INTO VENDAS VALUES (3, 'CAIO', '11222333000181', 100, NULL, 'C'); "
    "END");
// Compared whole with what the user is shown, so it must stay letter for letter the text in
// `ValidaCPF`; the next one likewise for `ValidaCNPJ`.
const QString MensagemCPF = QStringLiteral("CPF Incorreto, Corriga o CPF ou deixe em branco");
const QString MensagemCNPJ = QString::fromUtf8("CNPJ Inválido, Corriga o CNPJ ou deixe em branco!");
// Only the start of the message: the fields of the record found follow it, hence the `startsWith`
// checks.
const QString Repetido = QString::fromUtf8("Já existe um registro com este documento: ");

dataset::ClientDataSet& Tabela() { return DADOS->TABELA; }

// The record must already be in edit or insert. Setting the field is what sets off the document
// check, before any Post.
void Escrever(const char* coluna, const QString& valor)
{
    Tabela().FieldByName(QLatin1String(coluna)).SetAsString(valor);
}

} // namespace

// The column rules at work in the browser: the sums and the record count in the status
// bar, the document check while a record is edited.
class TestRegrasColunas : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    navegadorteste::Programa programa_;

    // The browser on VENDAS with the rules `regras` ("FVALOR=CALCULAR", ...).
    TfrmForm& abrirVendas(const QStringList& regras)
    {
        programa_.db().exec(Vendas);
        programa_.db().exec(LinhasVendas);
        // The rules are stored before the program opens, so the first sums shown already follow
        // them.
        programa_.configurar(QStringLiteral("VENDAS"), regras);
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("VENDAS"));
        return f;
    }

    // Rows come in CODIGO order, so the first entry is ANA's whatever the grid's filter or current
    // record; a NULL reads as "<null>".
    QStringList servidor(const QString& colunas)
    {
        return programa_.consultar(QStringLiteral("SELECT %1 FROM VENDAS ORDER BY CODIGO").arg(colunas));
    }

private slots:
    // `preparar` takes the database, so the fresh one has to be made first.
    void init() { TABLARO_FRESH_DATABASE(db_); programa_.preparar(db_); }
    void cleanup() { programa_.encerrar(); }

    void sumsInPanelOne_data()
    {
        QTest::addColumn<QStringList>("regras");
        QTest::addColumn<QString>("painel");
        // A rule is "F" plus the column name, then the rule's name.
        QTest::newRow("one column") << QStringList{"FVALOR=CALCULAR"} << "   VALOR R$ 1.334,06 ";
        // Each step trims what the panel held before: only a single column keeps its leading blanks.
        QTest::newRow("two columns in column order")
            << QStringList{"FFRETE=CALCULAR", "FVALOR=CALCULAR"} << "VALOR R$ 1.334,06   FRETE R$ 10,01 ";
        // The rule's name is case-sensitive: in lower case it sums nothing and the panel stays
        // empty.
        QTest::newRow("no CALCULAR column") << QStringList{"FVALOR=calcular"} << "";
    }

    void sumsInPanelOne()
    {
        QFETCH(QStringList, regras);
        QFETCH(QString, painel);
        sys::ScriptedResponder responder;
        TfrmForm& f = abrirVendas(regras);
        QCOMPARE(f.Painel[1]->text(), painel);
        // The NULL in FRETE is passed over without a message.
        QCOMPARE(responder.texts(), QStringList());
    }

    void sumsFollowTheFilterAndTheStoredValue()
    {
        sys::ScriptedResponder responder;
        TfrmForm& f = abrirVendas({"FVALOR=CALCULAR"});
        escolher(f.Campo, QStringLiteral("CODIGO"));
        escolher(f.Comboopcao, QStringLiteral("maior ou igual"));
        f.Filtro1->setText(QStringLiteral("2"));
        QTest::mouseClick(f.btE, Qt::LeftButton);
        QTest::mouseClick(f.BtFiltro, Qt::LeftButton);
        // CODIGO 2 and 3 remain: -0.50 + 100 = 99.50.
        QCOMPARE(Tabela().RecordCount(), 2);
        QCOMPARE(f.Painel[1]->text(), QStringLiteral("   VALOR R$ 99,50 "));

        Tabela().Edit();  // BETO's -0,50
        Escrever("VALOR", QStringLiteral("200"));
        Tabela().Post();
        // Post alone redoes the sum, still within the filter: 200 + 100 = 300.
        QCOMPARE(f.Painel[1]->text(), QStringLiteral("   VALOR R$ 300,00 "));
        QCOMPARE(servidor(QStringLiteral("VALOR")), QStringList({"1234.56", "200.00", "100.00"}));

        // ANA's value counts again, along with the edited one: 1234.56 + 200 + 100 = 1534.56.
        QTest::mouseClick(f.SpeedButton5, Qt::LeftButton);  // the filter cleared: every record again
        QCOMPARE(f.Painel[1]->text(), QStringLiteral("   VALOR R$ 1.534,56 "));
        QCOMPARE(responder.texts(), QStringList());
    }

    void recordCountInPanelZero()
    {
        TfrmForm& f = abrirVendas({});
        // Reads the label at each call, so every comparison sees the current text.
        const auto painel = [&f] { return f.Painel[0]->text(); };
        QCOMPARE(painel(), QStringLiteral("Registros: 3"));
        Tabela().Next();
        QCOMPARE(painel(), QStringLiteral("Registros: 3"));

        Tabela().Insert();
        QCOMPARE(painel(), QStringLiteral("Registros: 3"));  // kept while the record is edited
        Escrever("CODIGO", QStringLiteral("4"));
        QCOMPARE(painel(), QStringLiteral("Registros: 3"));
        Tabela().Post();
        // The new record counts only once it is posted.
        QCOMPARE(painel(), QStringLiteral("Registros: 4"));

        // A cancelled insert must leave no trace in the count.
        Tabela().Insert();
        Tabela().Cancel();
        QCOMPARE(painel(), QStringLiteral("Registros: 4"));

        Tabela().Last();
        Tabela().Delete();
        QCOMPARE(painel(), QStringLiteral("Registros: 3"));
        // The deletion has reached the server too, with no further step after Delete.
        QCOMPARE(servidor(QStringLiteral("CODIGO")).size(), 3);
        QCOMPARE(f.Painel[2]->text(), QString::fromUtf8("Procurar = F1 => Selecione a colana no grid no qual deseja "
                                                        "ralizar a busca / F4 => Exclusão Forçada"));
    }

    void aSumThatCannotBeComputedNeverBlocksAStore()
    {
        sys::ScriptedResponder responder;
        TfrmForm& f = abrirVendas({"FVALOR=CALCULAR", "FOBS=CALCULAR", "FFRETE=CALCULAR"});
        // 'A' is the OBS of the first record. 'B' and 'C' are no numbers either, yet the column is
        // reported once per calculation.
        const QString erro = QString::fromUtf8("'A' não é um valor válido para o campo OBS");
        QCOMPARE(responder.texts(), QStringList{erro});
        // The failing column is left out and the other two are still summed.
        QCOMPARE(f.Painel[1]->text(), QStringLiteral("VALOR R$ 1.334,06   FRETE R$ 10,01 "));

        responder.clear();
        Tabela().First();
        Tabela().Edit();
        Escrever("VALOR", QStringLiteral("0"));
        Tabela().Post();
        // Storing the record sums again, so the same message returns, once.
        QCOMPARE(responder.texts(), QStringList{erro});
        // Back in Browse: the failed sum did not interrupt the Post. VALOR is now 0 - 0.50 + 100 =
        // 99.50.
        QCOMPARE(Tabela().State(), dataset::DataSetState::Browse);
        QCOMPARE(f.Painel[1]->text(), QStringLiteral("VALOR R$ 99,50   FRETE R$ 10,01 "));
        QCOMPARE(servidor(QStringLiteral("VALOR")), QStringList({"0.00", "-0.50", "100.00"}));
    }

    void documentCheckWhileEditing_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<int>("bipes");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("right CPF") << "39053344705" << QStringList() << 0 << "39053344705";
        QTest::newRow("wrong CPF") << "39053344704" << QStringList{MensagemCPF} << 1 << "39053344704";
        // The mask is dropped for the check, 14 characters becoming 11, but the field is stored as
        // typed.
        QTest::newRow("masked CPF") << "390.533.447-05" << QStringList() << 0 << "390.533.447-05";
        QTest::newRow("masked wrong CPF") << "390.533.447-04" << QStringList{MensagemCPF} << 1 << "390.533.447-04";
        // One digit over 11 is enough to be checked as a CNPJ.
        QTest::newRow("12 digits") << "390533447051" << QStringList{MensagemCNPJ} << 1 << "390533447051";
        // The conversion error replaces the warning, so there is a message but no beep.
        QTest::newRow("letters") << "ABC" << QStringList{"'A' is not a valid integer value"} << 0 << "ABC";
        // An empty document is not checked and is stored as NULL.
        QTest::newRow("blank") << "" << QStringList() << 0 << "<null>";
    }

    void documentCheckWhileEditing()
    {
        QFETCH(QString, digitado);
        QFETCH(QStringList, mensagens);
        QFETCH(int, bipes);
        QFETCH(QString, gravado);
        sys::ScriptedResponder responder;
        abrirVendas({"FDOC=VALIDAR CPF E CNPJ"});
        Tabela().First();
        Tabela().Edit();  // a right CPF is checked on entering edit: no message
        QCOMPARE(responder.texts(), QStringList());
        Escrever("DOC", digitado);
        // Compared before Post: the warning comes on writing the field, not on storing the record.
        QCOMPARE(responder.texts(), mensagens);
        QCOMPARE(responder.beeps(), bipes);
        Tabela().Post();  // a warning only: the record is stored
        QCOMPARE(servidor(QStringLiteral("DOC")).first(), gravado);
    }

    void aRepeatedDocumentIsToldOncePerValue()
    {
        sys::ScriptedResponder responder;
        abrirVendas({"FDOC=VALIDAR CPF E CNPJ"});
        Tabela().First();
        Tabela().Next();  // BETO, no document yet
        Tabela().Edit();
        Escrever("DOC", QStringLiteral("529.982.247-25"));  // ANA's, written without the mask there
        Escrever("OBS", QStringLiteral("X"));
        Escrever("DOC", QStringLiteral("529.982.247-25"));
        // Writing another column, or the same document again, does not repeat the message.
        QCOMPARE(responder.texts().size(), 1);
        // The match ignores the mask, and the message shows ANA's document as it is stored.
        QVERIFY2(responder.texts().first().startsWith(Repetido + QStringLiteral("CODIGO = 1\rCLIENTE = ANA\rDOC = 52998224725\r")),
                 qPrintable(responder.texts().first()));
        Escrever("DOC", QStringLiteral("11.222.333/0001-81"));  // CAIO's: another value, told again
        QCOMPARE(responder.texts().size(), 2);
        QVERIFY(responder.texts().last().startsWith(Repetido + QStringLiteral("CODIGO = 3\r")));
        Tabela().Post();
        // The repetition is only told: BETO's record is stored with the mask as typed.
        QCOMPARE(servidor(QStringLiteral("DOC")),
                 QStringList({"52998224725", "11.222.333/0001-81", "11222333000181"}));

        responder.clear();
        Tabela().First();
        Tabela().Edit();  // ANA's own document is no repetition
        Escrever("OBS", QStringLiteral("Y"));
        Tabela().Post();
        QCOMPARE(responder.texts(), QStringList());
    }
};

QTEST_MAIN(TestRegrasColunas)
#include "tst_regras_colunas.moc"
