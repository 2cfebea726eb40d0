/*
 * Drives the entry screen TFormCad through simulated keys and clicks and checks what it shows,
 * what its dialogs say and what reaches the database. Each test starts from a fresh database,
 * creates its table, picks it in the main form through abrirTabela and then hands its steps to
 * noCadastro, which opens the screen, runs them and closes it. Steps mostly gather results into
 * locals that are compared after the screen has closed, together with a query of the stored rows.
 * Tables and configuration must be in place before abrirTabela. The layout test alone needs no
 * window, since it calls CalcularLayoutCadastro directly.
 */
#include "dataset/Field.h"
#include "dbctrls/DBEdit.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DBMemo.h"
#include "dbctrls/DBNavigator.h"
#include "editing/Tela_Cadastro.h"
#include "sys/Dialogs.h"
#include "testsupport/NavegadorTeste.h"
#include "testsupport/Widgets.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <QtTest>

using navegadorteste::escolher;

namespace {

using Colunas = std::vector<std::pair<QString, bool>>;

// Keys go where the user's keys go: to the control with the focus.


QString NomeComFoco()
{
    // With no control focused the name is empty, so a lost focus shows up as a mismatch in the
    // comparison and not as a null dereference.
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

int TopoNaJanela(const QWidget* controle)
{
    // Measured from the window and not from the parent, so the result can be compared with the
    // computed row tops however deeply the control is nested.
    return controle->mapTo(controle->window(), QPoint(0, 0)).y();
}

// True for a new record as well as for a changed one; the tests use its negation to tell that a
// record was stored or cancelled.
bool Editando()
{
    const dataset::DataSetState estado = DADOS->TABELA.State();
    return estado == dataset::DataSetState::Edit || estado == dataset::DataSetState::Insert;
}

} // namespace

// QtTest carries column values in QVariant, so addColumn and QFETCH need the type registered. The
// macro has to stand outside the unnamed namespace, and the alias keeps the comma of std::pair out
// of its argument.
Q_DECLARE_METATYPE(Colunas)

// The entry screen: its rows built from the table's columns, its keys, and the records
// it stores through the save cycle.
class TestTelaCadastro : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    // Declared after db_, so it is destroyed first, while the database it was prepared with still
    // exists.
    navegadorteste::Programa programa_;

    TfrmForm& form() { return programa_.form(); }

    // Starts the main form and picks the table as a user would. The table must already exist, and
    // so must any configuration the test relies on: callers run their CREATE TABLE and configurar
    // first.
    TfrmForm& abrirTabela(const QString& tabela)
    {
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, tabela);
        return f;
    }

    // Opens the entry screen as the user does and runs `passos` inside it; whatever the
    // steps leave, the screen is closed afterwards.
    void noCadastro(const std::function<void(TFormCad&)>& passos,
                    const std::function<void()>& abrir = {})
    {
        // Set inside the callback and checked after the opening action returns, so an action that
        // opens nothing, or opens some other window, fails the test.
        bool aberta = false;
        // The callback is registered before the screen is opened because the opening action
        // returns only when the modal window has closed; steps placed after it would run too late.
        testsupport::whenModal([&](QWidget* janela) {
            auto* cadastro = qobject_cast<TFormCad*>(janela);
            aberta = cadastro != nullptr;
            // Keys are sent to the focused control, so the steps wait for the window to be active.
            // If it never is, they are skipped and the caller's locals keep their starting values,
            // which its later comparisons then reject.
            if (cadastro && QTest::qWaitForWindowActive(cadastro))
                passos(*cadastro);
            // Steps may stop halfway, since a failing QCOMPARE returns from the lambda only. The
            // pending record is dropped first because the screen does not let the user leave
            // during an insert or edit, and an open modal window would block the test.
            if (Editando())
                DADOS->TABELA.Cancel();
            janela->close();
        });
        if (abrir)
            abrir();
        else
            QTest::mouseClick(form().btCad, Qt::LeftButton);
        // A failure here leaves only this helper; the calling test carries on, already marked as
        // failed. The second check makes sure that the global pointer to the screen is cleared
        // once it has closed.
        QVERIFY(aberta);
        QVERIFY(!FormCad);
    }

