/*
 * Drives the record browser through its controls and keys, then checks the window, the shared
 * state in DADOS and Navegador(), and the rows a query finds in the database. abrirClientes()
 * creates the sample table before opening the window, because the list of tables is read at
 * opening; adicionar() enters conditions and executarFiltro() applies them. Tests with several
 * cases take them from the function of the same name ending in _data. A ScriptedResponder must
 * exist before a step that may raise a dialog, and its texts() hold the messages shown.
 */
#include "dataset/Field.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DBNavigator.h"
#include "shell/Unit1.h"
#include "sys/Dialogs.h"
#include "testsupport/NavegadorTeste.h"
#include "testsupport/Widgets.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using navegadorteste::Coluna;
using navegadorteste::escolher;

namespace {

// One column for each kind the browser treats differently: integer, text, date, money and memo.
// NOME is also the beginning of NOME_MAE, which the ordering test depends on. There is no primary
// key.
const QString Clientes = QStringLiteral(
    "CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(40), NOME_MAE VARCHAR(40), NASC DATE, "
    "SALDO DECIMAL(18,2), OBS BLOB SUB_TYPE TEXT)");
// The values are picked to tell filters apart: ANA stands alone twice and inside two longer names,
// one name has an apostrophe (doubled for SQL), one has a percent sign, and some dates and
// balances are null. Changing a row changes the expected codes in the filter tests.
const QString LinhasClientes = QStringLiteral(
    "EXECUTE BLOCK AS BEGIN "
    "INSERT INTO CLIENTES VALUES (1, 'JOAO', 'MARIA', '2024-03-05', 10.50, 'primeiro'); "
    "INSERT INTO CLIENTES VALUES (2, 'ANA', 'BEATRIZ', '2024-03-06', 20, NULL); "
    "INSERT INTO CLIENTES VALUES (3, 'JOANA D''ARC', 'ANA', '2023-12-31', 30, NULL); "
    "INSERT INTO CLIENTES VALUES (4, 'MARIANA', 'ANA', '2024-03-05', 5, NULL); "
    "INSERT INTO CLIENTES VALUES (5, 'ANA', 'ALICE', NULL, NULL, NULL); "
    "INSERT INTO CLIENTES VALUES (6, 'PAULO 50%', 'X', '2024-04-01', NULL, NULL); "
    "END");
// The order in which the rows were inserted, which is what the grid shows while no ordering is
// chosen.
const QStringList TodosOsCodigos{"1", "2", "3", "4", "5", "6"};

// Keys go where the user's keys go: to the control with the focus.

} // namespace

// The record browser: opening a table with its settings, the filter, the ordering,
// the delete statement, the automatic number, the column widths, and its opening
// from the main window.
class TestFormulario : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    navegadorteste::Programa programa_;

    TfrmForm& form() { return programa_.form(); }

    // The browser on CLIENTES with its six records.
    TfrmForm& abrirClientes()
    {
        // The table and its rows must be there before abrir(), since a table created later would
        // be missing from the list that escolher() picks from.
        programa_.db().exec(Clientes);
        programa_.db().exec(LinhasClientes);
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("CLIENTES"));
        return f;
    }

    // A condition through the keyboard path: column, operator, value 1, Enter, value 2, Enter.
    void adicionar(const QString& condicao)
    {
        // The text is column|operator position|value 1|value 2. "CODIGO|4|2|4" picks CODIGO, the
        // operator at position 4 (entre) and the values 2 and 4. An empty column leaves Campo
        // untouched, and a missing fourth part counts as an empty second value.
        const QStringList partes = condicao.split(QLatin1Char('|'));
        if (!partes[0].isEmpty())
            escolher(form().Campo, partes[0]);
        escolher(form().Comboopcao, ItensOperador().at(partes[1].toInt()));
        // A failed QCOMPARE leaves only this helper, not the test that called it. A caller that
        // must not go on after a failure has to ask QTest::currentTestFailed().
        QCOMPARE(QApplication::focusWidget(), form().Filtro1);
        testsupport::typeText(form().Filtro1, partes[2]);
        testsupport::pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form().Filtro2);
        testsupport::typeText(form().Filtro2, partes.value(3));
        testsupport::pressKey(Qt::Key_Return);
    }

    void executarFiltro() { QTest::mouseClick(form().BtFiltro, Qt::LeftButton); }

