/*
 * Drives the designer's page for changing tables with simulated clicks and keys against a real
 * database, then compares the widgets, the recorded dialogs and the server's catalogue. init()
 * gives each test or data row a fresh database; the test creates its tables through db_ and then
 * calls abrir(), which builds the data module and shows the page over it. A ScriptedResponder has
 * to exist, with its answer set, before the click that raises a dialog. The page and the tests
 * share the global DADOS and Estado(), so cleanup() takes the window down before the program's
 * state.
 */
#include "base/Catalogo.h"
#include "base/Vocabulario.h"
#include "data/Backup_Restore.h"
#include "designer/Alterar_Tabela.h"
#include "designer/Criar_Tabelas.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "fb/Service.h"
#include "fb/Transaction.h"
#include "sys/Dialogs.h"
#include "testsupport/Connection.h"
#include "testsupport/NavegadorTeste.h"
#include "testsupport/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <ibase.h>

namespace {

// A column as the add-column form takes it; `tipo` is the word's place in the type list.
struct Campo {
    QString nome{};
    // Nenhum is -1, which is also QComboBox's index for no selection, so a test can compare this
    // value directly with adTipo->currentIndex().
    int tipo = Tipo::Nenhum;
    QString tamanho{};
    QString precisao{};
    bool obrigatorio = false;
    bool unico = false;
};

// Starts the messages of a failed add. As a whole `mensagem` in the refusal rows it is also a
// marker: the reason after it comes from the server, so the test checks the beginning and that
// something follows.
const QString PrefixoInclusao = QStringLiteral("Erro ao Incluir Campo. Erro: ");

// The question's line that names the backup before a drop of (a column of) `tabela`.
QString AvisoDoBackup(const QString& tabela)
{
    // The text stops at the dash after the table name because the rest of the file name differs
    // from run to run; callers compare with startsWith(). For table T it ends in
    // "antes-de-excluir-T-".
    return QString::fromUtf8("\rAntes, o banco de dados será guardado no backup antes-de-excluir-%1-").arg(tabela);
}

// The link to the server broke while the backup job ran.
fb::Error LigacaoPerdida()
{
    fb::Error erro(QStringLiteral("Unable to complete network request to host \"localhost\".\n-Error reading data "
                                  "from the connection."));
    // The codes travel beside the text, so code that looks at the error's numbers rather than its
    // words also sees a broken network link.
    erro.setCodes({isc_network_error, isc_net_read_err});
    return erro;
}

QStringList Itens(const QListWidget* lista)
{
    // Texts from the top row down, so comparing the result checks the order as well as the
    // content.
    QStringList itens;
    for (int i = 0; i < lista->count(); ++i)
        itens << lista->item(i)->text();
    return itens;
}


void clicar(QWidget* controle)
{
    // A real mouse click respects the button's enabled state and focus policy. The page's buttons
    // take no focus, so clicking one leaves the cursor in the field being edited, and that field
    // is not left.
    QTest::mouseClick(controle, Qt::LeftButton);
}

void clicarItem(QListWidget* lista, const QString& texto)
{
    // Guards front() against an empty result. A failed QVERIFY2 returns from this helper and not
    // from the calling test, which goes on with the failure already recorded.
    const QList<QListWidgetItem*> itens = lista->findItems(texto, Qt::MatchExactly);
    QVERIFY2(!itens.isEmpty(), qPrintable(QStringLiteral("no item %1 in %2").arg(texto, lista->objectName())));
    // visualItemRect() is in viewport coordinates, so the click must go to the viewport and not to
    // the list widget itself.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(itens.front()).center());
}

QString Selecionado(const QListWidget* lista)
{
    // A list can have a current item that is not selected, so both are required. With nothing
    // chosen the result is a null QString, which compares equal to an empty one.
    const QListWidgetItem* item = lista->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

} // namespace

// Lets Campo be a column of QtTest's data tables for addColumn and QFETCH. It must stand at global
// scope, after the complete type, and so cannot move into the unnamed namespace.
Q_DECLARE_METATYPE(Campo)

// The designer's "Alterar Tabela" page, driven with clicks and keys as a user would;
// what the server holds is read back from its catalogue on a connection of the test's own.
class TestAlterarTabela : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    // Declared after db_ and before janela_: members are destroyed in reverse, so the window would
    // go first, then the program, then the database, the same order cleanup() keeps.
    navegadorteste::Programa programa_;
    std::unique_ptr<TfrmTabelas> janela_;

    // Valid between abrir() and the reset of janela_; outside that span the pointer is null.
    TAlterarTabela& pagina() { return *janela_->TabSheet2; }

    // The columns of `tabela` as the server has them committed.
    QStringList colunas(const QString& tabela)
    {
        // A new connection for each call starts its transaction after the page's work is done, so
        // an uncommitted change would not show up here. `conexao` is declared before `consulta`
        // because the query points into it and must be destroyed first.
        testsupport::Connection conexao(*db_);
        fb::Query consulta(&conexao.database, &conexao.transaction);
        QStringList nomes;
        for (const Catalogo::Coluna& c : Catalogo::Colunas(consulta, tabela))
            nomes << c.nome;
        return nomes;
    }

    QStringList tabelas()
    {
        // Reads over a connection of its own for the same reason as colunas(): the list shows what
        // was committed, not what the page believes.
        testsupport::Connection conexao(*db_);
        fb::Query consulta(&conexao.database, &conexao.transaction);
        return Catalogo::Tabelas(consulta);
    }

    // The designer open on its second page, over the program's connection.
    void abrir()
    {
        // The data module comes before the window, which works on its connection. Tables that a
        // test wants listed must be created before this call, since the page fills its list when
        // it is shown.
        CriarDADOS();
        QVERIFY(DADOS->Base.connected());
        janela_ = std::make_unique<TfrmTabelas>(nullptr);
        janela_->show();
        // focusWidget() and the simulated key presses need an active window; without this wait the
        // focus checks would depend on the window system's timing.
        QVERIFY(QTest::qWaitForWindowActive(janela_.get()));
        QTabBar* abas = janela_->PageControl1->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
        QCOMPARE(janela_->PageControl1->currentWidget(), janela_->TabSheet2);
    }