private slots:
    // The database comes first because the program is prepared with it. QtTest runs this before
    // every test function and every data row, so no row sees records stored by another.
    void init() { TABLARO_FRESH_DATABASE(db_); programa_.preparar(db_); }
    void cleanup() { programa_.encerrar(); }

    // The flag marks a memo column. Rows start at 55; a plain row takes 30 and a memo row 160, so
    // text, memo, integer gives 55, 55 + 30 = 85 and 85 + 160 = 245. The expected height ends 60
    // below the top of the last row when there is one plain column (55 + 60 = 115), and 2 more
    // once a memo is present: 245 + 62 = 307.
    void layout_data()
    {
        QTest::addColumn<Colunas>("colunas");
        QTest::addColumn<QList<int>>("topos");
        QTest::addColumn<int>("altura");
        QTest::newRow("text, memo, integer") << Colunas{{"A", false}, {"B", true}, {"C", false}} << QList<int>{55, 85, 245}
                                             << 307;
        QTest::newRow("one text column") << Colunas{{"A", false}} << QList<int>{55} << 115;
        QTest::newRow("only a memo") << Colunas{{"B", true}} << QList<int>{55} << 247;
        QTest::newRow("memo first") << Colunas{{"B", true}, {"A", false}} << QList<int>{55, 215} << 277;
        QTest::newRow("memo last") << Colunas{{"A", false}, {"C", false}, {"B", true}} << QList<int>{55, 85, 115}
                                   << 307;
    }

    // Checks the calculation alone, without a window or a table. The first column must be reported
    // as PrimeiroCampo whether or not it is a memo, and the height is compared as the sum of base
    // and extra, so a different split between the two would still pass.
    void layout()
    {
        QFETCH(Colunas, colunas);
        QFETCH(QList<int>, topos);
        QFETCH(int, altura);
        const LayoutCadastro layout = CalcularLayoutCadastro(colunas);
        QCOMPARE(layout.PrimeiroCampo, colunas.front().first);
        QList<int> obtidos;
        for (const LinhaCadastro& linha : layout.linhas)
            obtidos << linha.topo;
        QCOMPARE(obtidos, topos);
        QCOMPARE(layout.alturaBase + layout.alturaExtra, altura);
    }

    // Checks the same three columns as the first layout row, this time on the real screen, so the
    // computed tops and height must survive the frame, the nesting of controls and the window
    // system.
    void rowsOfTheScreen()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE CAD (A VARCHAR(20), B BLOB SUB_TYPE TEXT, C INTEGER)"));
        abrirTabela(QStringLiteral("CAD"));
        // Selects a field beforehand so that the -1 expected at the end proves the selection was
        // cleared and was not simply empty from the start.
        form().Campo->setCurrentIndex(1);
        QStringList vistos;
        noCadastro([&](TFormCad& cadastro) {
            QCOMPARE(cadastro.windowTitle(), QStringLiteral("Cadastro"));
            QCOMPARE(cadastro.StatusBar1->text(),
                     QStringLiteral("Novo = Insert / Gravar = F2 / Cancelar = F3 / Excluir = F4 / Sair = Esc"));
            QCOMPARE(cadastro.width(), 425);
            QCOMPARE(cadastro.frameGeometry().height(), 307);  // the computed height is the outer one
            QCOMPARE(cadastro.PrimeiroCampo, QStringLiteral("A"));
            QCOMPARE(cadastro.Nave->dataSource(), &form().DS);
            // Controls are found by object name: the label bears the column's name, a plain editor
            // adds "db" in front and a memo adds "M". The memo is 150 high, so it ends at 85 + 150
            // = 235, and the next row begins 10 lower at 245.
            const struct {
                const char* legenda;
                const char* editor;
                int topo;
            } linhas[] = {{"A", "dbA", 55}, {"B", "MB", 85}, {"C", "dbC", 245}};
            for (const auto& linha : linhas) {
                auto* legenda = testsupport::control<QLabel>(&cadastro, QLatin1String(linha.legenda));
                QWidget* editor = testsupport::control<QWidget>(&cadastro, QLatin1String(linha.editor));
                QCOMPARE(legenda->text(), QLatin1String(linha.legenda) + QLatin1Char(':'));
                QCOMPARE(legenda->mapTo(&cadastro, QPoint()).x(), 10);
                QCOMPARE(editor->mapTo(&cadastro, QPoint()).x(), 110);
                QCOMPARE(TopoNaJanela(legenda), linha.topo);
                QCOMPARE(TopoNaJanela(editor), linha.topo);
                QCOMPARE(editor->width(), 300);
                QVERIFY(editor->isVisible());
                vistos << QLatin1String(linha.editor);
            }
            QVERIFY(qobject_cast<dbctrls::DBMemo*>(testsupport::control<QWidget>(&cadastro, "MB")));
            QCOMPARE(testsupport::control<QWidget>(&cadastro, "MB")->height(), 150);
            QVERIFY(qobject_cast<dbctrls::DBEdit*>(testsupport::control<QWidget>(&cadastro, "dbC")));
        });
        // All three rows must have been reached; a lambda that was skipped or left early would
        // give fewer.
        QCOMPARE(vistos.size(), 3);
        QCOMPARE(form().Campo->currentIndex(), -1);
    }

    // Thirty plain rows need more height than the screen offers, so the window must stop at the
    // available height and scroll its rows. The focus is then sent to the last editor, which
    // starts out of view.
    void aTallScreenFitsTheScreenAndScrollsToTheEditor()
    {
        QStringList colunas;
        for (int i = 1; i <= 30; ++i)
            colunas << QStringLiteral("C%1 INTEGER").arg(i);
        programa_.db().exec(QStringLiteral("CREATE TABLE LARGA (") + colunas.join(QStringLiteral(", ")) + QLatin1Char(')'));
        abrirTabela(QStringLiteral("LARGA"));
        int altura = 0;
        int alturaDaTela = 0;
        bool naTela = false;
        bool ultimoVisivel = false;
        noCadastro([&](TFormCad& cadastro) {
            altura = cadastro.frameGeometry().height();
            alturaDaTela = cadastro.screen()->availableGeometry().height();
            // The frame is tested and not just the client area, so the title bar and borders must
            // also lie inside the available area.
            naTela = cadastro.screen()->availableGeometry().contains(cadastro.frameGeometry());
            testsupport::pressKey(Qt::Key_Insert);
            testsupport::pressKey(Qt::Key_Up);  // from the first editor to the last
            QWidget* ultimo = testsupport::control<QWidget>(&cadastro, "dbC30");
            // Maps the editor's bottom right corner into the window; if the rows had not scrolled
            // to follow the focus, that corner would fall below the window's rectangle.
            ultimoVisivel = QApplication::focusWidget() == ultimo
                         && cadastro.rect().contains(ultimo->mapTo(&cadastro, ultimo->rect().bottomRight()));
        });
        // Guards the premise of the test: the last of 30 rows begins at 55 + 29 * 30 = 925 and the
        // window needs 60 more, 985 in all. On a display with that much height free there would be
        // nothing to scroll, so the test fails here instead of passing without proving anything.
        QVERIFY(55 + 29 * 30 + 60 > alturaDaTela);  // what the rows would need
        QCOMPARE(altura, alturaDaTela);  // frame included
        QVERIFY(naTela);
        QVERIFY(ultimoVisivel);
    }

    void opensFromTheButtonTheInsertKeyAndADoubleClick_data()
    {
        QTest::addColumn<int>("como");
        QTest::newRow("button") << 0;
        QTest::newRow("Insert key") << 1;
        QTest::newRow("double click") << 2;
    }

    void opensFromTheButtonTheInsertKeyAndADoubleClick()
    {
        QFETCH(int, como);
        programa_.db().exec(QStringLiteral("CREATE TABLE CAD (A VARCHAR(20))"));
        programa_.db().exec(QStringLiteral("INSERT INTO CAD VALUES ('X')"));
        abrirTabela(QStringLiteral("CAD"));
        // The steps are empty on purpose: noCadastro itself verifies that the screen opened and
        // closed, and the second argument replaces its default click on btCad.
        noCadastro([](TFormCad&) {}, [&] {
            if (como == 0) {
                QTest::mouseClick(form().btCad, Qt::LeftButton);
            } else if (como == 1) {
                testsupport::pressKey(Qt::Key_Insert);
            } else {
                // Through the window, as the system delivers a double click: press, release, press.
                dbctrls::DBGrid* grade = form().DBGrid1;
                // Needs the record inserted above, because the rectangle of a cell that does not
                // exist is empty and its centre would point at no row.
                const QPoint celula = grade->visualRect(grade->model()->index(0, 0)).center();
                // The event goes to the native window and not to the grid, so the position must be
                // in form coordinates; hence the mapping from the viewport, in which visualRect is
                // expressed.
                QTest::mouseDClick(form().windowHandle(), Qt::LeftButton, {},
                                   grade->viewport()->mapTo(&form(), celula));
            }
        });
    }

    // Enter, Up and Down move between single-line editors and wrap at both ends, while Enter
    // inside the memo adds a line and Tab leaves it. The recorded names follow the keys: Insert
    // gives dbA, Enter MB, the keys inside the memo still MB, Tab dbC, Enter wraps to dbA, Up
    // wraps to dbC, Down wraps to dbA, and two more Ups pass dbC and end in MB.
    void keysMoveBetweenEditors()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE CAD (A VARCHAR(20), B BLOB SUB_TYPE TEXT, C INTEGER)"));
        abrirTabela(QStringLiteral("CAD"));
        QStringList focos;
        QString memo;
        noCadastro([&](TFormCad& cadastro) {
            testsupport::pressKey(Qt::Key_Insert);
            focos << NomeComFoco();
            testsupport::pressKey(Qt::Key_Return);
            focos << NomeComFoco();
            testsupport::pressKey(Qt::Key_Return);  // a new line in the memo
            testsupport::pressKey(Qt::Key_Down);
            testsupport::pressKey(Qt::Key_Up);
            focos << NomeComFoco();
            memo = testsupport::control<QPlainTextEdit>(&cadastro, "MB")->toPlainText();
            testsupport::pressKey(Qt::Key_Tab);
            focos << NomeComFoco();
            testsupport::pressKey(Qt::Key_Return);  // from the last editor to the first
            focos << NomeComFoco();
            testsupport::pressKey(Qt::Key_Up);
            focos << NomeComFoco();
            testsupport::pressKey(Qt::Key_Down);
            focos << NomeComFoco();
            testsupport::pressKey(Qt::Key_Up);
            testsupport::pressKey(Qt::Key_Up);
            focos << NomeComFoco();
        });
        QCOMPARE(focos, QStringList({"dbA", "MB", "MB", "dbC", "dbA", "dbC", "dbA", "MB"}));
        QCOMPARE(memo, QStringLiteral("\n"));
    }

    // Covers accented letters as well as plain ones, in both kinds of editor. The texts are read
    // while the record is still being inserted; noCadastro then cancels it, so nothing is stored.
    void typedLettersBecomeUpperCase()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE CAD (A VARCHAR(20), B BLOB SUB_TYPE TEXT)"));
        abrirTabela(QStringLiteral("CAD"));
        QString edit;
        QString memo;
        noCadastro([&](TFormCad& cadastro) {
            testsupport::pressKey(Qt::Key_Insert);
            testsupport::typeIntoFocus(QString::fromUtf8("çãoa"));
            edit = testsupport::control<QLineEdit>(&cadastro, "dbA")->text();
            testsupport::pressKey(Qt::Key_Return);
            testsupport::typeIntoFocus(QString::fromUtf8("é"));
            memo = testsupport::control<QPlainTextEdit>(&cadastro, "MB")->toPlainText();
        });
        QCOMPARE(edit, QString::fromUtf8("ÇÃOA"));
        QCOMPARE(memo, QString::fromUtf8("É"));
    }

    void firstColumnMemoTakesTheFocusOnInsert()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE CAD (OBS BLOB SUB_TYPE TEXT, NOME VARCHAR(10))"));
        abrirTabela(QStringLiteral("CAD"));
        QString foco;
        noCadastro([&](TFormCad& cadastro) {
            // Moves the focus off the first column so that Insert has to bring it back; otherwise
            // the memo might have had it already.
            testsupport::control<QWidget>(&cadastro, "dbNOME")->setFocus();
            testsupport::pressKey(Qt::Key_Insert);
            foco = NomeComFoco();
        });
        QCOMPARE(foco, QStringLiteral("MOBS"));
    }

    // Follows one record through the whole cycle: automatic number, typing with Enter between the
    // editors, F2 to store and Esc to leave. CODIGO is 2 because the table already holds 1, and it
    // is read before F2, so the number must appear as soon as the insert begins.
    void f2StoresTheTypedRecord()
    {
        programa_.db().exec(QStringLiteral(
            "CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL, NOME VARCHAR(30), NASC DATE, OBS BLOB SUB_TYPE TEXT)"));
        programa_.db().exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, NOME) VALUES (1, 'ANA')"));
        programa_.configurar(QStringLiteral("CLIENTES"), {QString::fromUtf8("FCODIGO=AUTO NUMERÁVEL")});
        // Takes the place of the message dialogs and records their texts. An empty list at the end
        // therefore proves that neither F2 nor Esc raised a message.
        sys::ScriptedResponder responder;
        abrirTabela(QStringLiteral("CLIENTES"));
        QString numero;
        QString foco;
        bool gravado = false;
        noCadastro([&](TFormCad& cadastro) {
            testsupport::pressKey(Qt::Key_Insert);
            foco = NomeComFoco();
            numero = testsupport::control<QLineEdit>(&cadastro, "dbCODIGO")->text();
            testsupport::pressKey(Qt::Key_Return);
            testsupport::typeIntoFocus(QString::fromUtf8("joão ç"));
            testsupport::pressKey(Qt::Key_Return);
            // Only digits are typed, day first: 05, 03 and 2024 must be stored as 2024-03-05.
            testsupport::typeIntoFocus(QStringLiteral("05032024"));
            testsupport::pressKey(Qt::Key_Return);
            testsupport::typeIntoFocus(QStringLiteral("obs"));
            testsupport::pressKey(Qt::Key_F2);
            gravado = !Editando();
            testsupport::pressKey(Qt::Key_F2);  // only browsing: nothing to store
            testsupport::pressKey(Qt::Key_Escape);
        });
        QCOMPARE(foco, QStringLiteral("dbCODIGO"));
        QCOMPARE(numero, QStringLiteral("2"));
        QVERIFY(gravado);
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT CODIGO, NOME, NASC, OBS FROM CLIENTES ORDER BY CODIGO")),
                 QStringList({"1|ANA|<null>|<null>", QString::fromUtf8("2|JOÃO Ç|2024-03-05|OBS")}));
        // The open dataset must count the new record too, not only the query made directly on the
        // database.
        QCOMPARE(DADOS->TABELA.RecordCount(), 2);
    }

    // Values filled in by the configuration, here the number and today's date, do not count as
    // typed. Untouched, the first record is cancelled and the second takes number 1 again; with
    // "ana" typed, the second Insert stores the first record as 1|ANA and the new one becomes 2.
    void aSecondInsertCancelsARecordNobodyTypedInto_data()
    {
        QTest::addColumn<QString>("digitado");  // into the first record, before the second Insert
        QTest::addColumn<QStringList>("guardados");
        QTest::newRow("nothing typed") << "" << QStringList{"1||today"};
        QTest::newRow("a name typed") << "ana" << QStringList({"1|ANA|today", "2||today"});
    }

    void aSecondInsertCancelsARecordNobodyTypedInto()
    {
        QFETCH(QString, digitado);
        QFETCH(QStringList, guardados);
        programa_.db().exec(QStringLiteral("CREATE TABLE CAD (CODIGO INTEGER, NOME VARCHAR(10), DIA DATE)"));
        programa_.configurar(QStringLiteral("CAD"), {QString::fromUtf8("FCODIGO=AUTO NUMERÁVEL"), "FDIA=DATA DO DIA"});
        sys::ScriptedResponder responder;
        abrirTabela(QStringLiteral("CAD"));
        noCadastro([&](TFormCad&) {
            testsupport::pressKey(Qt::Key_Insert);
            // Insert leaves the focus on CODIGO, so one Enter is needed to reach NOME before
            // typing.
            if (!digitado.isEmpty()) {
                testsupport::pressKey(Qt::Key_Return);
                testsupport::typeIntoFocus(digitado);
            }
            testsupport::pressKey(Qt::Key_Insert);
            testsupport::pressKey(Qt::Key_F2);
            testsupport::pressKey(Qt::Key_Escape);
        });
        QCOMPARE(responder.texts(), QStringList());
        const QString hoje = QDate::currentDate().toString(Qt::ISODate);
        // The expected rows are written with placeholders: "today" becomes the current ISO date
        // and an empty middle value becomes the null marker of consultar, so "1||today" turns into
        // "1|<null>|" followed by the date.
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT CODIGO, NOME, DIA FROM CAD ORDER BY CODIGO")),
                 guardados.replaceInStrings(QStringLiteral("today"), hoje).replaceInStrings(QStringLiteral("||"),
                                                                                           QStringLiteral("|<null>|")));
    }

    // However the date's editor gets the focus, what is typed fills its mask.
    void aDateTypedIntoItsMaskIsStored_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("first editor on Insert") << "insert";
        QTest::newRow("Up arrow") << "up";
        QTest::newRow("Enter from the last editor") << "enter";
        QTest::newRow("Shift+Tab") << "backtab";
        QTest::newRow("mouse click") << "mouse";
    }

    void aDateTypedIntoItsMaskIsStored()
    {
        QFETCH(QString, como);
        programa_.db().exec(QStringLiteral("CREATE TABLE T (NASC DATE, NOME VARCHAR(10))"));
        // The settings belong to a table the test does not use: having a configuration is enough
        // for the mask, without an entry for T.
        programa_.configurar(QStringLiteral("OUTRA"), {"X=1"});  // with Config.dat, dates get their mask
        sys::ScriptedResponder responder;
        abrirTabela(QStringLiteral("T"));
        noCadastro([&](TFormCad& cadastro) {
            auto* data = testsupport::control<QLineEdit>(&cadastro, "dbNASC");
            testsupport::pressKey(Qt::Key_Insert);
            // For every way but the first, the focus moves on to NOME and a name is typed, so the
            // date editor is entered a second time. With only two columns, Up and Enter both lead
            // from NOME back to it.
            if (como != QLatin1String("insert")) {
                testsupport::pressKey(Qt::Key_Return);
                testsupport::typeIntoFocus(QStringLiteral("ana"));
                if (como == QLatin1String("up"))
                    testsupport::pressKey(Qt::Key_Up);
                else if (como == QLatin1String("enter"))
                    testsupport::pressKey(Qt::Key_Return);
                else if (como == QLatin1String("backtab"))
                    testsupport::pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
                else
                    QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(data->width() - 5, data->height() / 2));
            }
            // If the focus went elsewhere, the digits would land in another field and the final
            // query would fail with a less telling message, so the lambda stops here.
            QCOMPARE(QApplication::focusWidget(), data);
            testsupport::typeIntoFocus(QStringLiteral("05032024"));
            testsupport::pressKey(Qt::Key_F2);
            testsupport::pressKey(Qt::Key_Escape);
        });
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT NASC FROM T")), QStringList{"2024-03-05"});
    }

    // The first Esc meets a record being inserted, so the screen stays and one message appears. F3
    // then cancels "X", and the second Esc closes the screen without adding a message.
    void escIsRefusedWhileInsertingAndClosingRefreshesTheBrowser()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE CAD (A VARCHAR(20))"));
        sys::ScriptedResponder responder;
        abrirTabela(QStringLiteral("CAD"));
        bool ficou = false;
        bool fechou = false;
        noCadastro([&](TFormCad& cadastro) {
            testsupport::pressKey(Qt::Key_Insert);
            testsupport::typeIntoFocus(QStringLiteral("X"));
            testsupport::pressKey(Qt::Key_Escape);
            ficou = cadastro.isVisible() && Editando();
            testsupport::pressKey(Qt::Key_F3);
            // Written straight to the database while the screen is open, so the dataset does not
            // know of it. The grid can show "DE OUTRO" afterwards only if closing the screen
            // fetched the records again.
            programa_.db().exec(QStringLiteral("INSERT INTO CAD VALUES ('DE OUTRO')"));
            testsupport::pressKey(Qt::Key_Escape);
            fechou = !cadastro.isVisible();
        });
        QVERIFY(ficou);
        QVERIFY(fechou);
        QCOMPARE(responder.texts(),
                 QStringList{QString::fromUtf8("Registro em Modo de Inserção ou Edição\rGrave ou Cancele Antes de Sair!")});
        QCOMPARE(navegadorteste::Coluna(QStringLiteral("A")), QStringList{"DE OUTRO"});
    }

    // Page keys walk the records only while browsing. PageDown goes from UM to DOIS; typing starts
    // an edit, so the next PageDown stays at record 2; after F3, PageDown and PageUp pass TRES and
    // return to DOIS. F4 asks, deletes DOIS and leaves the editor on TRES.
    void pageKeysAndF4()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE CAD (A VARCHAR(20))"));
        programa_.db().exec(QStringLiteral(
            "EXECUTE BLOCK AS BEGIN INSERT INTO CAD VALUES ('UM'); INSERT INTO CAD VALUES ('DOIS'); "
            "INSERT INTO CAD VALUES ('TRES'); END"));
        sys::ScriptedResponder responder;
        abrirTabela(QStringLiteral("CAD"));
        QStringList vistos;
        noCadastro([&](TFormCad& cadastro) {
            auto* editor = testsupport::control<QLineEdit>(&cadastro, "dbA");
            // No insert is started here, so the focus has to be placed by hand before the keys are
            // sent.
            editor->setFocus();
            testsupport::pressKey(Qt::Key_PageDown);
            vistos << editor->text();
            testsupport::typeIntoFocus(QStringLiteral("S"));
            testsupport::pressKey(Qt::Key_PageDown);  // while editing: stays
            vistos << QString::number(DADOS->TABELA.RecNo());
            testsupport::pressKey(Qt::Key_F3);
            testsupport::pressKey(Qt::Key_PageDown);
            testsupport::pressKey(Qt::Key_PageUp);
            vistos << editor->text();
            testsupport::pressKey(Qt::Key_F4);
            vistos << editor->text();
        });
        QCOMPARE(vistos, QStringList({"DOIS", "2", "DOIS", "TRES"}));
        QCOMPARE(responder.texts(), QStringList{"Delete record?"});
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT A FROM CAD")), QStringList({"UM", "TRES"}));
    }

    // Every row is refused for a different reason and then mended in a single editor; "dbCODIGO=5"
    // means select everything in dbCODIGO and type 5. The duplicate key collides with the record
    // (1, 'X') that the test stores first. Names are given in capitals because the editors turn
    // letters into capitals and the text shown is compared with these very strings.
    void refusedRecordKeepsWhatWasTypedAndIsStoredOnceMended_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("corrigir");  // the editor to mend and its new text
        QTest::addColumn<QString>("guardado");
        QTest::newRow("NOT NULL left empty")
            << "CREATE TABLE T (CODIGO INTEGER NOT NULL, NOME VARCHAR(10))" << "" << "ANA"
            << "validation error for column \"T\".\"CODIGO\"" << "dbCODIGO=5" << "5|ANA";
        QTest::newRow("duplicate key")
            << "CREATE TABLE T (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))" << "1" << "ANA"
            << "violation of PRIMARY or UNIQUE KEY" << "dbCODIGO=2" << "2|ANA";
        QTest::newRow("value too long") << "CREATE TABLE T (CODIGO INTEGER, NOME VARCHAR(3))" << "3" << "MARIA"
                                        << "string right truncation" << "dbNOME=ANA" << "3|ANA";
        QTest::newRow("character the database cannot hold")
            << "CREATE TABLE T (CODIGO INTEGER, NOME VARCHAR(10))" << "4" << QString::fromUtf8("R€ 5")
            << QString::fromUtf8("O caractere '€' não pode ser gravado no campo NOME (conjunto ISO8859_1)")
            << "dbNOME=ANA" << "4|ANA";
    }

    void refusedRecordKeepsWhatWasTypedAndIsStoredOnceMended()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, codigo);
        QFETCH(QString, nome);
        QFETCH(QString, motivo);
        QFETCH(QString, corrigir);
        QFETCH(QString, guardado);
        programa_.db().exec(tabela);
        programa_.db().exec(QStringLiteral("INSERT INTO T VALUES (1, 'X')"));
        sys::ScriptedResponder responder;
        abrirTabela(QStringLiteral("T"));
        QStringList mostrados;
        QStringList recusas;
        noCadastro([&](TFormCad& cadastro) {
            testsupport::pressKey(Qt::Key_Insert);
            // An empty code types nothing, which leaves the column null and provokes the NOT NULL
            // refusal.
            testsupport::typeIntoFocus(codigo);
            testsupport::pressKey(Qt::Key_Return);
            testsupport::typeIntoFocus(nome);
            testsupport::pressKey(Qt::Key_F2);
            // Copied before the responder is cleared, so messages from the first F2 and from the
            // second can be judged apart: exactly one refusal, then none.
            recusas = responder.texts();
            mostrados << testsupport::control<QLineEdit>(&cadastro, "dbCODIGO")->text()
                      << testsupport::control<QLineEdit>(&cadastro, "dbNOME")->text();
            responder.clear();
            const QStringList partes = corrigir.split(QLatin1Char('='));
            testsupport::control<QLineEdit>(&cadastro, partes[0])->setFocus();
            testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
            testsupport::typeIntoFocus(partes[1]);
            testsupport::pressKey(Qt::Key_F2);
            testsupport::pressKey(Qt::Key_Escape);
        });
        QCOMPARE(recusas.size(), 1);
        QVERIFY2(recusas.front().startsWith(QString::fromUtf8("Registro não Gravado. Erro: ")), qPrintable(recusas.front()));
        QVERIFY2(recusas.front().contains(motivo), qPrintable(recusas.front()));
        QCOMPARE(mostrados, QStringList({codigo, nome}));  // what was typed stays on the screen
        QCOMPARE(responder.texts(), QStringList());
        // Leaves out the record stored beforehand. One remaining row also proves that the mended
        // record was stored once, and that the refused attempt left nothing behind.
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT CODIGO, NOME FROM T WHERE NOME <> 'X'")),
                 QStringList{guardado});
    }

    // The same rule for an existing record: typing in NOME starts the edit without Insert, Up
    // moves to CODIGO, and emptying it makes F2 fail. Both editors must keep the new contents,
    // "BIA" and nothing, and not fall back to the stored 1 and ANA.
    void refusedUpdateKeepsWhatWasTypedAndIsStoredOnceMended()
    {
        programa_.db().exec(QStringLiteral("CREATE TABLE T (CODIGO INTEGER NOT NULL, NOME VARCHAR(10))"));
        programa_.db().exec(QStringLiteral("INSERT INTO T VALUES (1, 'ANA')"));
        sys::ScriptedResponder responder;
        abrirTabela(QStringLiteral("T"));
        QStringList recusas;
        QString mostrado;
        noCadastro([&](TFormCad& cadastro) {
            auto* codigo = testsupport::control<QLineEdit>(&cadastro, "dbCODIGO");
            auto* nome = testsupport::control<QLineEdit>(&cadastro, "dbNOME");
            nome->setFocus();
            testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
            testsupport::typeIntoFocus(QStringLiteral("BIA"));
            testsupport::pressKey(Qt::Key_Up);
            testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
            testsupport::pressKey(Qt::Key_Backspace);
            testsupport::pressKey(Qt::Key_F2);
            recusas = responder.texts();
            mostrado = nome->text() + QLatin1Char('|') + codigo->text();
            responder.clear();
            // Typed without setting the focus again, so the refusal must have left it on CODIGO.
            // The result 9|BIA as the only row shows that the record was updated, even though its
            // code changed, and not inserted anew.
            testsupport::typeIntoFocus(QStringLiteral("9"));
            testsupport::pressKey(Qt::Key_F2);
            testsupport::pressKey(Qt::Key_Escape);
        });
        QCOMPARE(recusas.size(), 1);
        QVERIFY2(recusas.front().contains(QStringLiteral("validation error for column \"T\".\"CODIGO\"")),
                 qPrintable(recusas.front()));
        QCOMPARE(mostrado, QStringLiteral("BIA|"));
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT CODIGO, NOME FROM T")), QStringList{"9|BIA"});
    }

    // These values fail on their way into the field. "0503" lacks the year, and typing "2024"
    // afterwards completes it to 2024-03-05, so the caret must stay where typing stopped.
    // 99999999999 exceeds the largest INTEGER, 2147483647; an empty complemento means that the
    // text is replaced by 7.
    void badValuesAreReportedAndTheRecordStaysBeingTyped_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("complemento");
        QTest::addColumn<QString>("guardado");
        QTest::newRow("date typed incompletely under its mask")
            << "dbNASC" << "0503" << "Valor incompleto para o campo NASC" << "2024" << "<null>|2024-03-05";
        QTest::newRow("number too large for its column")
            << "dbCODIGO" << "99999999999" << QString::fromUtf8("'99999999999' não é um valor válido para o campo CODIGO")
            << "" << "7|<null>";
    }

    void badValuesAreReportedAndTheRecordStaysBeingTyped()
    {
        QFETCH(QString, editor);
        QFETCH(QString, digitado);
        QFETCH(QString, mensagem);
        QFETCH(QString, complemento);
        QFETCH(QString, guardado);
        programa_.db().exec(QStringLiteral("CREATE TABLE T (CODIGO INTEGER, NASC DATE)"));
        programa_.configurar(QStringLiteral("OUTRA"), {"X=1"});  // with Config.dat, dates get their mask
        sys::ScriptedResponder responder;
        abrirTabela(QStringLiteral("T"));
        QStringList mensagens;
        bool digitando = false;
        QString texto;
        noCadastro([&](TFormCad& cadastro) {
            testsupport::pressKey(Qt::Key_Insert);
            auto* campo = testsupport::control<QLineEdit>(&cadastro, editor);
            // Walks with Enter from the first editor to the one under test, as a user would; the
            // second condition ends the loop once a check has failed.
            while (QApplication::focusWidget() != campo && !QTest::currentTestFailed())
                testsupport::pressKey(Qt::Key_Return);
            testsupport::typeIntoFocus(digitado);
            testsupport::pressKey(Qt::Key_F2);
            mensagens = responder.texts();
            // The dataset must still be inserting after the failed F2, or the correction typed
            // next would not belong to the same record.
            digitando = DADOS->TABELA.State() == dataset::DataSetState::Insert;
            texto = campo->text();
            if (complemento.isEmpty()) {
                testsupport::pressKey(Qt::Key_A, Qt::ControlModifier);
                testsupport::typeIntoFocus(QStringLiteral("7"));
            } else {
                testsupport::typeIntoFocus(complemento);
            }
            testsupport::pressKey(Qt::Key_F2);
            testsupport::pressKey(Qt::Key_Escape);
        });
        QCOMPARE(mensagens, QStringList{mensagem});
        QVERIFY(digitando);
        // Looks for the first two digits only, since the mask may place separators between the
        // ones that follow.
        QVERIFY2(texto.contains(digitado.left(2)), qPrintable(texto));
        QCOMPARE(programa_.consultar(QStringLiteral("SELECT CODIGO, NASC FROM T")), QStringList{guardado});
    }
};

// Creates the QApplication that widgets and focusWidget need, then runs the test slots, each
// between init and cleanup; a slot ending in _data supplies the rows for the test of the same
// name.
QTEST_MAIN(TestTelaCadastro)
#include "tst_tela_cadastro.moc"