private slots:
    // QtTest runs init() and cleanup() around each data row as well as each test, so tables and
    // settings made for one row are not met by the next.
    void init() { TABLARO_FRESH_DATABASE(db_); programa_.preparar(db_); }
    void cleanup() { programa_.encerrar(); }

    void keypadDecimalKeyTypesTheSeparatorInANumbersValue_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        // The same three keys give a comma in the money and integer columns and a dot in the text
        // column, so the result depends on the type of the column chosen in Campo.
        QTest::newRow("VALOR") << "SALDO" << "1,5";
        QTest::newRow("INTEIRO") << "CODIGO" << "1,5";
        QTest::newRow("TEXTO") << "NOME" << "1.5";
    }
    void keypadDecimalKeyTypesTheSeparatorInANumbersValue()
    {
        QFETCH(QString, campo);
        TfrmForm& f = abrirClientes();
        escolher(f.Campo, campo);
        f.Filtro1->setFocus(Qt::OtherFocusReason);

        // KeypadModifier marks the keys as coming from the numeric keypad. Without it the dot
        // would count as an ordinary one, which a money column refuses: see the "1.5" row of the
        // bad filter input.
        for (Qt::Key k : {Qt::Key_1, Qt::Key_Period, Qt::Key_5})
            QTest::keyClick(f.Filtro1, k, Qt::KeypadModifier);

        QTEST(f.Filtro1->text(), "digitado");
    }

    void listsTheTablesAndOpensTheChosenOne()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE OUTRA (X INTEGER)"));
        sys::ScriptedResponder responder;
        TfrmForm& f = abrirClientes();

        QCOMPARE(f.windowTitle(), QString::fromUtf8("Formulário"));
        QStringList tabelas;
        for (int i = 0; i < f.Tabela->count(); ++i)
            tabelas << f.Tabela->itemText(i);
        // The tables come in the order they were created, OUTRA first, not in alphabetical order.
        QCOMPARE(tabelas, QStringList({"OUTRA", "CLIENTES"}));
        QVERIFY(!DADOS->Query.active());  // the catalogue's cursor is closed once listed
        const QStringList campos{"CODIGO", "NOME", "NOME_MAE", "NASC", "SALDO", "OBS"};
        for (QComboBox* lista : {f.Campo, f.OrdCampos}) {
            QStringList itens;
            for (int i = 0; i < lista->count(); ++i)
                itens << lista->itemText(i);
            QCOMPARE(itens, campos);
            // Both column lists open with nothing chosen, so neither a filter column nor an
            // ordering is implied by opening a table.
            QCOMPARE(lista->currentIndex(), -1);
        }
        QCOMPARE(Coluna("CODIGO"), TodosOsCodigos);
        QCOMPARE(f.DBGrid1->model()->rowCount(), 6);
        QVERIFY(!DADOS->IBTable.active());
        QCOMPARE(QApplication::focusWidget(), f.DBGrid1);
        QCOMPARE(responder.records().size(), size_t(0));
    }

    void columnSettingsFromConfigDat_data()
    {
        QTest::addColumn<bool>("comConfig");
        QTest::newRow("with Config.dat") << true;
        QTest::newRow("without Config.dat") << false;
    }

    void columnSettingsFromConfigDat()
    {
        QFETCH(bool, comConfig);
        // The columns come in pairs of a kind, such as SALDO and FRETE, so that a setting given to
        // one can be seen not to reach the other.
        programa_.db().exec(QStringLiteral(
            "CREATE TABLE PEDIDOS (CODIGO INTEGER, NOME VARCHAR(20), FONE VARCHAR(20), NASC DATE, ENTREGA DATE, "
            "SALDO DECIMAL(18,2), FRETE DECIMAL(18,2))"));
        // A line named after a column gives its mask or format; the same name with an F in front
        // gives it a role. "FONE=(00) 0000-0000" is therefore the mask of FONE, while
        // "FFONE=VALIDAR CPF E CNPJ" marks FONE for validation.
        if (comConfig)
            programa_.configurar(QStringLiteral("PEDIDOS"),
                                 {"FONE=(00) 0000-0000", "ENTREGA=00/00/00", "SALDO=R$ ###,##0.00",
                                  "FNASC=DATA DO DIA", "FENTREGA=DATA DO DIA", "FSALDO=CALCULAR", "FFRETE=CALCULAR",
                                  QString::fromUtf8("FCODIGO=AUTO NUMERÁVEL"), "FFONE=VALIDAR CPF E CNPJ",
                                  "FNOME=calcular"});
        // What an earlier table left must not survive the opening.
        Navegador().TemAutoNumero = Navegador().TemDataDoDia = Navegador().TemValidacao = true;
        Navegador().TemCalculo = true;
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("PEDIDOS"));

        const auto campo = [](const char* nome) -> const dataset::Field& {
            return DADOS->TABELA.FieldByName(QLatin1String(nome));
        };
        const EstadoNavegador& estado = Navegador();
        if (comConfig) {
            // NASC has no mask line of its own and gets the date default, while ENTREGA keeps the
            // shorter mask written for it.
            QCOMPARE(campo("NASC").EditMask(), QStringLiteral("00/00/0000"));
            QCOMPARE(campo("ENTREGA").EditMask(), QStringLiteral("00/00/00"));
            QCOMPARE(campo("FONE").EditMask(), QStringLiteral("(00) 0000-0000"));
            // The "R$" format is turned into the Currency flag and is not kept as an edit mask.
            // FRETE, with a role but no format, stays without the flag.
            QVERIFY(campo("SALDO").Currency());
            QCOMPARE(campo("SALDO").EditMask(), QString());
            QVERIFY(!campo("FRETE").Currency());
            QVERIFY(estado.TemAutoNumero && estado.CampoAutoNumero == QLatin1String("CODIGO"));
            // NASC and ENTREGA both ask for today's date, but the state has room for one column
            // name: the later one, ENTREGA, is what remains.
            QVERIFY(estado.TemDataDoDia && estado.CampoDataDoDia == QLatin1String("ENTREGA"));
            QVERIFY(estado.TemValidacao && estado.CampoValidacao == QLatin1String("FONE"));
            QVERIFY(estado.TemCalculo);
            // NOME is absent because its role was written "calcular" in small letters: the role
            // names are matched with their exact case.
            QCOMPARE(f.ListaCampos->count(), 2);
            QCOMPARE(f.ListaCampos->item(0)->text(), QStringLiteral("SALDO"));
            QCOMPARE(f.ListaCampos->item(1)->text(), QStringLiteral("FRETE"));
        } else {
            // Without Config.dat even the date columns go without a mask, so the date default seen
            // above belongs to the configured case.
            for (const dataset::Field* lido : DADOS->TABELA.Fields()) {
                QCOMPARE(lido->EditMask(), QString());
                QVERIFY(!lido->Currency());
            }
            QVERIFY(!estado.TemAutoNumero && !estado.TemDataDoDia && !estado.TemValidacao && !estado.TemCalculo);
            QCOMPARE(f.ListaCampos->count(), 0);
        }
        // The list serves as storage for the names of the calculated columns and is not shown to
        // the user.
        QVERIFY(!f.ListaCampos->isVisible());
        QCOMPARE(campo("NOME").EditMask(), QString());
    }

    void choosingATableAgainStartsAfresh()
    {
        TfrmForm& f = abrirClientes();
        // These steps leave something behind in each place a reopening must clear: the condition
        // list, the command text, the ordering, the delete statement and a value typed but not yet
        // added.
        adicionar(QStringLiteral("CODIGO|2|3"));
        executarFiltro();
        escolher(f.OrdCampos, QStringLiteral("NOME"));
        f.Deletar->trigger();
        QVERIFY(!DADOS->IBU.DeleteSql().isEmpty());
        QVERIFY(!DADOS->TABELA.CommandText().isEmpty());
        f.Filtro1->setText(QStringLiteral("PENDENTE"));
        // Inserted outside the window, so that seeing code 7 in the grid proves the table was read
        // again and not just shown again.
        programa_.db().exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, NOME) VALUES (7, 'NOVO')"));

        escolher(f.Tabela, QStringLiteral("CLIENTES"));

        QCOMPARE(Coluna("CODIGO"), TodosOsCodigos + QStringList{"7"});
        QVERIFY(Navegador().FiltroAtual.empty());
        QCOMPARE(f.LFiltro->count(), 0);
        QCOMPARE(f.Filtro1->text(), QString());
        QCOMPARE(f.Edit1->text(), QString());
        QCOMPARE(DADOS->TABELA.IndexFieldNames(), QString());
        QCOMPARE(DADOS->TABELA.CommandText(), QString());
        QCOMPARE(DADOS->IBU.DeleteSql(), QString());  // a deletion never reaches the table opened before
    }

    void orderingListFollowsTheOpenTable()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE T1 (A INTEGER, B VARCHAR(5))"));
        programa_.db().exec(QStringLiteral("CREATE TABLE T2 (C INTEGER, D VARCHAR(5))"));
        // T2 gets 2 before 1, so ordering by C has a visible effect.
        programa_.db().exec(QStringLiteral("INSERT INTO T2 VALUES (2, 'X')"));
        programa_.db().exec(QStringLiteral("INSERT INTO T2 VALUES (1, 'Y')"));
        sys::ScriptedResponder responder;
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("T1"));
        escolher(f.Tabela, QStringLiteral("T2"));

        QStringList itens;
        for (int i = 0; i < f.OrdCampos->count(); ++i)
            itens << f.OrdCampos->itemText(i);
        // Choosing T2 replaces the names of T1. If A and B were still listed, the user could order
        // by a column the open table lacks.
        QCOMPARE(itens, QStringList({"C", "D"}));
        escolher(f.OrdCampos, QStringLiteral("C"));
        QCOMPARE(Coluna("C"), QStringList({"1", "2"}));
        QCOMPARE(responder.texts(), QStringList());
    }

    void aTableThatFailsToOpenLeavesTheGridEmpty()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE SUMIRA (X INTEGER)"));
        sys::ScriptedResponder responder;
        // CLIENTES is opened first, so there are six rows in the grid that the failed opening must
        // take away.
        TfrmForm& f = abrirClientes();
        programa_.db().exec(QStringLiteral("DROP TABLE SUMIRA"));  // listed, but gone when chosen

        escolher(f.Tabela, QStringLiteral("SUMIRA"));

        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.texts().front().contains(QStringLiteral("SUMIRA")), qPrintable(responder.texts().front()));
        QVERIFY(!DADOS->TABELA.Active());
        QCOMPARE(f.DBGrid1->model()->rowCount(), 0);
        // The list goes back to no choice, so it does not name a table that is not open.
        QCOMPARE(f.Tabela->currentIndex(), -1);
        responder.clear();
        // With no table open the entry screen must not appear; the button only asks for a table.
        QTest::mouseClick(f.btCad, Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{"Selecione uma Tabela Primeiro"});
    }

    // A filter that cannot be read leaves the one before it in force.
    void refusedFilterLeavesThePreviousOne()
    {
        sys::ScriptedResponder responder;
        TfrmForm& f = abrirClientes();
        adicionar(QStringLiteral("NOME|0|ANA"));
        executarFiltro();
        QCOMPARE(Coluna("CODIGO"), (QStringList{"2", "5"}));
        // Kept to compare with after the refusal: the command text is what a later refresh runs
        // again.
        const QString emVigor = DADOS->TABELA.CommandText();

        // The condition joins the list without complaint and fails only when the filter is
        // executed.
        adicionar(QString::fromUtf8("NOME_MAE|0|中"));  // no character of the database's set
        executarFiltro();

        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(DADOS->TABELA.CommandText(), emVigor);
        QCOMPARE(Coluna("CODIGO"), (QStringList{"2", "5"}));
        // A refresh reads from the server again. If the refused text had been left in the dataset,
        // the error or other rows would appear here and not in the check just above.
        QTest::mouseClick(f.DBNavigator1->button(dbctrls::nbRefresh), Qt::LeftButton);
        QCOMPARE(Coluna("CODIGO"), (QStringList{"2", "5"}));
    }

    // A table made outside the designer, with names the server reads only in quotes.
    void namesOfTheCatalogueWorkInEveryStatement()
    {
        // Three kinds of name that need quotes: mixed or small letters (Itens, minha), a name that
        // is a number (1) and a reserved word (DATE).
        programa_.db().exec(QStringLiteral("CREATE TABLE \"Itens\" (\"1\" INTEGER, \"DATE\" DATE, \"minha\" VARCHAR(10))"));
        programa_.db().exec(QStringLiteral("INSERT INTO \"Itens\" VALUES (1, '2024-03-05', 'A')"));
        programa_.db().exec(QStringLiteral("INSERT INTO \"Itens\" VALUES (2, '2024-03-06', 'B')"));
        // The key is the role prefix F followed by the column name, here the column "1".
        programa_.configurar(QStringLiteral("Itens"), {QString::fromUtf8("F1=AUTO NUMERÁVEL")});
        // The unquoted 1 after ORDER BY is a position, meaning the first column selected, which
        // happens to be the column named "1".
        const QString linhas = QStringLiteral("SELECT \"1\", \"DATE\", \"minha\" FROM \"Itens\" ORDER BY 1");
        sys::ScriptedResponder responder;
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("Itens"));
        QCOMPARE(Coluna("1"), QStringList({"1", "2"}));

        adicionar(QStringLiteral("DATE|0|06/03/2024"));
        adicionar(QStringLiteral("minha|0|B"));
        executarFiltro();
        QCOMPARE(Coluna("1"), QStringList{"2"});
        // Clears the filter, because the steps below need to reach row 1, which the filter leaves
        // out.
        QTest::mouseClick(f.SpeedButton5, Qt::LeftButton);

        // Rows 1 and 2 are stored, so the new record gets 3, seen below as "3|<null>|C". DATE
        // stays null as nothing fills it.
        DADOS->TABELA.Insert();  // the automatic number
        DADOS->TABELA.FieldByName("minha").SetAsString(QStringLiteral("C"));
        DADOS->TABELA.Post();
        // Locate makes row 1 the current record; Edit would otherwise act on the record just
        // inserted.
        QVERIFY(DADOS->TABELA.Locate(QStringLiteral("1"), {QStringLiteral("1")}));
        DADOS->TABELA.Edit();
        DADOS->TABELA.FieldByName("minha").SetAsString(QStringLiteral("Z"));
        DADOS->TABELA.Post();
        QCOMPARE(programa_.consultar(linhas), QStringList({"1|2024-03-05|Z", "2|2024-03-06|B", "3|<null>|C"}));

        QVERIFY(DADOS->TABELA.Locate(QStringLiteral("1"), {QStringLiteral("2")}));
        // Deletar comes first, since it installs the delete statement for the current row that the
        // navigator's button then runs.
        f.Deletar->trigger();
        QTest::mouseClick(f.DBNavigator1->button(dbctrls::nbDelete), Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{"Delete record?"});
        QCOMPARE(programa_.consultar(linhas), QStringList({"1|2024-03-05|Z", "3|<null>|C"}));
    }

    // Names that differ only in letter case, or that no parameter can spell, keep
    // their own values in the installed delete: only the chosen row goes.
    void deleteFindsItsRowWhateverTheColumnNames()
    {
        // The two rows differ only in A. If "a" and A shared one parameter, choosing the second
        // row would go wrong: with the value 2 for both nothing matches, and with 1 for both the
        // first row is deleted. "C D" has a space that a parameter name cannot hold.
        programa_.db().exec(QStringLiteral("CREATE TABLE T (\"a\" INTEGER, A INTEGER, \"C D\" VARCHAR(5))"));
        programa_.db().exec(QStringLiteral("INSERT INTO T VALUES (1, 1, 'x')"));
        programa_.db().exec(QStringLiteral("INSERT INTO T VALUES (1, 2, 'x')"));
        sys::ScriptedResponder responder;
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("T"));
        dataset::ClientDataSet& dados = DADOS->TABELA;
        // Walks to the row whose A is 2. The column is taken by position, which leaves no doubt
        // between "a" and A, and the check on Eof() keeps a missing row from making the loop
        // endless.
        for (dados.First(); dados.Fields()[1]->AsString() != QStringLiteral("2"); dados.Next())
            QVERIFY(!dados.Eof());

        f.Deletar->trigger();
        QTest::mouseClick(f.DBNavigator1->button(dbctrls::nbDelete), Qt::LeftButton);

        QCOMPARE(responder.texts(), QStringList{"Delete record?"});
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT \"a\", A, \"C D\" FROM T")), QStringList{"1|1|x"});
    }

    // Every way of leaving the open table's records asks before work not stored is lost;
    // No keeps everything as it was.
    void workNotStoredIsNeverDroppedSilently_data()
    {
        QTest::addColumn<QString>("pendente");  // "recusada": a change the server refused; "editando"
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<bool>("descartar");
        // Five ways of leaving times two answers make ten cases for a refused change; the two rows
        // after the loop repeat some of them for a record still being edited.
        for (const char* caminho : {"outra tabela", "executar filtro", "limpar filtro", "fechar", "sair"})
            for (bool descartar : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("refused change, %1, %2").arg(caminho, descartar ? "Yes" : "No")))
                    << "recusada" << caminho << descartar;
        QTest::newRow("record being edited, outra tabela, No") << "editando" << "outra tabela" << false;
        QTest::newRow("record being edited, executar filtro, Yes") << "editando" << "executar filtro" << true;
    }

    void workNotStoredIsNeverDroppedSilently()
    {
        QFETCH(QString, pendente);
        QFETCH(QString, caminho);
        QFETCH(bool, descartar);
        programa_.db().exec(QStringLiteral("CREATE TABLE T (CODIGO INTEGER NOT NULL, NOME VARCHAR(10))"));
        programa_.db().exec(QStringLiteral("CREATE TABLE OUTRA (X INTEGER)"));
        programa_.db().exec(QStringLiteral("INSERT INTO T VALUES (1, 'ANA')"));
        sys::ScriptedResponder responder;
        // The main window exists for the "sair" case, in which it is closed while the browser is
        // still open.
        TForm1 principal(QDir(Estado().CaminhoApp).path());
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("T"));
        dataset::ClientDataSet& dados = DADOS->TABELA;
        if (pendente == QLatin1String("recusada")) {
            // CODIGO is NOT NULL and gets no value, so the server refuses the record. Post()
            // leaves it in the dataset as one pending change.
            dados.Insert();
            dados.FieldByName("NOME").SetAsString(QStringLiteral("BIA"));  // no CODIGO: refused
            dados.Post();
            QCOMPARE(dados.ChangeCount(), 1);
        } else {
            dados.Edit();
            dados.FieldByName("NOME").SetAsString(QStringLiteral("ZECA"));
        }
        // Drops the message about the refused record, so that the question about losing work is
        // the only text left to compare. The answer must be set before the step that asks.
        responder.clear();
        responder.answer(descartar ? sys::ButtonYes : sys::ButtonNo);

        // Stays false for the three ways that are not meant to close a window.
        bool fechou = false;
        if (caminho == QLatin1String("outra tabela"))
            escolher(f.Tabela, QStringLiteral("OUTRA"));
        else if (caminho == QLatin1String("executar filtro"))
            executarFiltro();
        else if (caminho == QLatin1String("limpar filtro"))
            QTest::mouseClick(f.SpeedButton5, Qt::LeftButton);
        else if (caminho == QLatin1String("fechar")) {
            // The grid has the focus so that Escape is sent to the browser window as the user
            // would send it.
            f.DBGrid1->setFocus();
            testsupport::pressKey(Qt::Key_Escape);
            fechou = !f.isVisible();
        } else {
            // close() returns false when the main window refuses to close, as it must after No.
            fechou = principal.close();
        }

        QCOMPARE(responder.texts(),
                 QStringList{QString::fromUtf8("Existem alterações não gravadas em T. Deseja descartá-las?")});
        // The default button is No, so pressing Enter without reading keeps the work.
        QCOMPARE(responder.records().front().buttons, sys::DialogButtons(sys::ButtonYes | sys::ButtonNo));
        QCOMPARE(responder.records().front().defaultButton, sys::ButtonNo);
        // Holds for both answers: the pending work never reached the server, and asking about it
        // must not send it.
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT CODIGO, NOME FROM T")), QStringList{"1|ANA"});
        if (!descartar) {
            QCOMPARE(f.Tabela->currentText(), QStringLiteral("T"));
            QVERIFY(f.isVisible() && !fechou);
            // Insert() puts the new record before the current one, hence BIA ahead of ANA.
            if (pendente == QLatin1String("recusada"))
                QCOMPARE(Coluna("NOME"), QStringList({"BIA", "ANA"}));
            else
                QCOMPARE(dados.FieldByName("NOME").AsString(), QStringLiteral("ZECA"));
            // A refused change is counted by ChangeCount(), while a record still being edited
            // shows only through Editing(), so either one proves the work is still there.
            QVERIFY(dados.ChangeCount() == 1 || dados.Editing());
            return;
        }
        // After Yes the dataset may be closed or reopened, depending on the way taken; if it is
        // open it must hold neither a pending change nor an open edit.
        QVERIFY(!dados.Active() || (dados.ChangeCount() == 0 && !dados.Editing()));
        if (caminho == QLatin1String("outra tabela"))
            QCOMPARE(f.Tabela->currentText(), QStringLiteral("OUTRA"));
        else if (caminho == QLatin1String("fechar") || caminho == QLatin1String("sair"))
            QVERIFY(fechou);
        else
            QCOMPARE(Coluna("NOME"), QStringList{"ANA"});
    }

    void statusBarShowsTheSearchAndDeletionKeys()
    {
        TfrmForm& f = programa_.abrir();
        QCOMPARE(f.StatusBar1->objectName(), QStringLiteral("StatusBar1"));
        QVERIFY(f.StatusBar1->isVisible());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.Painel[i]->objectName(), QStringLiteral("Painel%1").arg(i));
            QVERIFY(f.StatusBar1->isAncestorOf(f.Painel[i]));
        }
        QCOMPARE(f.Painel[2]->text(), QString::fromUtf8("Procurar = F1 => Selecione a colana no grid no qual deseja "
                                                        "ralizar a busca / F4 => Exclusão Forçada"));
        // The hint is read whole inside the window; the sums have the rest, after the count.
        const QLabel* dica = f.Painel[2];
        // The label's inner width is compared with the width of its text in its own font, so a
        // longer text or a larger font that cuts the hint fails here.
        QVERIFY2(dica->contentsRect().width() >= dica->fontMetrics().horizontalAdvance(dica->text()),
                 qPrintable(QString::number(dica->width())));
        // The right edge is converted to the window's coordinates, because a label wide enough for
        // its text could still run past the window.
        QVERIFY(dica->mapTo(&f, QPoint(dica->width(), 0)).x() <= f.width());
        QCOMPARE(f.Painel[0]->width(), 100);
        // The sums lie between the count, at least 100 wide, and the hint, without overlapping
        // either.
        QVERIFY(f.Painel[1]->x() >= f.Painel[0]->x() + 100 && f.Painel[1]->x() + f.Painel[1]->width() <= dica->x());
        QVERIFY(f.Painel[1]->width() > 0);
        // The count of a large table is read whole too.
        QLabel* contagem = f.Painel[0];
        contagem->setText(QStringLiteral("Registros: 10000000"));
        // The layout is redone when events are processed, not at once in setText(), so the check
        // is repeated until it holds or time runs out. The sums must then have moved right to make
        // room.
        QTRY_VERIFY(contagem->contentsRect().width() >= contagem->fontMetrics().horizontalAdvance(contagem->text()));
        QVERIFY(f.Painel[1]->x() >= contagem->x() + contagem->width());
        QVERIFY(!f.DBGrid1->rowLines());
    }

    void keyboardPathAddsAConditionAndTheGridWaitsForExecutar()
    {
        TfrmForm& f = abrirClientes();
        // Choosing the column moves the focus to the operator; Return there accepts "igual" and
        // goes on to the first value. The two later Returns pass the second value and add the
        // condition.
        escolher(f.Campo, QStringLiteral("NOME"));
        QCOMPARE(QApplication::focusWidget(), f.Comboopcao);
        testsupport::pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.Filtro1);
        testsupport::typeText(f.Filtro1, QString::fromUtf8("joão"));
        // Letters are made capital as they are typed, accented ones included.
        QCOMPARE(f.Filtro1->text(), QString::fromUtf8("JOÃO"));
        testsupport::pressKey(Qt::Key_Return);
        testsupport::pressKey(Qt::Key_Return);

        QCOMPARE(f.LFiltro->count(), 1);
        QCOMPARE(f.LFiltro->item(0)->text(), QString::fromUtf8("Campo: NOME igual \"JOÃO\" \""));
        // Ready for another condition on the same column: the value is emptied, while the column
        // and the operator stay as they were.
        QCOMPARE(QApplication::focusWidget(), f.Filtro1);
        QCOMPARE(f.Filtro1->text(), QString());
        QCOMPARE(f.Campo->currentText(), QStringLiteral("NOME"));
        QCOMPARE(f.Comboopcao->currentText(), QStringLiteral("igual"));
        QCOMPARE(Navegador().OperadorFiltro, QStringLiteral("="));
        QCOMPARE(Coluna("CODIGO"), TodosOsCodigos);  // nothing changes before "Executar Filtro"
    }

    void secondValueOnlyForEntre()
    {
        TfrmForm& f = abrirClientes();
        // The second value can be edited only for "entre". For the other operators it is
        // read-only, though the keyboard path still passes through it. OperadorFiltro holds the
        // SQL operator, not the text shown.
        escolher(f.Comboopcao, QStringLiteral("entre"));
        QVERIFY(!f.Filtro2->isReadOnly());
        QCOMPARE(Navegador().OperadorFiltro, QStringLiteral("BETWEEN"));
        escolher(f.Comboopcao, QStringLiteral("contem"));
        QVERIFY(f.Filtro2->isReadOnly());
        QCOMPARE(Navegador().OperadorFiltro, QStringLiteral("LIKE"));
    }

    void filterKeepsTheRowsThatMeetEveryCondition_data()
    {
        QTest::addColumn<QStringList>("condicoes");  // column|operator position|value 1|value 2
        QTest::addColumn<QStringList>("codigos");
        QTest::newRow("igual") << QStringList{"NOME|0|JOAO"} << QStringList{"1"};
        QTest::newRow("diferente") << QStringList{"NOME|1|ANA"} << QStringList{"1", "3", "4", "6"};
        QTest::newRow("maior ou igual") << QStringList{"CODIGO|2|4"} << QStringList{"4", "5", "6"};
        // Takes 10.50 and 5. The rows with a null balance, 5 and 6, are left out because a
        // comparison with null is not true in SQL.
        QTest::newRow("menor ou igual, money") << QStringList{"SALDO|3|10,5"} << QStringList{"1", "4"};
        // The value must not be rounded to the column's two decimals: 10,501 would become 10,50
        // and match row 1.
        QTest::newRow("money with more decimals than the column") << QStringList{"SALDO|0|10,501"} << QStringList{};
        // Code 4 is below 4,5 and stays out. Cutting the value down to 4 would bring it in.
        QTest::newRow("decimals against an integer column") << QStringList{"CODIGO|2|4,5"} << QStringList{"5", "6"};
        // A value longer than its column (NOME is VARCHAR(40)) simply matches no row.
        QTest::newRow("igual, longer than the column")
            << QStringList{"NOME|0|" + QString(41, QLatin1Char('A'))} << QStringList{};
        QTest::newRow("contem, longer than the column")
            << QStringList{"NOME|5|" + QString(41, QLatin1Char('A'))} << QStringList{};
        QTest::newRow("entre") << QStringList{"CODIGO|4|2|4"} << QStringList{"2", "3", "4"};
        // Matches anywhere in the text: ANA itself in rows 2 and 5, JOANA in 3 and MARIANA in 4.
        QTest::newRow("contem") << QStringList{"NOME|5|ANA"} << QStringList{"2", "3", "4", "5"};
        QTest::newRow("quotation mark, igual") << QStringList{"NOME|0|JOANA D'ARC"} << QStringList{"3"};
        QTest::newRow("quotation mark, contem") << QStringList{"NOME|5|D'A"} << QStringList{"3"};
        // The percent sign stands for any text between two letters O. JOAO has both; PAULO and
        // JOANA have only one.
        QTest::newRow("percent sign is a further wildcard") << QStringList{"NOME|5|O%O"} << QStringList{"1"};
        QTest::newRow("percent sign as typed") << QStringList{"NOME|5|50%"} << QStringList{"6"};
        // Conditions are joined with "and", even on one column: from 2 upwards and up to 4 leaves
        // 2, 3 and 4.
        QTest::newRow("two on one column") << QStringList{"CODIGO|2|2", "CODIGO|3|4"} << QStringList{"2", "3", "4"};
        // Two ranges keep what they share: 1 to 5 and 3 to 6 leave 3, 4 and 5.
        QTest::newRow("two entre") << QStringList{"CODIGO|4|1|5", "CODIGO|4|3|6"} << QStringList{"3", "4", "5"};
        // Typed with the day first and matched with the stored 2024-03-05. Read with the month
        // first it would be the 3rd of May and find nothing.
        QTest::newRow("date typed 05/03/2024") << QStringList{"NASC|0|05/03/2024"} << QStringList{"1", "4"};
        // Row 3 is from December, row 6 from April and row 5 has no date, so only the three dates
        // in March remain.
        QTest::newRow("dates entre") << QStringList{"NASC|4|01/03/2024|31/03/2024"} << QStringList{"1", "2", "4"};
        QTest::newRow("contem on a date matches nothing") << QStringList{"NASC|5|05/03/2024"} << QStringList{};
        QTest::newRow("no condition reads the whole table") << QStringList{} << TodosOsCodigos;
    }

    void filterKeepsTheRowsThatMeetEveryCondition()
    {
        QFETCH(QStringList, condicoes);
        QFETCH(QStringList, codigos);
        sys::ScriptedResponder responder;
        TfrmForm& f = abrirClientes();
        for (const QString& condicao : condicoes) {
            adicionar(condicao);
            // adicionar() cannot stop this function when one of its checks fails, so the test
            // stops here itself and does not filter with conditions half entered.
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(f.LFiltro->count(), int(condicoes.size()));

        executarFiltro();

        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(Coluna("CODIGO"), codigos);
        QCOMPARE(DADOS->TABELA.FieldByName("NOME").EditMask(), QString());

        // A later reload keeps the filter; "Limpar Filtro" drops it.
        DADOS->TABELA.Refresh();
        QCOMPARE(Coluna("CODIGO"), codigos);
        QTest::mouseClick(f.SpeedButton5, Qt::LeftButton);
        QCOMPARE(Coluna("CODIGO"), TodosOsCodigos);
        QCOMPARE(f.LFiltro->count(), 0);
    }

    void badFilterInputIsReportedAndNothingIsLost_data()
    {
        QTest::addColumn<QString>("condicao");
        QTest::addColumn<QString>("mensagem");
        // Tells who refuses the value: false when the program does so before the condition joins
        // the list, true when the condition is accepted and the server fails on it later.
        QTest::addColumn<bool>("adicionada");
        QTest::newRow("DATA value that is not a date")
            << "NASC|0|31/02/2024" << QString::fromUtf8("'31/02/2024' não é uma data válida") << false;
        QTest::newRow("no column chosen") << "|0|X" << QString::fromUtf8("Campo '' não encontrado") << false;
        QTest::newRow("text in an INTEIRO column")
            << "CODIGO|0|ABC" << QString::fromUtf8("'ABC' não é um número válido") << false;
        // A comma is the decimal separator in typed values, so 1.5 is refused and not taken for
        // another number.
        QTest::newRow("a dot in a VALOR column")
            << "SALDO|2|1.5" << QString::fromUtf8("'1.5' não é um número válido") << false;
        QTest::newRow("empty second value of entre")
            << "CODIGO|4|2|" << QString::fromUtf8("'' não é um número válido") << false;
        QTest::newRow("a second value that is not a date")
            << "NASC|4|01/03/2024|ABC" << QString::fromUtf8("'ABC' não é uma data válida") << false;
        // Unlike an empty number, an empty second date passes the program's check, and the
        // conversion error comes from the server on executing.
        QTest::newRow("empty second date of entre, refused by the server")
            << "NASC|4|01/03/2024|" << "conversion error from string \"\"" << true;
    }

    void badFilterInputIsReportedAndNothingIsLost()
    {
        QFETCH(QString, condicao);
        QFETCH(QString, mensagem);
        QFETCH(bool, adicionada);
        sys::ScriptedResponder responder;
        TfrmForm& f = abrirClientes();
        adicionar(condicao);
        if (!adicionada) {
            QCOMPARE(responder.texts(), QStringList{mensagem});
            QCOMPARE(f.LFiltro->count(), 0);
            QVERIFY(Navegador().FiltroAtual.empty());
            // The value stays in its field so that the user can correct it instead of typing it
            // again.
            QCOMPARE(f.Filtro1->text(), condicao.split(QLatin1Char('|'))[2]);
            return;
        }
        QCOMPARE(responder.texts(), QStringList());
        executarFiltro();
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.texts().front().contains(mensagem), qPrintable(responder.texts().front()));
        QCOMPARE(Coluna("CODIGO"), TodosOsCodigos);  // the grid keeps what it held

        responder.clear();
        // Clearing the filter has to work even when the list holds a condition the server refuses;
        // otherwise the user could not get out of the error.
        QTest::mouseClick(f.SpeedButton5, Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(Coluna("CODIGO"), TodosOsCodigos);
    }

    void orderingByColumns()
    {
        programa_.db().exec(Clientes);
        // The two rows named PEDRO have different mothers, so a second ordering column has a tie
        // to break.
        programa_.db().exec(QStringLiteral(
            "EXECUTE BLOCK AS BEGIN "
            "INSERT INTO CLIENTES (CODIGO, NOME, NOME_MAE) VALUES (1, 'PEDRO', 'ZILDA'); "
            "INSERT INTO CLIENTES (CODIGO, NOME, NOME_MAE) VALUES (2, 'ANA', 'MARTA'); "
            "INSERT INTO CLIENTES (CODIGO, NOME, NOME_MAE) VALUES (3, 'PEDRO', 'ALICE'); "
            "INSERT INTO CLIENTES (CODIGO, NOME, NOME_MAE) VALUES (4, 'ÁGUA', 'BIA'); "
            "END"));
        sys::ScriptedResponder responder;
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("CLIENTES"));

        escolher(f.OrdCampos, QStringLiteral("NOME"));
        // ÁGUA comes before ANA because Á sorts as a letter A and G comes before N; by character
        // code it would come last. Equal names keep the order they were read in, 1 before 3.
        QCOMPARE(Coluna("CODIGO"), QStringList({"4", "2", "1", "3"}));
        escolher(f.OrdCampos, QStringLiteral("NOME_MAE"));
        QCOMPARE(f.Edit1->text(), QStringLiteral("NOME;NOME_MAE"));
        QCOMPARE(DADOS->TABELA.IndexFieldNames(), QStringLiteral("NOME;NOME_MAE"));
        // The second column decides only between equal names: of the two PEDRO, code 3 (ALICE) now
        // comes before code 1 (ZILDA).
        QCOMPARE(Coluna("CODIGO"), QStringList({"4", "2", "3", "1"}));
        QCOMPARE(f.OrdCampos->currentIndex(), -1);

        // A memo column is refused with a message, and the ordering already built stays as it was.
        escolher(f.OrdCampos, QStringLiteral("OBS"));
        QCOMPARE(responder.texts(),
                 QStringList{QString::fromUtf8("Campo do Tipo Memorando Não Pode Ser Usado para Ordenação")});
        QCOMPARE(f.Edit1->text(), QStringLiteral("NOME;NOME_MAE"));
        QCOMPARE(f.OrdCampos->currentIndex(), -1);

        // This button empties the ordering, and the rows go back to the order they were read in.
        QTest::mouseClick(f.btOrdenar, Qt::LeftButton);
        QCOMPARE(f.Edit1->text(), QString());
        QCOMPARE(Coluna("CODIGO"), QStringList({"1", "2", "3", "4"}));

        // NOME is part of the text "NOME_MAE": it cannot follow it.
        escolher(f.OrdCampos, QStringLiteral("NOME_MAE"));
        escolher(f.OrdCampos, QStringLiteral("NOME"));
        QCOMPARE(f.Edit1->text(), QStringLiteral("NOME_MAE"));
        QCOMPARE(Coluna("CODIGO"), QStringList({"3", "4", "2", "1"}));
        // Still one message, the one for OBS: leaving NOME out is done without telling the user.
        QCOMPARE(responder.texts().size(), 1);
    }

    void deleteStatementAndDescription_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("restantes");
        // In both cases the second of three rows is the one deleted, so removing the first or the
        // last by mistake would show.
        QTest::newRow("one column") << "CREATE TABLE T1 (C VARCHAR(10))" << QStringList{"('A')", "('B')", "('C')"}
                                    << "delete from T1 where C = :OLD_C" << "C = B" << "SELECT C FROM T1";
        // Each column enters the delete's condition, as the table has no key to go by, and the
        // description has one column to a line, parted by \r.
        QTest::newRow("two columns") << "CREATE TABLE T1 (CODIGO INTEGER, NOME VARCHAR(10))"
                                     << QStringList{"(1, 'ANA')", "(7, 'MARIA')", "(9, 'RUI')"}
                                     << "delete from T1 where CODIGO = :OLD_CODIGO and NOME = :OLD_NOME"
                                     << "CODIGO = 7\rNOME = MARIA" << "SELECT NOME FROM T1";
    }

    void deleteStatementAndDescription()
    {
        QFETCH(QString, tabela);
        QFETCH(QStringList, linhas);
        QFETCH(QString, sql);
        QFETCH(QString, descricao);
        QFETCH(QString, restantes);
        programa_.db().exec(tabela);
        for (const QString& valores : linhas)
            programa_.db().exec(QStringLiteral("INSERT INTO T1 VALUES ") + valores);
        // Read before the deletion; the expected result is this list without its middle entry.
        const QStringList antes = programa_.consultar(restantes);
        sys::ScriptedResponder responder;
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("T1"));
        // Record numbers start at 1, so this is the second row: B in one case, 7 and MARIA in the
        // other.
        DADOS->TABELA.SetRecNo(2);

        f.Deletar->trigger();

        QCOMPARE(DADOS->IBU.DeleteSql(), sql);
        QCOMPARE(Navegador().DescricaoRegistro, descricao);
        QCOMPARE(f.Campo->currentIndex(), 0);

        // The installed statement deletes that record on the server, and only it.
        QTest::mouseClick(f.DBNavigator1->button(dbctrls::nbDelete), Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{"Delete record?"});
        QCOMPARE(programa_.consultar(restantes), (QStringList{antes[0], antes[2]}));
    }

    void automaticNumberAndTodaysDateOnInsert_data()
    {
        QTest::addColumn<QStringList>("guardados");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("empty table") << QStringList{} << "1";
        QTest::newRow("after 1") << QStringList{"1"} << "2";
        QTest::newRow("after 1 and 2") << QStringList{"1", "2"} << "3";
        // The highest number plus one, whatever the order of the rows: 1, 7 and 2 give 8, where
        // the last row would give 3 and the count of rows 4.
        QTest::newRow("after 1, 2 and 7") << QStringList{"1", "7", "2"} << "8";
    }

    void automaticNumberAndTodaysDateOnInsert()
    {
        QFETCH(QStringList, guardados);
        QFETCH(QString, esperado);
        programa_.db().exec(QStringLiteral("CREATE TABLE T1 (CODIGO INTEGER, NOME VARCHAR(10), DIA DATE)"));
        for (const QString& codigo : guardados)
            programa_.db().exec(QStringLiteral("INSERT INTO T1 (CODIGO) VALUES (%1)").arg(codigo));
        programa_.configurar(QStringLiteral("T1"), {QString::fromUtf8("FCODIGO=AUTO NUMERÁVEL"), "FDIA=DATA DO DIA"});
        sys::ScriptedResponder responder;
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("T1"));

        // Inserting is enough to fill both columns; nothing has been posted yet when they are
        // read.
        DADOS->TABELA.Insert();

        QCOMPARE(DADOS->TABELA.FieldByName("CODIGO").AsString(), esperado);
        QCOMPARE(DADOS->TABELA.FieldByName("DIA").AsDate(), QDate::currentDate());
        QCOMPARE(responder.texts(), QStringList());

        // Editing a stored record sets neither.
        DADOS->TABELA.Cancel();
        // With an empty table there is no stored record to edit, so the second half does not
        // apply.
        if (guardados.isEmpty())
            return;
        DADOS->TABELA.First();
        DADOS->TABELA.Edit();
        QCOMPARE(DADOS->TABELA.FieldByName("CODIGO").AsString(), guardados.front());
        QVERIFY(DADOS->TABELA.FieldByName("DIA").IsNull());
    }

    void automaticNumberThatCannotBeReadLeavesTheRecordEditable_data()
    {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("text column") << "NOME"
                                     << QString::fromUtf8("O campo NOME não é um campo inteiro e não pode ser "
                                                          "numerado automaticamente");
        QTest::newRow("money column") << "SALDO"
                                      << QString::fromUtf8("O campo SALDO não é um campo inteiro e não pode ser "
                                                           "numerado automaticamente");
        // Here the message comes from the server, while for the two columns above it is the
        // program's own check of the column type.
        QTest::newRow("no such column") << "SUMIU" << "Column unknown";
    }

    void automaticNumberThatCannotBeReadLeavesTheRecordEditable()
    {
        QFETCH(QString, coluna);
        QFETCH(QString, mensagem);
        programa_.db().exec(QStringLiteral("CREATE TABLE T1 (NOME VARCHAR(10), SALDO DECIMAL(18,2), DIA DATE)"));
        programa_.db().exec(QStringLiteral("INSERT INTO T1 VALUES ('5', 12, NULL)"));
        programa_.configurar(QStringLiteral("T1"), {"FDIA=DATA DO DIA"});
        sys::ScriptedResponder responder;
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("T1"));
        // Set by hand after the table is opened, because opening resets these fields from the
        // configuration.
        Navegador().TemAutoNumero = true;
        Navegador().CampoAutoNumero = coluna;

        DADOS->TABELA.Insert();

        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.texts().front().contains(mensagem), qPrintable(responder.texts().front()));
        // The failure to number is reported but does not end the insertion. Today's date is still
        // filled in, and the user can complete and post the record.
        QCOMPARE(DADOS->TABELA.State(), dataset::DataSetState::Insert);
        QCOMPARE(DADOS->TABELA.FieldByName("DIA").AsDate(), QDate::currentDate());
        DADOS->TABELA.FieldByName("NOME").SetAsString(QStringLiteral("NOVO"));
        DADOS->TABELA.Post();
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT COUNT(*) FROM T1 WHERE NOME = 'NOVO'")), QStringList{"1"});
        // The query that looks for the highest number must be closed even after it fails, since
        // DADOS->Query is shared with other work.
        QVERIFY(!DADOS->Query.active());
    }

    void columnWidthRule_data()
    {
        QTest::addColumn<bool>("comRegistros");
        QTest::newRow("eight letters, then two") << true;
        QTest::newRow("a table without records") << false;
    }

    void columnWidthRule()
    {
        QFETCH(bool, comRegistros);
        programa_.db().exec(QStringLiteral("CREATE TABLE T1 (A VARCHAR(20), B VARCHAR(20))"));
        if (comRegistros)
            programa_.db().exec(QStringLiteral(
                "EXECUTE BLOCK AS BEGIN INSERT INTO T1 VALUES ('ABC', 'A'); INSERT INTO T1 VALUES ('ABCDEFGH', 'AB'); "
                "INSERT INTO T1 VALUES ('AB', NULL); END"));
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("T1"));
        // The expected width is that of the longest value in A, in the grid's own font, plus 8
        // pixels.
        const int larguraA = f.DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("ABCDEFGH")) + 8;
        if (comRegistros)
            QCOMPARE(f.DBGrid1->columnWidth(0), larguraA);
        // A width the rule would not produce by itself, so a column that still has 77 afterwards
        // was left alone.
        f.DBGrid1->setColumnWidth(0, 77);
        f.DBGrid1->setColumnWidth(1, 77);
        // Starts from the last record, so that ending on record 1 shows the cursor being moved by
        // the call.
        DADOS->TABELA.Last();

        f.AjustaColunas(f.DBGrid1);

        QCOMPARE(f.DBGrid1->columnWidth(0), comRegistros ? larguraA : 77);
        // The maximum is carried from column to column and not started again: A reaches eight
        // letters, and the two of B do not exceed that.
        QCOMPARE(f.DBGrid1->columnWidth(1), 77);  // nothing in B beats the running maximum
        // An empty table has no current record, which gives 0.
        QCOMPARE(DADOS->TABELA.RecNo(), comRegistros ? 1 : 0);
        QVERIFY(!DADOS->TABELA.ControlsDisabled());
    }

    void keysOfTheWindow()
    {
        sys::ScriptedResponder responder;
        TfrmForm& f = programa_.abrir();
        // The focus is in a value field on purpose: the window's keys must work from there too,
        // not only from the grid.
        f.Filtro1->setFocus();
        testsupport::pressKey(Qt::Key_Insert);  // the entry screen needs a table first
        QCOMPARE(responder.texts(), QStringList{"Selecione uma Tabela Primeiro"});
        testsupport::pressKey(Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }

    void sizeFollowsAMaximisedMainWindow_data()
    {
        QTest::addColumn<bool>("maximizada");
        QTest::newRow("maximised") << true;
        QTest::newRow("normal") << false;
    }

    void sizeFollowsAMaximisedMainWindow()
    {
        QFETCH(bool, maximizada);
        // The browser is built directly here, not through programa_.abrir(), so the data module
        // has to be created first.
        CriarDADOS();
        QWidget principal;
        principal.resize(300, 200);
        maximizada ? principal.showMaximized() : principal.show();
        TfrmForm browser(&principal);
        browser.show();
        const QSize area = principal.screen()->availableGeometry().size();
        if (maximizada) {
            // An available area of 1920 by 1040, for example, gives a browser of 1910 by 945.
            QCOMPARE(browser.size(), QSize(area.width() - 10, area.height() - 95));
            return;
        }
        // The classic size, wider only where this desktop's fonts need it: no control cut.
        QCOMPARE(browser.height(), 534);
        QVERIFY(browser.width() >= 817);
        // right() is the last pixel inside the control, x + width - 1, so being below the window's
        // width means the control fits whole.
        for (const QWidget* controle : browser.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(controle->geometry().right() < browser.width(), qPrintable(controle->objectName()));
    }

    void mainWindowOpensTheBrowser_data()
    {
        QTest::addColumn<bool>("conectado");
        QTest::newRow("connected") << true;
        QTest::newRow("not connected") << false;
    }

    void mainWindowOpensTheBrowser()
    {
        QFETCH(bool, conectado);
        programa_.db().exec(Clientes);
        // A path with no database behind it makes the connection fail. It is set before the main
        // window and the data module are created.
        if (!conectado)
            Estado().CaminhoBanco = QStringLiteral("/nao/existe/Base.fdb");
        sys::ScriptedResponder responder;
        TForm1 principal(QDir(Estado().CaminhoApp).path());
        CriarDADOS();

        QList<QAction*> acoes = principal.ToolBar1->actions();
        // The first action is a separator, so the browser's button is the second one.
        QVERIFY(acoes.size() > 2 && acoes[0]->isSeparator());
        QCOMPARE(principal.ToolBar1->widgetForAction(acoes[1])->objectName(), QStringLiteral("btFormulario"));
        auto* botao = qobject_cast<QToolButton*>(principal.ToolBar1->widgetForAction(acoes[1]));
        QCOMPARE(botao->defaultAction()->text(), QString::fromUtf8("&Formulário"));
        const QList<QAction*> arquivo = principal.menuBar()->actions().front()->menu()->actions();
        QCOMPARE(arquivo.front()->objectName(), QStringLiteral("Formulario1"));
        QCOMPARE(arquivo.front()->text(), QStringLiteral("&Formulario"));
        QCOMPARE(arquivo.back()->objectName(), QStringLiteral("Sair1"));

        QStringList janelas;
        QStringList tabelas;
        // Handles whichever modal window opens and notes its name, so the order of the windows can
        // be checked after the click. The handler must be in place before the click, and it must
        // close the window for the click to return.
        testsupport::whenModal([&](QWidget* janela) {
            janelas << janela->objectName();
            if (auto* browser = qobject_cast<TfrmForm*>(janela)) {
                for (int i = 0; i < browser->Tabela->count(); ++i)
                    tabelas << browser->Tabela->itemText(i);
                browser->Filtro1->setFocus();
                QTest::keyClick(browser->Filtro1, Qt::Key_Escape);  // closes even from a value field
            } else {
                janela->close();
            }
        });
        botao->click();

        if (conectado) {
            QCOMPARE(janelas, QStringList{"frmForm"});
            QCOMPARE(tabelas, QStringList{"CLIENTES"});
            QCOMPARE(responder.texts(), QStringList());
        } else {
            // Without a connection the user is told to create a table first and gets the table
            // designer. Closing it leads back to the main window.
            QCOMPARE(responder.texts(), QStringList{"Crie Primeiro uma Tabela"});
            QCOMPARE(janelas, QStringList{"frmTabelas"});  // and no browser after the designer
        }
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// The .moc file is included because the Q_OBJECT class is declared in this source file and not in
// a header; without it the test would not link.
QTEST_MAIN(TestFormulario)
#include "tst_formulario.moc"