    // Opens the add-column form and fills it with the keyboard, from the name on.
    void preencher(const Campo& campo)
    {
        // Needs the page open. The checks of focus between the steps prove that Return really
        // moves on, because pressKey() names no target widget and would otherwise type into the
        // wrong field.
        clicar(pagina().SpeedButton6);
        QCOMPARE(QApplication::focusWidget(), pagina().adCampo);
        testsupport::typeText(pagina().adCampo, campo.nome);
        testsupport::pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), pagina().adTipo);
        // Home picks the first word and each Down the next, so `tipo` is the number of Down
        // presses: INTEIRO (0) needs none, NUMERICO (5) needs five. Nenhum skips the block and
        // leaves the list without a choice.
        if (campo.tipo != Tipo::Nenhum) {
            testsupport::pressKey(Qt::Key_Home);
            for (int i = 0; i < campo.tipo; ++i)
                testsupport::pressKey(Qt::Key_Down);
        }
        // Leaving the type list is what makes the size and precision fields editable or read-only,
        // so this Return has to come before anything is typed into them.
        testsupport::pressKey(Qt::Key_Return);
        testsupport::typeText(pagina().adTamanho, campo.tamanho);
        testsupport::pressKey(Qt::Key_Return);
        testsupport::typeText(pagina().adPrecisao, campo.precisao);
        if (campo.obrigatorio)
            clicar(pagina().adNull);
        if (campo.unico)
            clicar(pagina().adUnique);
    }

    void incluir(const Campo& campo)
    {
        // The table has to be clicked before this call: once the form is open, ListaTabelas is
        // disabled and the choice can no longer be changed.
        preencher(campo);
        clicar(pagina().SpeedButton7);
    }

    void mostrarDeNovo()
    {
        // Going to the first page and back makes the second one receive a new show, which is when
        // it reloads its lists and closes the add form.
        janela_->PageControl1->setCurrentIndex(0);
        janela_->PageControl1->setCurrentIndex(1);
    }

private slots:
    void init()
    {
        // The database has to exist before programa_ is prepared, because preparar() is given it.
        // This runs before each data row too, so rows do not see one another's tables.
        TABLARO_FRESH_DATABASE(db_);
        programa_.preparar(db_);
    }

    void cleanup()
    {
        // The window goes before the program it works on. A test may already have reset janela_
        // itself; a second reset of an empty pointer does nothing.
        janela_.reset();
        programa_.encerrar();
    }

    void controlsCaptionsAndTabOrder()
    {
        db_->exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
        abrir();
        QCOMPARE(janela_->PageControl1->tabText(1), QStringLiteral("Alterar Tabela"));
        QCOMPARE(pagina().objectName(), QStringLiteral("TabSheet2"));
        QCOMPARE(pagina().GroupBox1->title(), QStringLiteral("Tabelas Gravadas"));
        QCOMPARE(pagina().GroupBox2->title(), QStringLiteral("Campos da Tabela"));
        const std::pair<QToolButton*, const char*> botoes[] = {
            {pagina().BitBtn1, "Excluir Tabela"}, {pagina().SpeedButton2, "Excluir Campo"},
            {pagina().SpeedButton6, "Incluir Campo"}, {pagina().SpeedButton7, "Incluir"},
            {pagina().SpeedButton8, "&Voltar"}, {pagina().Acima, ""}, {pagina().Abaixo, ""}};
        for (const auto& [botao, texto] : botoes) {
            QCOMPARE(botao->text(), QString::fromUtf8(texto));
            // Without focus on the buttons, a click keeps the keyboard in the form, which the
            // tests of typing and of focus rely on.
            QCOMPARE(botao->focusPolicy(), Qt::NoFocus);
        }
        QVERIFY(!pagina().BitBtn1->icon().isNull() && !pagina().Acima->icon().isNull()
                && !pagina().Abaixo->icon().isNull());
        QCOMPARE(pagina().TELA->count(), 2);
        QCOMPARE(pagina().TELA->widget(0)->objectName(), QStringLiteral("ALT"));
        QCOMPARE(pagina().TELA->widget(1)->objectName(), QStringLiteral("AD"));
        QCOMPARE(pagina().adNull->text(), QString::fromUtf8("Campo Obrigatório"));
        QCOMPARE(pagina().adUnique->text(), QString::fromUtf8("Campo Único"));
        QCOMPARE(pagina().adTipo->count(), PalavrasTipo().size());
        for (int i = 0; i < pagina().adTipo->count(); ++i)
            QCOMPARE(pagina().adTipo->itemText(i), PalavrasTipo().at(i));
        QStringList rotulos;
        // findChildren() returns the labels in the order of the child list, so this comparison
        // fixes their order as well as their texts.
        for (const QLabel* rotulo : pagina().AD->findChildren<QLabel*>())
            rotulos << rotulo->text();
        QCOMPARE(rotulos, (QStringList{"CAMPO:", "Tipo:", "Tamanho:", QString::fromUtf8("Precisão:")}));
        QStringList letras;
        for (const QLabel* rotulo : pagina().PainelOrdem->findChildren<QLabel*>())
            letras << rotulo->text().remove(QLatin1Char('\n'));
        QCOMPARE(letras, (QStringList{"ALTERAR", "ORDEM"}));
        // The vertical letters get the room their font needs.
        for (const QLabel* rotulo : pagina().PainelOrdem->findChildren<QLabel*>())
            QVERIFY(rotulo->height() >= rotulo->sizeHint().height() && rotulo->width() >= rotulo->sizeHint().width());

        QVERIFY(!pagina().PainelOpcao->isVisible() && pagina().PainelOrdem->isVisible());
        QVERIFY(pagina().ListaCampos->isVisible());
        // No word has been chosen yet, so neither field takes input, the same state that a word
        // without size leaves behind.
        QVERIFY(pagina().adTamanho->isReadOnly() && pagina().adPrecisao->isReadOnly());

        pagina().ListaTabelas->setFocus();
        testsupport::pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), pagina().ListaCampos);
        // Opening the form swaps the right side of the page and locks the table list, so the table
        // a column goes to cannot change while it is being described.
        clicar(pagina().SpeedButton6);
        QVERIFY(pagina().PainelOpcao->isVisible() && !pagina().ListaCampos->isVisible());
        QVERIFY(!pagina().PainelOrdem->isVisible() && !pagina().ListaTabelas->isEnabled());
        QCOMPARE(pagina().TELA->currentWidget(), pagina().AD);
        const QWidget* ordem[] = {pagina().adCampo, pagina().adTipo, pagina().adTamanho, pagina().adPrecisao,
                                  pagina().adNull, pagina().adUnique};
        // The focus is checked before Tab is pressed, so the first round proves that opening the
        // form put the cursor in adCampo. Read-only fields stay in the tab order: no word is
        // chosen here, yet adTamanho and adPrecisao are both visited.
        for (const QWidget* esperado : ordem) {
            QCOMPARE(QApplication::focusWidget(), esperado);
            testsupport::pressKey(Qt::Key_Tab);
        }
        // The key goes to the window and not to the button, so the mnemonic itself is tested. Qt
        // answers a mnemonic with an animated click that ends a moment later, hence the QTRY on
        // the next check.
        QTest::keyClick(janela_.get(), Qt::Key_V, Qt::AltModifier);  // "&Voltar"
        QTRY_VERIFY(!pagina().PainelOpcao->isVisible() && pagina().PainelOrdem->isVisible());
        QVERIFY(pagina().ListaTabelas->isEnabled());
    }

    void keysOfTheFormAndEscCloses()
    {
        db_->exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
        abrir();
        clicar(pagina().SpeedButton6);
        // Each step starts from the field where the one before it ended. Up and Down are not tried
        // from adTipo, where they choose a word; Return and the keypad's Enter both lead on from
        // there.
        const struct {
            Qt::Key tecla;
            QWidget* destino;
        } passos[] = {
            {Qt::Key_Return, pagina().adTipo},     {Qt::Key_Return, pagina().adTamanho},
            {Qt::Key_Up, pagina().adTipo},         {Qt::Key_Enter, pagina().adTamanho},
            {Qt::Key_Down, pagina().adPrecisao},   {Qt::Key_Up, pagina().adTamanho},
            {Qt::Key_Return, pagina().adPrecisao}, {Qt::Key_Return, pagina().adNull},
        };
        pagina().adCampo->setFocus();
        for (const auto& passo : passos) {
            testsupport::pressKey(passo.tecla);
            QCOMPARE(QApplication::focusWidget(), passo.destino);
        }
        pagina().adCampo->setFocus();
        // Down in the name field moves to the type list and is used up on the way: the index stays
        // at -1, so the same press has not also picked the first word.
        testsupport::pressKey(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), pagina().adTipo);
        QCOMPARE(pagina().adTipo->currentIndex(), -1);
        pagina().adCampo->setFocus();
        // Escape in a field of the add form closes the whole designer, not just the form.
        testsupport::pressKey(Qt::Key_Escape);
        QVERIFY(!janela_->isVisible());
    }

    void nameCleaningFieldStatesAndDigitsOnly()
    {
        db_->exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
        abrir();
        sys::ScriptedResponder responder;
        // The name ends in upper case, with ç and ã turned into C and A, and without the dash, the
        // blank and the parentheses: "ação-2 (novo)" becomes "ACAO2NOVO". NUMERICO takes both a
        // size and a precision, so both fields open.
        preencher({QString::fromUtf8("ação-2 (novo)"), Tipo::NUMERICO});
        QCOMPARE(pagina().adCampo->text(), QStringLiteral("ACAO2NOVO"));
        QVERIFY(!pagina().adTamanho->isReadOnly() && !pagina().adPrecisao->isReadOnly());
        pagina().adTamanho->setFocus();
        // The comma passes the key filter FiltrarTeclaTamanho() but not the digits-only validator,
        // and the letter passes neither, so "1,5a" leaves "15".
        testsupport::typeText(pagina().adTamanho, QStringLiteral("1,5a"));
        QCOMPARE(pagina().adTamanho->text(), QStringLiteral("15"));
        pagina().adTipo->setFocus();
        testsupport::pressKey(Qt::Key_Home);  // INTEIRO
        // Moving the focus away is needed before the check: picking INTEIRO alone does not change
        // the two fields, leaving the list does.
        pagina().adCampo->setFocus();
        QVERIFY(pagina().adTamanho->isReadOnly() && pagina().adPrecisao->isReadOnly());
    }

    void incluirCleansANameStillBeingTyped()
    {
        db_->exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("T"));
        sys::ScriptedResponder responder;
        // The form is filled with an empty name first, and the name is typed afterwards, so that
        // adCampo still has the focus when the button is clicked. The button takes no focus, the
        // field is never left, and the command must clean the name itself: "ação-2" reaches the
        // server as ACAO2.
        preencher({"", Tipo::INTEIRO});
        pagina().adCampo->setFocus();
        testsupport::typeText(pagina().adCampo, QString::fromUtf8("ação-2"));
        clicar(pagina().SpeedButton7);
        QCOMPARE(responder.texts(), QStringList{"Campo Incluso com Sucesso"});
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"A", "ACAO2"}));
    }

    void showingWithoutConnection()
    {
        abrir();
        sys::ScriptedResponder responder;
        // Closed after abrir(), which requires a live connection, so it is the second showing of
        // the page that meets the closed one and has to explain it instead of failing.
        DADOS->Base.close();
        mostrarDeNovo();
        QCOMPARE(responder.texts(), QStringList{QString::fromUtf8("Configure uma Conexão ou Crie Primeiro uma Tabela")});
    }

    void listsTablesAndTheClickedTablesColumns()
    {
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(40), NASC DATE)"));
        db_->exec(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(20), SENHA VARCHAR(20), PROTEGER CHAR(1))"));
        db_->exec(QStringLiteral("CREATE VIEW VISTA AS SELECT NOME FROM CLIENTES"));
        // Moves NASC to the front after creation, so the expected list tells the catalogue's
        // column positions apart from the order in which the columns were made.
        db_->exec(QStringLiteral("ALTER TABLE CLIENTES ALTER COLUMN NASC POSITION 1"));
        abrir();
        // The view VISTA is absent: the list holds tables. USERSYS, the logins table, is listed
        // like the others, and nothing is chosen until the user clicks.
        QCOMPARE(Itens(pagina().ListaTabelas), (QStringList{"CLIENTES", "USERSYS"}));
        QCOMPARE(Selecionado(pagina().ListaTabelas), QString());
        clicarItem(pagina().ListaTabelas, QStringLiteral("CLIENTES"));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"NASC", "CODIGO", "NOME"}));
        clicarItem(pagina().ListaTabelas, QStringLiteral("USERSYS"));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"LOGIN", "SENHA", "PROTEGER"}));
        // Shown again: the old columns stay, no table is chosen, the form is closed.
        clicar(pagina().SpeedButton6);
        mostrarDeNovo();
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"LOGIN", "SENHA", "PROTEGER"}));
        QCOMPARE(Selecionado(pagina().ListaTabelas), QString());
        QVERIFY(!pagina().PainelOpcao->isVisible() && pagina().ListaTabelas->isEnabled());
    }

    void addsAColumn_data()
    {
        QTest::addColumn<Campo>("campo");
        QTest::addColumn<QString>("tipo");  // RDB$FIELD_TYPE|scale|size|NOT NULL
        // Firebird's type 37 is VARCHAR. The final 1 shows that the checkbox became NOT NULL; the
        // rows that leave it unchecked expect 0.
        QTest::newRow("text, obligatory") << Campo{"FONE", Tipo::TEXTO, "20", "", true} << "37|0|20|1";
        // A memo is a BLOB, type 261. Its 80 is a segment length, not a column size, so the size
        // read back is 0.
        QTest::newRow("memo of segment 80") << Campo{"OBS", Tipo::MEMORANDO, "80"} << "261|0|0|0";
        // Type 16 is a 64-bit integer, and Firebird keeps the decimal places as a negative scale:
        // 18,3 reads back as scale -3 with precision 18. A precision of 10 already needs 64 bits,
        // so the next row has the same type.
        QTest::newRow("numeric 18,3, unique") << Campo{"QTD", Tipo::NUMERICO, "18", "3", false, true} << "16|-3|18|0";
        QTest::newRow("numeric 10,2") << Campo{"PRECO", Tipo::NUMERICO, "10", "2"} << "16|-2|10|0";
        // VALOR asks for no size or precision; the word alone gives 18 digits with two decimals.
        QTest::newRow("money") << Campo{"SALDO", Tipo::VALOR} << "16|-2|18|0";
        // DATE is a reserved word, and the name in the next row starts with a digit; the server
        // accepts such names in quotes only, so these two rows test the quoting.
        QTest::newRow("reserved word") << Campo{"DATE", Tipo::DATA} << "12|0|0|0";
        QTest::newRow("starting with a digit") << Campo{"1ANO", Tipo::INTEIRO} << "8|0|0|0";
    }

    void addsAColumn()
    {
        QFETCH(Campo, campo);
        QFETCH(QString, tipo);
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER)"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("CLIENTES"));
        sys::ScriptedResponder responder;
        incluir(campo);
        QCOMPARE(responder.texts(), QStringList{"Campo Incluso com Sucesso"});
        QCOMPARE(colunas(QStringLiteral("CLIENTES")), (QStringList{"CODIGO", campo.nome}));
        testsupport::Connection conexao(*db_);
        fb::Query consulta(&conexao.database, &conexao.transaction);
        // A new column is added at the end, so back() is the one just made. Its four values are
        // joined in the order of the data column: FONE gives "37|0|20|1".
        const Catalogo::Coluna nova = Catalogo::Colunas(consulta, QStringLiteral("CLIENTES")).back();
        QCOMPARE(QStringLiteral("%1|%2|%3|%4").arg(nova.tipo).arg(nova.escala).arg(nova.tamanho).arg(int(nova.obrigatoria)),
                 tipo);
        // The form stays open, cleared for the next column; the list behind it is true.
        QVERIFY(pagina().PainelOpcao->isVisible());
        QCOMPARE(QApplication::focusWidget(), pagina().adCampo);
        QCOMPARE(pagina().adCampo->text(), QString());
        QCOMPARE(pagina().adTipo->currentIndex(), -1);
        QVERIFY(pagina().adTamanho->text().isEmpty() && pagina().adPrecisao->text().isEmpty());
        QVERIFY(!pagina().adNull->isChecked() && !pagina().adUnique->isChecked());
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"CODIGO", campo.nome}));
    }

    void refusesAnIncompleteOrWrongColumn_data()
    {
        QTest::addColumn<Campo>("campo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("no name") << Campo{"", Tipo::INTEIRO} << QString::fromUtf8("Preencha os Campos Obrigatórios");
        QTest::newRow("no word") << Campo{"X"} << QString::fromUtf8("Preencha os Campos Obrigatórios");
        QTest::newRow("text without size") << Campo{"X", Tipo::TEXTO} << "Informe o Tamanho do Campo";
        // The size is asked for first, even though a precision was given; the row below has the
        // size and lacks the precision.
        QTest::newRow("numeric without size") << Campo{"X", Tipo::NUMERICO, "", "2"} << "Informe o Tamanho do Campo";
        QTest::newRow("numeric without precision") << Campo{"X", Tipo::NUMERICO, "10"}
                                                   << QString::fromUtf8("Informe o Precisão do Campo");
        QTest::newRow("numeric of 19") << Campo{"X", Tipo::NUMERICO, "19", "2"}
                                       << QString::fromUtf8("Tamanho Máximo Permitido é 18");
        // Twenty nines do not fit in 64 bits, so a plain conversion to a number would fail. The
        // answer must still be that the size is above 18, the same as for 19.
        QTest::newRow("numeric of twenty digits") << Campo{"X", Tipo::NUMERICO, "99999999999999999999", "2"}
                                                  << QString::fromUtf8("Tamanho Máximo Permitido é 18");
        QTest::newRow("precision 4") << Campo{"X", Tipo::NUMERICO, "10", "4"}
                                     << QString::fromUtf8("Precisão Máxima Permitida é 3");
        // The program finds nothing wrong with this input; the server refuses the second NOME, so
        // the row holds the prefix as its marker.
        QTest::newRow("duplicate name") << Campo{"NOME", Tipo::INTEIRO} << PrefixoInclusao;
    }

    void refusesAnIncompleteOrWrongColumn()
    {
        QFETCH(Campo, campo);
        QFETCH(QString, mensagem);
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(20))"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("CLIENTES"));
        sys::ScriptedResponder responder;
        incluir(campo);
        // One message per refusal: the command stops at the first rule broken and does not go on
        // to report the others.
        QCOMPARE(responder.texts().size(), 1);
        if (mensagem == PrefixoInclusao)
            QVERIFY2(responder.texts().front().startsWith(mensagem) && responder.texts().front().size() > mensagem.size(),
                     qPrintable(responder.texts().front()));
        else
            QCOMPARE(responder.texts().front(), mensagem);
        // Both the server and the list on the page must be unchanged, whether the form's own rules
        // or the server refused the column.
        QCOMPARE(colunas(QStringLiteral("CLIENTES")), (QStringList{"CODIGO", "NOME"}));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"CODIGO", "NOME"}));
        QCOMPARE(pagina().adCampo->text(), campo.nome);  // the form keeps what was typed
        QCOMPARE(pagina().adTipo->currentIndex(), campo.tipo);
    }

    void addingWithoutATable()
    {
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER)"));
        abrir();
        sys::ScriptedResponder responder;
        // No table has been clicked, so there is nothing to add the column to. Here the whole
        // message is compared, because the reason after the prefix is a fixed text.
        incluir({"X", Tipo::INTEIRO});
        QCOMPARE(responder.texts(), QStringList{PrefixoInclusao + "Nenhuma Tabela Selecionada"});
        QCOMPARE(colunas(QStringLiteral("CLIENTES")), QStringList{"CODIGO"});
    }

    // The server checks NOT NULL only at commit: the refusal undoes the change, and
    // the records stored afterwards in the browser, on the same data module as the
    // user goes on, still reach the server.
    void notNullOnATableWithRowsIsUndone()
    {
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(20))"));
        // This row is what makes the test work: the new obligatory column would be null in it. On
        // an empty table the same add succeeds, as addsAColumn shows.
        db_->exec(QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'ANA')"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("CLIENTES"));
        sys::ScriptedResponder responder;
        incluir({"IDADE", Tipo::INTEIRO, "", "", true});
        QCOMPARE(responder.texts().size(), 1);
        // What happened and what to do, then the server's text.
        QVERIFY2(responder.texts().front().startsWith(
                     PrefixoInclusao
                     + QString::fromUtf8("A tabela já tem registros, e eles ficariam vazios no novo "
                                         "campo obrigatório: inclua o campo sem marcar \"Campo "
                                         "Obrigatório\".\r"))
                     && responder.texts().front().contains("NULLs present"),
                 qPrintable(responder.texts().front()));
        QCOMPARE(colunas(QStringLiteral("CLIENTES")), (QStringList{"CODIGO", "NOME"}));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"CODIGO", "NOME"}));
        janela_->close();
        // The window is taken down while the data module stays, so the browser opened next uses
        // the very connection and transaction on which the change was refused.
        janela_.reset();

        responder.clear();
        TfrmForm& f = programa_.mostrar();
        navegadorteste::escolher(f.Tabela, QStringLiteral("CLIENTES"));
        DADOS->TABELA.Insert();
        DADOS->TABELA.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(2);
        DADOS->TABELA.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("BIA"));
        DADOS->TABELA.Post();
        QCOMPARE(responder.texts(), QStringList());
        // No change left waiting in the dataset means that the post was carried through; the query
        // after it confirms from db_ that the record is really stored beside the old one.
        QCOMPARE(DADOS->TABELA.ChangeCount(), 0);
        QCOMPARE(db_->rows(QStringLiteral("SELECT CODIGO, NOME FROM CLIENTES ORDER BY CODIGO")),
                 (QStringList{"1|ANA", "2|BIA"}));
    }

    // Work left pending in the data module's transaction (as the protection page's
    // insert is) is not undone with a refused change.
    void aRefusalKeepsTheWorkPendingBeforeIt()
    {
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(20))"));
        db_->exec(QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'ANA')"));
        abrir();
        // Executed but not committed: the insert is still pending in the data module's transaction
        // when the add command starts.
        DADOS->Query.setSql(QStringLiteral("INSERT INTO CLIENTES VALUES (2, 'BIA')"));
        DADOS->Query.execSql();
        clicarItem(pagina().ListaTabelas, QStringLiteral("CLIENTES"));
        sys::ScriptedResponder responder;
        incluir({"IDADE", Tipo::INTEIRO, "", "", true});
        QCOMPARE(responder.texts().size(), 1);
        // db_ sees record 2, so the pending insert was committed and not rolled back together with
        // the refused column. Undoing the whole transaction after the refusal would lose it.
        QCOMPARE(db_->rows(QStringLiteral("SELECT CODIGO FROM CLIENTES ORDER BY CODIGO")), (QStringList{"1", "2"}));
    }

    void movesAColumnUpAndDown()
    {
        db_->exec(QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER, D INTEGER)"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("T"));
        sys::ScriptedResponder responder;
        clicarItem(pagina().ListaCampos, QStringLiteral("C"));
        clicar(pagina().Acima);
        // One click moves the column by one place: A,B,C,D becomes A,C,B,D. The catalogue and the
        // list are compared separately, since a list could be reordered without the server having
        // changed.
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"A", "C", "B", "D"}));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"A", "C", "B", "D"}));
        QCOMPARE(Selecionado(pagina().ListaCampos), QStringLiteral("C"));
        clicar(pagina().Acima);  // again: the column is still the chosen one
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"C", "A", "B", "D"}));
        // B is third in C,A,B,D, so one step down exchanges it with D and makes it the last, which
        // the next part relies on.
        clicarItem(pagina().ListaCampos, QStringLiteral("B"));
        clicar(pagina().Abaixo);
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"C", "A", "D", "B"}));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"C", "A", "D", "B"}));
        QCOMPARE(responder.texts(), QStringList());

        // There is no place above the first nor below the last: nothing is sent.
        clicar(pagina().Abaixo);
        clicarItem(pagina().ListaCampos, QStringLiteral("C"));
        clicar(pagina().Acima);
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"C", "A", "D", "B"}));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"C", "A", "D", "B"}));
        QCOMPARE(responder.texts(), QStringList());
    }

    // Another connection's unfinished change of the same table makes the server refuse.
    void aRefusedMoveShowsTheRealOrder()
    {
        db_->exec(QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER, D INTEGER)"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("T"));
        // An optional, so that the connection can be ended in the middle of the test. Its ALTER
        // stays uncommitted and keeps the table's definition taken until then.
        std::optional<testsupport::Connection> outra(*db_);
        outra->exec(QStringLiteral("ALTER TABLE T ALTER COLUMN D POSITION 1"));
        sys::ScriptedResponder responder;
        clicarItem(pagina().ListaCampos, QStringLiteral("C"));
        clicar(pagina().Acima);
        QCOMPARE(responder.texts().size(), 1);
        // The prefix "Erro: " is six characters long; a longer text shows that a reason follows
        // it. The wording is the server's, so it is not compared.
        QVERIFY2(responder.texts().front().startsWith("Erro: ") && responder.texts().front().size() > 6,
                 qPrintable(responder.texts().front()));
        outra.reset();  // its change is undone
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"A", "B", "C", "D"}));
        // The column stays chosen after the refusal, which is why the second attempt below needs
        // no new click on C.
        QCOMPARE(Selecionado(pagina().ListaCampos), QStringLiteral("C"));

        responder.clear();
        // The same move now goes through, so the failed attempt left neither a blocked transaction
        // nor a wrong idea of the order behind.
        clicar(pagina().Acima);
        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"A", "C", "B", "D"}));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"A", "C", "B", "D"}));
    }

    void dropsAColumn()
    {
        db_->exec(QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER)"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("T"));
        clicarItem(pagina().ListaCampos, QStringLiteral("B"));
        sys::ScriptedResponder responder;
        // The same drop is tried twice, first answered No and then Yes. Nothing may change after
        // the first, and both questions must read alike.
        responder.answer(sys::ButtonNo);
        clicar(pagina().SpeedButton2);
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"A", "B", "C"}));
        responder.answer(sys::ButtonYes);
        clicar(pagina().SpeedButton2);
        QCOMPARE(responder.records().size(), size_t(2));
        for (const sys::DialogRecord& pergunta : responder.records()) {
            QCOMPARE(pergunta.caption, QStringLiteral("Excluir Campo"));
            QVERIFY2(pergunta.text.startsWith(QStringLiteral("Excluir Campo: [ B ]") + AvisoDoBackup("T")),
                     qPrintable(pergunta.text));
            QCOMPARE(pergunta.icon, sys::DialogIcon::Question);
            // With No as the default button, pressing Enter by habit does not drop anything.
            QCOMPARE(pergunta.defaultButton, sys::ButtonNo);
        }
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"A", "C"}));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"A", "C"}));
    }

    void droppingTheOnlyColumnIsRefused()
    {
        db_->exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("T"));
        clicarItem(pagina().ListaCampos, QStringLiteral("A"));
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        clicar(pagina().SpeedButton2);
        // The question comes first and the error second. The user has agreed, so it is the server
        // that refuses: a table cannot be left without columns.
        QCOMPARE(responder.records().size(), size_t(2));
        const sys::DialogRecord& erro = responder.records().back();
        QCOMPARE(erro.icon, sys::DialogIcon::Error);
        QVERIFY2(!erro.text.isEmpty(), "the server's reason");
        QCOMPARE(colunas(QStringLiteral("T")), QStringList{"A"});
        QCOMPARE(Itens(pagina().ListaCampos), QStringList{"A"});
        // Nothing of the refusal stays behind.
        QVERIFY(QTest::qWaitForWindowActive(janela_.get()));  // the backup's job window has gone
        responder.clear();
        // T is not clicked again, so this add also requires that the table stayed chosen after the
        // refused drop.
        incluir({"B", Tipo::INTEIRO});
        QCOMPARE(responder.texts(), QStringList{"Campo Incluso com Sucesso"});
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"A", "B"}));
    }

    // The clicked table, one the browser read and the logins table the data module
    // reads at start all go for good.
    void dropsTheClickedTable_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<bool>("lidaPeloNavegador");
        QTest::newRow("clicked") << "CLIENTES" << false;
        QTest::newRow("read by the browser") << "CLIENTES" << true;
        QTest::newRow("the logins") << "USERSYS" << false;
    }

    void dropsTheClickedTable()
    {
        QFETCH(QString, tabela);
        QFETCH(bool, lidaPeloNavegador);
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(20))"));
        db_->exec(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(20), SENHA VARCHAR(20), PROTEGER CHAR(1))"));
        abrir();
        // An open dataset keeps the table in use on the program's own connection, which can make
        // the server refuse a drop. This row requires that the drop command lets go of it first.
        if (lidaPeloNavegador) {
            DADOS->IBTable.setSql(QStringLiteral("select * from CLIENTES"));  // as the browser opens it
            DADOS->IBTable.open();
            DADOS->TABELA.Open();
        }
        clicarItem(pagina().ListaTabelas, tabela);
        // Makes sure that there were columns on show; otherwise the empty list expected at the end
        // would prove nothing.
        QVERIFY(pagina().ListaCampos->count() > 0);
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        clicar(pagina().BitBtn1);
        // The question is the one dialog: a successful drop is not announced.
        QCOMPARE(responder.records().size(), size_t(1));
        QCOMPARE(responder.records().front().caption, QStringLiteral("Excluir Tabela"));
        QVERIFY2(responder.records().front().text.startsWith(QStringLiteral("Excluir Tabela: [ %1 ]").arg(tabela)
                                                             + AvisoDoBackup(tabela)),
                 qPrintable(responder.records().front().text));
        // Works out what must remain: dropping CLIENTES leaves USERSYS, and the other way round.
        // The same list serves for the server and for the page.
        QStringList restantes{"CLIENTES", "USERSYS"};
        restantes.removeOne(tabela);
        QCOMPARE(tabelas(), restantes);
        QCOMPARE(Itens(pagina().ListaTabelas), restantes);
        QCOMPARE(pagina().ListaCampos->count(), 0);
    }

    void aRefusedTableDropLeavesItAndTheNextChangeGoesThrough()
    {
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(20))"));
        // The view depends on NOME, so the server refuses to drop the table after the user has
        // said yes.
        db_->exec(QStringLiteral("CREATE VIEW NOMES AS SELECT NOME FROM CLIENTES"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("CLIENTES"));
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        clicar(pagina().BitBtn1);
        QCOMPARE(responder.records().size(), size_t(2));
        const sys::DialogRecord& erro = responder.records().back();
        QCOMPARE(erro.icon, sys::DialogIcon::Error);
        QVERIFY2(erro.text.contains("dependencies"), qPrintable(erro.text));  // the server says why
        QCOMPARE(tabelas(), QStringList{"CLIENTES"});
        QCOMPARE(Itens(pagina().ListaTabelas), QStringList{"CLIENTES"});
        // After the refusal the table is listed again but its columns are not shown, unlike after
        // a refused column drop. That is why the table is clicked anew below.
        QCOMPARE(pagina().ListaCampos->count(), 0);

        QVERIFY(QTest::qWaitForWindowActive(janela_.get()));  // the backup's job window has gone
        responder.clear();
        clicarItem(pagina().ListaTabelas, QStringLiteral("CLIENTES"));
        // Goes over the same data module, so a transaction left broken by the refused drop would
        // make this add fail.
        incluir({"FONE", Tipo::TEXTO, "20"});
        QCOMPARE(responder.texts(), QStringList{"Campo Incluso com Sucesso"});
        QCOMPARE(colunas(QStringLiteral("CLIENTES")), (QStringList{"CODIGO", "NOME", "FONE"}));
    }

    void noDropWhenTheAnswerIsNo()
    {
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER)"));
        abrir();
        sys::ScriptedResponder responder;
        clicar(pagina().BitBtn1);  // no table chosen: no question
        QCOMPARE(responder.records().size(), size_t(0));
        clicarItem(pagina().ListaTabelas, QStringLiteral("CLIENTES"));
        responder.answer(sys::ButtonNo);
        clicar(pagina().BitBtn1);
        // One question was asked and answered No; the table, its entry and the columns on show all
        // stay.
        QCOMPARE(responder.records().size(), size_t(1));
        QCOMPARE(tabelas(), QStringList{"CLIENTES"});
        QCOMPARE(Itens(pagina().ListaCampos), QStringList{"CODIGO"});
    }

    // Quoted names: a column only the add can name plainly is also moved and dropped.
    void aReservedWordColumnIsAddedMovedAndDropped()
    {
        db_->exec(QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER)"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("T"));
        sys::ScriptedResponder responder;
        incluir({"DATE", Tipo::DATA});
        // The add form hides the column list, so it has to be closed before a column can be
        // clicked.
        clicar(pagina().SpeedButton8);
        clicarItem(pagina().ListaCampos, QStringLiteral("DATE"));
        // The new column arrives last, A,B,DATE, and one step up puts it between the two. It stays
        // chosen, so the drop that follows needs no click on it.
        clicar(pagina().Acima);
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"A", "DATE", "B"}));
        responder.answer(sys::ButtonYes);
        clicar(pagina().SpeedButton2);
        QCOMPARE(colunas(QStringLiteral("T")), (QStringList{"A", "B"}));
        QCOMPARE(Itens(pagina().ListaCampos), (QStringList{"A", "B"}));
        // Two texts for three commands: the add reports success, the drop asks its question, and
        // the move says nothing.
        QCOMPARE(responder.texts().size(), qsizetype(2));
        QCOMPARE(responder.texts()[0], QStringLiteral("Campo Incluso com Sucesso"));
        QVERIFY(responder.texts()[1].startsWith(QStringLiteral("Excluir Campo: [ DATE ]") + AvisoDoBackup("T")));
    }

    void dropsAreBackedUpFirst_data()
    {
        QTest::addColumn<bool>("campo");
        QTest::newRow("Excluir Campo") << true;
        QTest::newRow("Excluir Tabela") << false;
    }

    // The backup the question names is made, with its proof, before the drop; restored,
    // it holds what was dropped.
    void dropsAreBackedUpFirst()
    {
        QFETCH(bool, campo);
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, FONE VARCHAR(20))"));
        db_->exec(QStringLiteral("INSERT INTO CLIENTES VALUES (1, '5555-1234')"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("CLIENTES"));
        if (campo)
            clicarItem(pagina().ListaCampos, QStringLiteral("FONE"));
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        // Both kinds of drop share this test; `campo` picks the button here and the expected
        // remains further down.
        clicar(campo ? pagina().SpeedButton2 : pagina().BitBtn1);

        QCOMPARE(responder.records().size(), std::size_t(1));
        const QDir pasta(PastaBackup(Estado().CaminhoApp));
        // entryList() sorts by name, so the backup stands before its proof, and backups[0] below
        // is the backup itself.
        const QStringList backups = pasta.entryList({QStringLiteral("antes-de-excluir-CLIENTES-*")}, QDir::Files);
        QCOMPARE(backups.size(), qsizetype(2));  // the file and its proof
        const QString backup = pasta.filePath(backups[0]);
        // The question was shown before the backup was made, yet it ends with the exact name of
        // the file found now. The name must therefore be settled once and used for both.
        QVERIFY2(responder.records()[0].text.endsWith(backups[0] + QString::fromUtf8(" da pasta Backup.")),
                 qPrintable(responder.records()[0].text));
        QVERIFY(LerConferencia(backup).has_value());
        // A dropped column leaves CODIGO in the table; a dropped table leaves an empty list of
        // tables.
        QCOMPARE(campo ? colunas(QStringLiteral("CLIENTES")) : tabelas(),
                 campo ? QStringList{"CODIGO"} : QStringList());

        // The backup is restored into a separate scratch folder, so the database the program is
        // connected to is not touched.
        testsupport::ServerFolder rascunho;
        const QString copia = rascunho.file(QStringLiteral("copia.fdb"));
        fb::Service servico({Estado().ServidorIP, Estado().UsuarioBanco, Estado().SenhaBanco});
        servico.startRestore(backup, copia);
        // startRestore() sets off a job on the server; the copy can be opened once that job has
        // ended.
        servico.waitForEnd();
        fb::Database restaurada;
        fb::Transaction transacao(&restaurada);
        restaurada.setParams(testsupport::serverLogin().params());
        // Joins host and path as Firebird's remote database name, "host:path", so that the copy is
        // opened through the server.
        restaurada.setDatabaseName(Estado().ServidorIP + ':' + copia);
        restaurada.open();
        fb::Query consulta(&restaurada, &transacao);
        // FONE no longer exists in the live database in either row, so reading its value here
        // proves that the backup was taken before the drop.
        consulta.setSql(QStringLiteral("SELECT FONE FROM CLIENTES"));
        consulta.open();
        QVERIFY(consulta.next());
        QCOMPARE(consulta.asString(0), QStringLiteral("5555-1234"));
        // The cursor is closed before the copy is dropped. Dropping it removes the database file
        // before `rascunho`, declared earlier and so destroyed later, goes away.
        consulta.close();
        restaurada.dropDatabase();
    }

    void aFailedBackupStopsTheDrop_data()
    {
        QTest::addColumn<bool>("campo");
        // The whole closing sentence is given per row because the Portuguese wording changes with
        // the gender of "campo" and "tabela".
        QTest::addColumn<QString>("naoExcluido");
        QTest::newRow("Excluir Campo") << true << QString::fromUtf8("O campo FONE não foi excluído.");
        QTest::newRow("Excluir Tabela") << false << QString::fromUtf8("A tabela CLIENTES não foi excluída.");
    }

    // The server's job breaks off: the drop does not happen, the user is told why, and
    // no backup is left half-written.
    void aFailedBackupStopsTheDrop()
    {
        QFETCH(bool, campo);
        QFETCH(QString, naoExcluido);
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, FONE VARCHAR(20))"));
        abrir();
        clicarItem(pagina().ListaTabelas, QStringLiteral("CLIENTES"));
        if (campo)
            clicarItem(pagina().ListaCampos, QStringLiteral("FONE"));
        // The observer is called as the backup moves through its stages. It lets the other stages
        // pass, and also a call without a service, so the error arises in the backup job itself.
        AoEntrarNaEtapa([](EtapaBackup etapa, fb::Service* servico) {
            if (etapa != EtapaBackup::Backup || !servico)
                return;
            // Lets the server's job finish before the error is raised, so nothing is still writing
            // to the backup folder when the program cleans up after the failure.
            servico->waitForEnd();
            throw LigacaoPerdida();
        });
        // The observer is global and outlives this test. The guard removes it even when a failed
        // check returns early; otherwise the drops of later tests would fail as well.
        const auto semObservador = qScopeGuard([] { AoEntrarNaEtapa({}); });
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        clicar(campo ? pagina().SpeedButton2 : pagina().BitBtn1);

        QCOMPARE(responder.texts().size(), qsizetype(2));
        const QString erro = responder.texts()[1];
        // The message opens with the backup's error and ends, on a line of its own, with what was
        // not done. The part between them is left open.
        QVERIFY2(erro.startsWith(QStringLiteral("Erro no Backup: ")) && erro.endsWith(QLatin1Char('\r') + naoExcluido),
                 qPrintable(erro));
        // The user had already agreed, so this is the real point of the test: without a finished
        // backup, that answer alone must not lead to a drop.
        QCOMPARE(colunas(QStringLiteral("CLIENTES")), (QStringList{"CODIGO", "FONE"}));
        // Neither the backup nor its proof may remain, since a leftover file could later be taken
        // for a usable backup.
        QCOMPARE(QDir(PastaBackup(Estado().CaminhoApp)).entryList(QDir::Files), QStringList());
        // The error imitates a lost link during the backup job; the data module must still end up
        // connected, so that the user can go on working.
        QVERIFY(DADOS->Base.connected());
        QVERIFY(QTest::qWaitForWindowActive(janela_.get()));  // the keyboard is back
    }
};

QTEST_MAIN(TestAlterarTabela)
#include "tst_alterar_tabela.moc"
