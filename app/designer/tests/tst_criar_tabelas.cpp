/*
 * Drives the table designer window with simulated keys and clicks against a real Firebird server,
 * then compares what comes out: the lines in the statement list, the dialog texts, the server's
 * catalog and the settings file. Each test starts from the folder and application state built in
 * init, brings up the global DADOS either connected or without a database, and then opens the
 * window. The input helpers send keys to whichever control has the focus, so they depend on where
 * the previous step left it. A ScriptedResponder records dialogs and beeps from its creation on,
 * so it has to exist before the action it observes. Teardown runs from the window to the data
 * module to the database.
 */
#include "base/Catalogo.h"
#include "base/Configuracao.h"
#include "base/Vocabulario.h"
#include "data/DataModule.h"
#include "designer/Criar_Tabelas.h"
#include "fb/Database.h"
#include "ini/IniFile.h"
#include "shell/Unit1.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// One column as the user types it; `tipo` is the word's place in the type list.
struct Campo {
    QString nome{};
    // Nenhum leaves the type list untouched in preencher. insertChecks compares this value
    // directly with the list's currentIndex, so it has to equal the index of an empty selection.
    int tipo = Tipo::Nenhum;
    // Text rather than a number, so that an empty size can be told from 0 and typed as nothing at
    // all.
    QString tamanho{};
    QString precisao{};
    // True means the box gets one click; false means no click, which relies on the box being clear
    // already.
    bool obrigatorio = false;
    bool unico = false;
};

// The server's own message follows this prefix, so tests compare the beginning of the text and not
// the whole.
const QString PrefixoRecusa = QString::fromUtf8("Erro na Criação da Tabela: ");

// Returns a copy from top to bottom, so a test can keep one state of the list and compare a later
// one with it, as insertChecks does with `antes`.
QStringList LinhasDe(const QListWidget* lista)
{
    QStringList linhas;
    for (int i = 0; i < lista->count(); ++i)
        linhas << lista->item(i)->text();
    return linhas;
}

// The form in which the statement is expected in Query.sql(): the last line is ended too, so "A"
// and "B" give "A\r\nB\r\n". An empty list would still give one line end.
QString ComCrLf(const QStringList& linhas)
{
    return linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Rows of a query on the program's connection, each row's columns joined by "|".
QStringList Consultar(const QString& sql)
{
    // This is the program's shared query object, so its previous SQL text is replaced. A test that
    // inspects Query.sql() has to do so before calling this helper.
    DADOS->Query.setSql(sql);
    DADOS->Query.open();
    QStringList linhas;
    while (DADOS->Query.next()) {
        QStringList colunas;
        // The cast matches the signed index to the container's size type. A row with columns "A"
        // and "7" becomes "A|7"; a value that itself holds "|" could not be told apart.
        for (int i = 0; i < int(DADOS->Query.columns().size()); ++i)
            colunas << QString::fromUtf8(DADOS->Query.text(i));
        linhas << colunas.join(QLatin1Char('|'));
    }
    // Closed before returning so that the shared query is free for the next statement.
    DADOS->Query.close();
    return linhas;
}

// Each column of a table as the server stores it: name, type code, scale, size, NOT NULL.
QStringList ColunasDaTabela(const QString& tabela)
{
    QStringList linhas;
    // The scale is the catalog's negative power of ten: NUMERIC(10,2) NULL comes back as
    // "SALDO|16|-2|10|0", while VARCHAR(60) NULL gives "NOME|37|0|60|0".
    for (const Catalogo::Coluna& c : Catalogo::Colunas(DADOS->Query, tabela))
        linhas << QStringLiteral("%1|%2|%3|%4|%5").arg(c.nome).arg(c.tipo).arg(c.escala).arg(c.tamanho).arg(
            int(c.obrigatoria));
    return linhas;
}

// A file that cannot be opened gives an empty list, the same result as an empty file. Text mode
// turns CR LF into a single line feed, and skipping empty parts drops the piece after the final
// line end as well as blank lines.
QStringList LinhasDoArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLatin1(arquivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// mkpath also succeeds when the folder exists. The QVERIFYs return from this helper alone, so
// after a failure the calling test still runs on, although it is already marked as failed.
void CriarPastaBD(const QString& pastaPrograma)
{
    const QString bd = pastaPrograma + QStringLiteral("/BD");
    QVERIFY(QDir().mkpath(bd));
    // The database server may run under another account than the test, so everyone gets write
    // access. It is set explicitly because the process's umask can narrow the rights mkpath gives.
    QVERIFY(QFile::setPermissions(bd, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther));
}

} // namespace

// The designer's "Criar Tabela" page, driven with keys and clicks as a user would.
class TestCriarTabelas : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ServerFolder> pasta_;  // the program folder, writable by the server
    // Left empty by tests that begin without a database; resetting an empty pointer in cleanup
    // does nothing.
    std::unique_ptr<testsupport::TestDatabase> db_;
    // Empty until abrir runs. Tests in which the main form opens the designer itself leave it
    // empty and work with the modal window or frmTabelas instead.
    std::unique_ptr<TfrmTabelas> janela_;

    // Dereferences without a check, so it may be used only between abrir and the reset of janela_.
    TfrmTabelas& janela() { return *janela_; }

    // The program connected to a fresh database, as after a configured start.
    void conectar()
    {
        // The order matters: the database has to exist and its host and path must be in the state
        // before CriarDADOS, because the connection is checked directly after it. User and
        // password are already there from init.
        db_ = std::make_unique<testsupport::TestDatabase>();
        Estado().ServidorIP = testsupport::serverLogin().host;
        Estado().CaminhoBanco = db_->path();
        CriarDADOS();
        QVERIFY(DADOS->Base.connected());
    }

    void abrir()
    {
        // No parent is passed, so janela_ is the sole owner and decides when the window is
        // destroyed.
        janela_ = std::make_unique<TfrmTabelas>(nullptr);
        janela_->show();
        // Keys are sent to the focus widget, and there is none to rely on until the window is
        // active. The focus check that follows fixes the starting point preencher expects.
        QVERIFY(QTest::qWaitForWindowActive(janela_.get()));
        QCOMPARE(QApplication::focusWidget(), janela().EdTabela);
    }

    // Keys go where the user's keys go: to the control with the focus.


    // Chooses an item of the focused drop-down list by the keyboard.
    static void escolher(int indice)
    {
        // Home first makes the result independent of the earlier selection: for index 2 the keys
        // are Home, Down, Down, going 0, 1, 2. A negative index would end on item 0, which is why
        // preencher skips the call for Nenhum.
        testsupport::pressKey(Qt::Key_Home);
        for (int i = 0; i < indice; ++i)
            testsupport::pressKey(Qt::Key_Down);
    }

    void clicar(QWidget* controle) { QTest::mouseClick(controle, Qt::LeftButton); }

    // From the table name field: Enter to the column name, then the type, the size
    // and the precision, the check boxes, and "&Inserir".
    void preencher(const Campo& campo)
    {
        // The key sequence below counts on starting in the table name field; from any other
        // control the same keys would fill the wrong fields.
        QCOMPARE(QApplication::focusWidget(), janela().EdTabela);
        testsupport::pressKey(Qt::Key_Return);
        testsupport::typeIntoFocus(campo.nome);
        testsupport::pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), janela().ComboTipo);
        // Without a choice the list keeps its empty selection, which is how the "no type" case of
        // insertChecks comes about.
        if (campo.tipo != Tipo::Nenhum)
            escolher(campo.tipo);
        testsupport::pressKey(Qt::Key_Return);
        // Empty text types nothing, so types without a size pass through the two size fields with
        // Return alone.
        testsupport::typeIntoFocus(campo.tamanho);
        testsupport::pressKey(Qt::Key_Return);
        testsupport::typeIntoFocus(campo.precisao);
        // A click toggles, so this ticks the box only if it was clear. primaryKeyLines asks for
        // both boxes in two columns running and gets both modifiers each time, which requires the
        // insert to clear them in between.
        if (campo.obrigatorio)
            clicar(janela().Obrigatorio);
        if (campo.unico)
            clicar(janela().Unico);
    }

    void inserir(const Campo& campo)
    {
        preencher(campo);
        clicar(janela().SpeedButton1);
        janela().EdTabela->setFocus();  // where "&Inserir" leaves it; also after a refusal
    }

    void nomearTabela(const QString& nome)
    {
        // The field is not cleared first, so a test that names another table after a refusal has
        // to empty it itself.
        janela().EdTabela->setFocus();
        testsupport::typeIntoFocus(nome);
    }

    void escolherChave(int indice)
    {
        // The index counts the names in the order the columns were inserted, starting at 0. The
        // focus has to be in this list, since escolher sends its keys there.
        janela().ComboChave->setFocus();
        escolher(indice);
        clicar(janela().SpeedButton4);
    }

private slots:
    void init()
    {
        // The new folder has to exist before the state below takes its path.
        pasta_ = std::make_unique<testsupport::ServerFolder>();
        const testsupport::ServerLogin login = testsupport::serverLogin();
        // The whole state is replaced, so nothing carries over from an earlier test and no
        // database is named yet. The slash is part of the program path, because file names such as
        // "BD/Base.fdb" are appended to it directly.
        Estado() = EstadoAplicacao{pasta_->path() + QLatin1Char('/'), {}, {}, login.user, login.password};
    }

    void cleanup()
    {
        // The window goes first because it works on DADOS, then DADOS lets go of its connection,
        // and then the database it was connected to is removed. QtTest calls this after a failed
        // test too.
        janela_.reset();
        DestruirDADOS();
        db_.reset();
        // A global flag that outlives the window, so it is put back by hand for the next test.
        CriandoProtecao = false;
    }

    void pageControlsAndTheirCaptions()
    {
        conectar();
        abrir();
        QCOMPARE(janela().objectName(), QStringLiteral("frmTabelas"));
        QCOMPARE(janela().windowTitle(), QStringLiteral("Criar Tabelas"));
        QCOMPARE(janela().PageControl1->count(), 3);
        QCOMPARE(janela().PageControl1->tabText(0), QStringLiteral("Criar Tabela"));
        QCOMPARE(janela().PageControl1->tabText(1), QStringLiteral("Alterar Tabela"));
        QCOMPARE(janela().PageControl1->tabText(2), QStringLiteral("Proteger com Senha"));
        // The global pointer has to name the open window; the end of this test checks that it is
        // cleared on destruction.
        QCOMPARE(frmTabelas, &janela());
        // Tipo values are used as positions in this list, so each word has to stand at the same
        // index as in PalavrasTipo.
        for (int i = 0; i < janela().ComboTipo->count(); ++i)
            QCOMPARE(janela().ComboTipo->itemText(i), PalavrasTipo().at(i));
        QCOMPARE(janela().ComboTipo->currentIndex(), -1);
        QCOMPARE(janela().SpeedButton1->text(), QStringLiteral("&Inserir"));
        QCOMPARE(janela().SpeedButton4->text(), QStringLiteral("Inserir Chave"));
        QCOMPARE(janela().SpeedButton3->text(), QStringLiteral("&Criar Tabela"));
        QCOMPARE(janela().Unico->text(), QString::fromUtf8("Campo Único"));
        QCOMPARE(janela().Obrigatorio->text(), QString::fromUtf8("Campo Obrigatório"));
        QVERIFY(!janela().edTamanho->isReadOnly() && !janela().EdPrecisao->isReadOnly());

        // Tab order, and buttons never take the focus.
        const QWidget* ordem[] = {janela().EdTabela, janela().edCampo, janela().ComboTipo, janela().edTamanho,
                                  janela().EdPrecisao, janela().Unico, janela().Obrigatorio, janela().Lista,
                                  janela().ComboChave};
        // The focus is compared before each Tab, starting with the field abrir left it in. The Tab
        // sent from the last control has no expectation of its own.
        for (const QWidget* esperado : ordem) {
            QCOMPARE(QApplication::focusWidget(), esperado);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // With no focus policy a click leaves the cursor in the field being edited, so that
        // field's leave handling does not run before the button's action.
        // insertCleansTheNamesStillBeingTyped covers what follows from that.
        for (const QToolButton* botao : {janela().SpeedButton1, janela().SpeedButton3, janela().SpeedButton4})
            QCOMPARE(botao->focusPolicy(), Qt::NoFocus);
        // Closing hides the window while janela_ still owns it; the global pointer is compared
        // only after the object itself is destroyed.
        frmTabelas->close();
        janela_.reset();
        QCOMPARE(frmTabelas, nullptr);
    }

    void keysMoveTheFocusAndEscCloses()
    {
        conectar();
        abrir();
        const struct {
            Qt::Key tecla;
            QWidget* destino;
        } passos[] = {
            {Qt::Key_Return, janela().edCampo},  {Qt::Key_Up, janela().EdTabela},
            {Qt::Key_Down, janela().edCampo},    {Qt::Key_Enter, janela().ComboTipo},
            {Qt::Key_Return, janela().edTamanho}, {Qt::Key_Return, janela().EdPrecisao},
            {Qt::Key_Return, janela().edTamanho},  // Enter in the precision goes back
            {Qt::Key_Down, janela().EdPrecisao}, {Qt::Key_Up, janela().edTamanho},
            {Qt::Key_Up, janela().ComboTipo},
        };
        // The steps form one path: each key acts on the control the step before it reached, so
        // inserting or reordering entries changes the meaning of those after it.
        for (const auto& passo : passos) {
            testsupport::pressKey(passo.tecla);
            QCOMPARE(QApplication::focusWidget(), passo.destino);
        }
        QCOMPARE(janela().ComboTipo->currentIndex(), -1);  // the arrows before it never chose a word
        // Escape hides the window but does not delete it, so it can still be asked for its
        // visibility here.
        testsupport::pressKey(Qt::Key_Escape);
        QVERIFY(!janela().isVisible());
    }

    void typingAndLeavingTheFields()
    {
        conectar();
        abrir();
        sys::ScriptedResponder responder;
        // Two stages are checked: letters turn to capitals while typing, accents and symbols
        // included, and leaving the field then strips them, from "AÇÃO-2 (NOVO)" to "ACAO2NOVO".
        testsupport::typeIntoFocus(QString::fromUtf8("ação-2 (novo)"));
        QCOMPARE(janela().EdTabela->text(), QString::fromUtf8("AÇÃO-2 (NOVO)"));
        testsupport::pressKey(Qt::Key_Return);
        QCOMPARE(janela().EdTabela->text(), QStringLiteral("ACAO2NOVO"));
        // A name made of symbols alone is cleaned to nothing, and Return still moves on to the
        // type list without a message.
        testsupport::typeIntoFocus(QStringLiteral("---"));
        testsupport::pressKey(Qt::Key_Return);
        QCOMPARE(janela().edCampo->text(), QString());

        // An INTEIRO column takes no size, so leaving the list makes both size fields read-only;
        // choosing NUMERICO afterwards has to open them again.
        escolher(Tipo::INTEIRO);
        testsupport::pressKey(Qt::Key_Return);  // leaving the type list sets the size fields' states
        QVERIFY(janela().edTamanho->isReadOnly() && janela().EdPrecisao->isReadOnly());
        // Return went on to the size field even though it is read-only, so one Up is enough to get
        // back to the type list.
        testsupport::pressKey(Qt::Key_Up);
        escolher(Tipo::NUMERICO);
        testsupport::pressKey(Qt::Key_Return);
        QVERIFY(!janela().edTamanho->isReadOnly() && !janela().EdPrecisao->isReadOnly());

        // Of the four characters "1" and "5" stay; a single beep is expected for the whole run.
        // The count goes on to 2 with the "x" typed into the precision below.
        testsupport::typeIntoFocus(QStringLiteral("1a,5"));
        QCOMPARE(janela().edTamanho->text(), QStringLiteral("15"));  // a size holds digits only
        QCOMPARE(responder.beeps(), 1);
        testsupport::pressKey(Qt::Key_Backspace);
        QCOMPARE(janela().edTamanho->text(), QStringLiteral("1"));
        testsupport::pressKey(Qt::Key_Return);
        testsupport::typeIntoFocus(QStringLiteral("x2"));
        QCOMPARE(janela().EdPrecisao->text(), QStringLiteral("2"));
        QCOMPARE(responder.beeps(), 2);
        // Rejected characters cause a beep and no dialog.
        QCOMPARE(responder.texts(), QStringList());
    }

    // Whatever way text reaches the size field, only digits stay.
    void sizeFieldsHoldDigitsOnly_data()
    {
        QTest::addColumn<QString>("como");
        QTest::addColumn<QString>("texto");
        // The field already holds "5" when the text arrives, so "5" here means that the whole
        // input was turned away and "512" that "12" was added behind it.
        QTest::addColumn<QString>("fica");
        // Beeps for one field; the test runs over two fields and expects twice the number.
        QTest::addColumn<int>("bipes");
        // Text arriving in one event is taken or refused as a whole: "1x2" does not leave its
        // digits behind.
        QTest::newRow("several characters in one key") << "key" << "1x2" << "5" << 1;
        QTest::newRow("an emoji") << "key" << QString::fromUtf8("\U0001F600") << "5" << 1;
        QTest::newRow("digits in one key") << "key" << "12" << "512" << 0;
        // Refusal is silent for a composed or pasted text; a beep belongs to key events.
        QTest::newRow("an input method's commit") << "compose" << "3a" << "5" << 0;
        QTest::newRow("a paste") << "paste" << "10), X INTEGER" << "5" << 0;
        QTest::newRow("digits pasted") << "paste" << "10" << "510" << 0;
    }

    void sizeFieldsHoldDigitsOnly()
    {
        QFETCH(QString, como);
        QFETCH(QString, texto);
        QFETCH(QString, fica);
        QFETCH(int, bipes);
        conectar();
        abrir();
        sys::ScriptedResponder responder;
        // No type has been chosen, so both fields are still editable, and each starts again from
        // empty.
        for (QLineEdit* campo : {janela().edTamanho, janela().EdPrecisao}) {
            campo->clear();
            campo->setFocus();
            testsupport::typeIntoFocus(QStringLiteral("5"));
            if (como == QLatin1String("key")) {
                // One key event carrying several characters, which typing them one by one would
                // not produce.
                QTest::sendKeyEvent(QTest::Click, campo, Qt::Key_unknown, texto, Qt::NoModifier);
            } else if (como == QLatin1String("compose")) {
                QInputMethodEvent composto;
                composto.setCommitString(texto);
                // An input method's commit reaches the field without a key press, so a filter on
                // keys alone would let "3a" through.
                QApplication::sendEvent(campo, &composto);
            } else {
                QApplication::clipboard()->setText(texto);
                campo->paste();  // as the field's context menu does
            }
            QCOMPARE(campo->text(), fica);
        }
        QCOMPARE(responder.beeps(), 2 * bipes);
    }

    void insertCleansTheNamesStillBeingTyped()
    {
        conectar();
        abrir();
        sys::ScriptedResponder responder;
        testsupport::typeIntoFocus(QString::fromUtf8("ação"));
        // Type and size are set from code so that the focus does not travel through the fields and
        // trigger their leave handling.
        janela().ComboTipo->setCurrentIndex(Tipo::TEXTO);
        janela().edTamanho->setText(QStringLiteral("50"));
        // Moving the focus away cleans the table name, which is why the uncleaned text is put back
        // below.
        janela().edCampo->setFocus();
        testsupport::typeIntoFocus(QStringLiteral("nome do cliente"));
        janela().EdTabela->setText(QString::fromUtf8("AÇÃO"));  // as if its field still had the focus

        // The click leaves the focus in the column name, so neither name has been cleaned at this
        // moment and the insert has to do it for both.
        clicar(janela().SpeedButton1);

        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(LinhasDe(janela().Lista), (QStringList{"CREATE TABLE ACAO (", "NOMEDOCLIENTE VARCHAR(50),"}));
        // The key list has to offer the cleaned name as well, since that name is what goes into
        // the PRIMARY KEY line.
        QCOMPARE(janela().ComboChave->itemText(0), QStringLiteral("NOMEDOCLIENTE"));
    }

    // The key's column loses its UNIQUE modifier, never letters of its name.
    void keyColumnLosesOnlyItsModifier()
    {
        conectar();
        abrir();
        sys::ScriptedResponder responder;
        nomearTabela(QStringLiteral("T"));
        // The two names carry the word UNIQUE at their beginning and end, so a plain search and
        // replace over the line would damage them.
        inserir({QStringLiteral("UNIQUEID"), Tipo::INTEIRO, {}, {}, true, true});
        inserir({QStringLiteral("NOMEUNIQUE"), Tipo::TEXTO, QStringLiteral("10"), {}, false, true});
        escolherChave(0);
        // "NOT NULL UNIQUE," loses just the word, which leaves the blank before the comma. The
        // second column is not part of the key and keeps its modifier.
        QCOMPARE(LinhasDe(janela().Lista), (QStringList{"CREATE TABLE T (", "UNIQUEID INTEGER NOT NULL ,",
                                                        "NOMEUNIQUE VARCHAR(10) UNIQUE,", "PRIMARY KEY (UNIQUEID)"}));
        clicar(janela().SpeedButton3);
        QCOMPARE(responder.texts(), QStringList{"Tabela Criada com Sucesso"});
        QCOMPARE(Catalogo::ChavePrimaria(DADOS->Query, QStringLiteral("T")), QStringList{"UNIQUEID"});
    }

    // BD/Base.fdb is there, the settings name no database (Config.dat gone, or its
    // connection lines never written): the program takes the database up again.
    void anExistingDatabaseWithoutItsConnectionLines_data()
    {
        // A null array means no settings file is written at all, which is different from an empty
        // file; the test asks isNull for that reason.
        QTest::addColumn<QByteArray>("config");
        // The lines expected ahead of the three the program adds. The section header is expected
        // even when there was no file before.
        QTest::addColumn<QStringList>("antes");
        QTest::newRow("no Config.dat") << QByteArray() << QStringList{"[BASE]"};
        QTest::newRow("[BASE] without a database")
            << QByteArray("[BASE]\r\nUSUARIO_BANCO=SYSDBA\r\n") << QStringList{"[BASE]", "USUARIO_BANCO=SYSDBA"};
    }

    void anExistingDatabaseWithoutItsConnectionLines()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, antes);
        CriarPastaBD(pasta_->path());
        const QString banco = pasta_->file(QStringLiteral("BD/Base.fdb"));
        const testsupport::ServerLogin login = testsupport::serverLogin();
        // The database is created ahead of the program, at the very path the designer would use
        // for a first database.
        fb::Database::createDatabase(QStringLiteral("localhost:") + banco, login.user, login.password, 16384,
                                     QStringLiteral("ISO8859_1"));
        // The inner block closes the file, and so flushes it, before CriarDADOS runs.
        if (!config.isNull()) {
            QFile arquivo(Estado().ArquivoConfig());
            QVERIFY(arquivo.open(QIODevice::WriteOnly) && arquivo.write(config) == config.size());
        }
        CriarDADOS();
        // The database file is there but nothing names it, so the program starts without a
        // connection.
        QVERIFY(!DADOS->Base.connected());
        abrir();
        sys::ScriptedResponder responder;
        nomearTabela(QStringLiteral("AGENDA"));
        inserir({QStringLiteral("NOME"), Tipo::TEXTO, QStringLiteral("60"), {}, false, false});

        clicar(janela().SpeedButton3);

        QCOMPARE(responder.texts(), QStringList{"Tabela Criada com Sucesso"});
        // The new keys are added behind what the section already held; USUARIO_BANCO in the second
        // case has to survive.
        QCOMPARE(LinhasDoArquivo(Estado().ArquivoConfig()),
                 antes + QStringList({"REDE=NAO", "IP=localhost", "TABELA=" + banco}));
        QVERIFY(!QFile::exists(pasta_->file(QStringLiteral("BD/Base.fbk"))));  // not made anew
        QCOMPARE(DADOS->Base.databaseName(), QStringLiteral("localhost:") + banco);
        QCOMPARE(ColunasDaTabela(QStringLiteral("AGENDA")), QStringList{"NOME|37|0|60|0"});
    }

    void insertChecks_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("tamanho");
        // Empty means the insert is accepted, and only then is the expected line looked at.
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("linha");  // the column line added when accepted
        QTest::newRow("no name") << "" << int(Tipo::TEXTO) << "10" << "Informe um Nome para o Campo" << "";
        QTest::newRow("no type") << "X" << int(Tipo::Nenhum) << "10" << "Selecione um Tipo de Campo para :X" << "";
        QTest::newRow("TEXTO without size") << "X" << int(Tipo::TEXTO) << "" << "Informe o Tamanho do Campo para :X"
                                            << "";
        QTest::newRow("MEMORANDO without size")
            << "X" << int(Tipo::MEMORANDO) << "" << "Informe o Tamanho do Campo para :X" << "";
        // This name is already in the list because the test inserts NOME before it tries the row's
        // own column.
        QTest::newRow("name already listed")
            << "NOME" << int(Tipo::INTEIRO) << "" << QString::fromUtf8("Já Contém um Campo com Este Nome, Mude o Nome do Campo")
            << "";
        // "CREATE TABLE CIDADE (" contains the letters ID, so the duplicate check must compare
        // whole column names and not search the lines for the text.
        QTest::newRow("a name inside the table's name") << "ID" << int(Tipo::INTEIRO) << "" << "" << "ID INTEGER,";
        // Unlike TEXTO and MEMORANDO, NUMERICO is accepted with nothing in its size fields, which
        // leaves the bare comma in the line.
        QTest::newRow("NUMERICO without size or precision") << "X" << int(Tipo::NUMERICO) << "" << ""
                                                            << "X NUMERIC(,),";
    }

    void insertChecks()
    {
        QFETCH(QString, nome);
        QFETCH(int, tipo);
        QFETCH(QString, tamanho);
        QFETCH(QString, mensagem);
        QFETCH(QString, linha);
        conectar();
        abrir();
        nomearTabela(QStringLiteral("CIDADE"));
        inserir({QStringLiteral("NOME"), Tipo::TEXTO, QStringLiteral("40")});
        const QStringList antes = LinhasDe(janela().Lista);
        QCOMPARE(antes, (QStringList{"CREATE TABLE CIDADE (", "NOME VARCHAR(40),"}));

        // Created after the first insert, so the recorded texts belong to the second one alone.
        sys::ScriptedResponder responder;
        // preencher and a click instead of inserir, because inserir sets the focus itself and
        // would hide where the button leaves it.
        preencher({nome, tipo, tamanho});
        clicar(janela().SpeedButton1);
        if (mensagem.isEmpty()) {
            QCOMPARE(responder.texts(), QStringList());
            QCOMPARE(LinhasDe(janela().Lista), antes + QStringList{linha});
            // NOME from the first insert plus the new name; after a refusal it stays at one.
            QCOMPARE(janela().ComboChave->count(), 2);
            QCOMPARE(janela().ComboChave->currentIndex(), -1);  // offered, not chosen
            QCOMPARE(janela().edCampo->text(), QString());
            QCOMPARE(janela().ComboTipo->currentIndex(), -1);
            QCOMPARE(QApplication::focusWidget(), janela().EdTabela);
        } else {
            QCOMPARE(responder.texts(), QStringList{mensagem});
            QCOMPARE(LinhasDe(janela().Lista), antes);
            QCOMPARE(janela().ComboChave->count(), 1);
            QCOMPARE(janela().edCampo->text(), nome);  // fields unchanged
            QCOMPARE(janela().ComboTipo->currentIndex(), tipo);
            QCOMPARE(janela().edTamanho->text(), tamanho);
        }
    }

    // The example of a customer table: its six lines, and the table on the server.
    void clientesTable()
    {
        conectar();
        abrir();
        sys::ScriptedResponder responder;
        // A lambda because the same table is composed twice, once to be created and once to be
        // refused. The lower-case names are meant to arrive in capitals.
        const auto compor = [this] {
            nomearTabela(QStringLiteral("clientes"));
            inserir({QStringLiteral("codigo"), Tipo::INTEIRO, {}, {}, true});
            inserir({QStringLiteral("nome"), Tipo::TEXTO, QStringLiteral("50")});
            inserir({QStringLiteral("saldo"), Tipo::NUMERICO, QStringLiteral("10"), QStringLiteral("2")});
            escolherChave(0);
        };
        compor();
        // The closing ");" is the sixth line and is added by the create button, so the list is
        // compared with the first five before the click.
        const QStringList seisLinhas{"CREATE TABLE CLIENTES (", "CODIGO INTEGER NOT NULL,", "NOME VARCHAR(50),",
                                     "SALDO NUMERIC(10,2),", "PRIMARY KEY (CODIGO)", ");"};
        QCOMPARE(LinhasDe(janela().Lista), seisLinhas.mid(0, 5));
        clicar(janela().SpeedButton3);

        QCOMPARE(responder.texts(), QStringList{"Tabela Criada com Sucesso"});
        QCOMPARE(janela().Lista->count(), 0);  // the page is ready for the next table
        QCOMPARE(janela().EdTabela->text(), QString());
        QCOMPARE(janela().ComboChave->count(), 0);
        QVERIFY(DADOS->Base.connected());  // a new data module, connected again, sees the committed table
        QCOMPARE(ColunasDaTabela(QStringLiteral("CLIENTES")),
                 (QStringList{"CODIGO|8|0|0|1", "NOME|37|0|50|0", "SALDO|16|-2|10|0"}));
        QCOMPARE(Catalogo::ChavePrimaria(DADOS->Query, QStringLiteral("CLIENTES")), QStringList{"CODIGO"});

        // The same table again: the server refuses it and the list stays for mending.
        responder.clear();
        compor();
        clicar(janela().SpeedButton3);
        QCOMPARE(responder.texts().size(), 1);
        // After the program's prefix comes the server's own text, of which only the opening words
        // are compared.
        QVERIFY2(responder.texts().front().startsWith(PrefixoRecusa + QStringLiteral("unsuccessful metadata update")),
                 qPrintable(responder.texts().front()));
        QCOMPARE(responder.records().front().icon, sys::DialogIcon::Error);
        QCOMPARE(LinhasDe(janela().Lista), seisLinhas);
        // The refused statement is still in the query, exactly the six lines with a line end after
        // each.
        QCOMPARE(DADOS->Query.sql(), ComCrLf(seisLinhas));
    }

    void primaryKeyLines()
    {
        conectar();
        abrir();
        sys::ScriptedResponder responder;
        nomearTabela(QStringLiteral("T"));
        inserir({QStringLiteral("A"), Tipo::INTEIRO, {}, {}, true, true});
        inserir({QStringLiteral("B"), Tipo::TEXTO, QStringLiteral("10"), {}, true, true});
        inserir({QStringLiteral("C"), Tipo::DATA, {}, {}, false, true});

        // No key is chosen, so the button has to ask for one and drop the list down to help; the
        // popup appears through the event loop, hence the retrying check.
        clicar(janela().SpeedButton4);
        QCOMPARE(responder.texts(), QStringList{"Selecione um Campo para Chave"});
        QTRY_VERIFY(janela().ComboChave->view()->isVisible());
        janela().ComboChave->hidePopup();
        janela().activateWindow();  // the offscreen platform leaves the hidden list active
        QVERIFY(QTest::qWaitForWindowActive(&janela()));

        escolherChave(0);
        QCOMPARE(LinhasDe(janela().Lista), (QStringList{"CREATE TABLE T (", "A INTEGER NOT NULL ,",
                                                        "B VARCHAR(10) NOT NULL UNIQUE,", "C DATE UNIQUE,",
                                                        "PRIMARY KEY (A)"}));
        responder.clear();
        // The column is already in the key, so the choice is refused and the line stays "PRIMARY
        // KEY (A)" rather than "(A,A)".
        escolherChave(0);
        QCOMPARE(responder.texts(), QStringList{QString::fromUtf8("Já Existe esta Chave Primária")});
        QCOMPARE(janela().Lista->item(4)->text(), QStringLiteral("PRIMARY KEY (A)"));

        responder.clear();
        // A second key joins the existing line instead of adding another: "(A)" becomes "(A,B)". B
        // loses its UNIQUE at the same time, and C, outside the key, keeps it.
        escolherChave(1);
        const QStringList linhas{"CREATE TABLE T (", "A INTEGER NOT NULL ,", "B VARCHAR(10) NOT NULL ,",
                                 "C DATE UNIQUE,", "PRIMARY KEY (A,B)"};
        QCOMPARE(LinhasDe(janela().Lista), linhas);

        clicar(janela().SpeedButton3);  // the key's inner comma stays
        QCOMPARE(responder.texts(), QStringList{"Tabela Criada com Sucesso"});
        QCOMPARE(Catalogo::ChavePrimaria(DADOS->Query, QStringLiteral("T")), (QStringList{"A", "B"}));
    }

    void deleteKeyRemovesTheSelectedLine()
    {
        conectar();
        abrir();
        nomearTabela(QStringLiteral("T"));
        inserir({QStringLiteral("A"), Tipo::INTEIRO});
        inserir({QStringLiteral("B"), Tipo::DATA});
        janela().Lista->setFocus();
        // Row 0 is the opening "CREATE TABLE T (" line, which can be deleted like any other.
        janela().Lista->setCurrentRow(0);
        testsupport::pressKey(Qt::Key_Delete);
        QCOMPARE(LinhasDe(janela().Lista), (QStringList{"A INTEGER,", "B DATE,"}));
        QCOMPARE(janela().ComboChave->count(), 2);  // names stay offered as keys

        janela().EdTabela->setFocus();
        // The insert puts the opening line back because the list has none, but at the end, so it
        // lands behind A and B and before the new column.
        inserir({QStringLiteral("C"), Tipo::VALOR});
        QCOMPARE(LinhasDe(janela().Lista),
                 (QStringList{"A INTEGER,", "B DATE,", "CREATE TABLE T (", "C DECIMAL(18,2),"}));
    }

    // What the user may type reaches the server as typed; its refusal is shown and
    // the list stays, closed, for mending.
    void refusedStatementKeepsTheList_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("tamanho");
        QTest::addColumn<QString>("precisao");
        // The expected list after the click: the last column has lost its trailing comma and ");"
        // has been added, and both stay after the refusal.
        QTest::addColumn<QStringList>("linhas");
        // The name is cleaned to nothing, which leaves two blanks before the parenthesis.
        QTest::newRow("table name of symbols only")
            << "---" << "A" << int(Tipo::INTEIRO) << "" << "" << QStringList{"CREATE TABLE  (", "A INTEGER", ");"};
        // The cleaning that removes blanks, hyphens and parentheses leaves a comma or semicolon in
        // place, so these rows get past the insert and it is the server that refuses them.
        QTest::newRow("comma in a name")
            << "T" << "A,B" << int(Tipo::INTEIRO) << "" << "" << QStringList{"CREATE TABLE T (", "A,B INTEGER", ");"};
        QTest::newRow("semicolon in a name")
            << "T" << "A;B" << int(Tipo::INTEIRO) << "" << "" << QStringList{"CREATE TABLE T (", "A;B INTEGER", ");"};
        QTest::newRow("reserved word")
            << "T" << "DATE" << int(Tipo::DATA) << "" << "" << QStringList{"CREATE TABLE T (", "DATE DATE", ");"};
        QTest::newRow("NUMERICO with an empty size") << "T" << "SALDO" << int(Tipo::NUMERICO) << "" << "2"
                                                     << QStringList{"CREATE TABLE T (", "SALDO NUMERIC(,2)", ");"};
        // A comma no longer reaches the size (sizeFieldsHoldDigitsOnly).
    }

    void refusedStatementKeepsTheList()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, nome);
        QFETCH(int, tipo);
        QFETCH(QString, tamanho);
        QFETCH(QString, precisao);
        QFETCH(QStringList, linhas);
        conectar();
        abrir();
        sys::ScriptedResponder responder;
        nomearTabela(tabela);
        testsupport::pressKey(Qt::Key_Up);  // leaves the name field, which cleans it
        janela().EdTabela->setFocus();
        inserir({nome, tipo, tamanho, precisao});
        clicar(janela().SpeedButton3);

        QCOMPARE(responder.texts().size(), 1);
        const QString mensagem = responder.texts().front();
        // The extra ten characters make sure that some text from the server follows the prefix.
        QVERIFY2(mensagem.startsWith(PrefixoRecusa) && mensagem.size() > PrefixoRecusa.size() + 10,
                 qPrintable(mensagem));
        QCOMPARE(LinhasDe(janela().Lista), linhas);
        QCOMPARE(DADOS->Query.sql(), ComCrLf(linhas));
        // conectar puts the connection into the state and writes no file, so a settings file here
        // would come from the refused create.
        QVERIFY(!QFile::exists(Estado().ArquivoConfig()));

        // Mended line by line with the Delete key, the page creates a table again.
        janela().Lista->setFocus();
        // Row 0 is selected anew each time because the delete acts on the current line; the loop
        // ends when the closing line is gone too.
        while (janela().Lista->count() > 0) {
            janela().Lista->setCurrentRow(0);
            testsupport::pressKey(Qt::Key_Delete);
        }
        // The refusal left the old table name in the field, and nomearTabela would type behind it.
        janela().EdTabela->clear();
        nomearTabela(QStringLiteral("MENDADA"));
        inserir({QStringLiteral("X"), Tipo::INTEIRO});
        clicar(janela().SpeedButton3);
        // The count includes the refusal from before, so one further message is expected.
        QCOMPARE(responder.texts().size(), 2);
        QCOMPARE(responder.texts().back(), QStringLiteral("Tabela Criada com Sucesso"));
    }

    void emptyListChangesNothing()
    {
        // Created before anything else so that a dialog during start-up would be recorded too.
        sys::ScriptedResponder responder;
        CriarDADOS();  // no database yet: nothing must be created for an empty list
        abrir();
        clicar(janela().SpeedButton3);
        QCOMPARE(responder.texts(), QStringList{"Insira ao menos um campo antes de criar a tabela."});
        QCOMPARE(janela().Lista->count(), 0);
        QVERIFY(!QFile::exists(Estado().CaminhoApp + QStringLiteral("BD/Base.fdb")));
        QVERIFY(!QFile::exists(Estado().ArquivoConfig()));
    }

    void mensagemEndsTheCommandOnNo()
    {
        conectar();
        abrir();
        sys::ScriptedResponder responder;
        // One answer is queued, for the first question. The second question has none and must end
        // the command by throwing EAbort.
        responder.answer(sys::ButtonYes);
        janela().Mensagem(QStringLiteral("Excluir Tabela"), QStringLiteral("Excluir a tabela CLIENTES?"));
        QVERIFY_THROWS_EXCEPTION(sys::EAbort, janela().Mensagem(QStringLiteral("Excluir Tabela"), QStringLiteral("?")));
        // The question that ended in the exception is recorded as well.
        QCOMPARE(responder.records().size(), size_t(2));
        const sys::DialogRecord& pergunta = responder.records().front();
        QCOMPARE(pergunta.caption, QStringLiteral("Excluir Tabela"));
        QCOMPARE(pergunta.text, QStringLiteral("Excluir a tabela CLIENTES?"));
        QCOMPARE(pergunta.icon, sys::DialogIcon::Question);
        QCOMPARE(pergunta.buttons, sys::DialogButtons(sys::ButtonYes | sys::ButtonNo));
        // With No as the default, a hasty Enter does not confirm the deletion.
        QCOMPARE(pergunta.defaultButton, sys::ButtonNo);
    }

    void firstDatabaseWithoutTheBDFolder()
    {
        // CriarPastaBD is not called, so creating the first database has no folder to write to and
        // fails.
        CriarDADOS();
        abrir();
        sys::ScriptedResponder responder;
        nomearTabela(QStringLiteral("T"));
        inserir({QStringLiteral("A"), Tipo::INTEIRO});
        clicar(janela().SpeedButton3);
        QCOMPARE(responder.texts(), QStringList{"ERROR : CreateDataBase"});
        // The list has already been closed with ");" when the creation fails, and it stays that
        // way.
        QCOMPARE(LinhasDe(janela().Lista), (QStringList{"CREATE TABLE T (", "A INTEGER", ");"}));
        // Neither the file nor the state may name a database that was not created.
        QVERIFY(!QFile::exists(Estado().ArquivoConfig()));
        QCOMPARE(Estado().ServidorIP, QString());
    }

    // A failed backup is reported and the new database is still recorded and used: the
    // restore, which would first drop the database, runs only from a backup just made.
    void firstDatabaseWhenTheBackupFails()
    {
        CriarPastaBD(pasta_->path());
        // A folder with the backup's name occupies the path, so the backup fails on any account
        // while the database itself can still be created.
        QVERIFY(QDir().mkdir(pasta_->file(QStringLiteral("BD/Base.fbk"))));  // no file can be written there
        CriarDADOS();
        abrir();
        sys::ScriptedResponder responder;
        nomearTabela(QStringLiteral("T"));
        inserir({QStringLiteral("A"), Tipo::INTEIRO});
        clicar(janela().SpeedButton3);
        const QStringList textos = responder.texts();
        // Two messages in order: the backup error, which names the file, and then the success of
        // the table.
        QCOMPARE(textos.size(), 2);
        QVERIFY2(textos[0].startsWith(QStringLiteral("Erro: ")) && textos[0].contains(QStringLiteral("Base.fbk")),
                 qPrintable(textos[0]));
        QCOMPARE(textos[1], QStringLiteral("Tabela Criada com Sucesso"));
        QCOMPARE(Estado().CaminhoBanco, pasta_->file(QStringLiteral("BD/Base.fdb")));
        QVERIFY(DADOS->Base.connected());
    }

    // First start with no settings file: No to the question opens the designer, whose
    // first table creates the database, its backup and the connection settings.
    void firstUseCreatesTheDatabase()
    {
        CriarPastaBD(pasta_->path());
        const QString banco = pasta_->file(QStringLiteral("BD/Base.fdb"));
        TForm1 form(pasta_->path());
        // Set after the form is built and before CriarDADOS connects. There is no settings file
        // here to supply the password, as there is in mainWindowOpensTheDesigner.
        Estado().SenhaBanco = testsupport::serverLogin().password;
        CriarDADOS();
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonNo);
        QString janelaAberta;
        bool terminou = false;
        // Registered before the form is shown, since the modal window takes over from there. The
        // locals captured by reference stay alive until the wait below ends. A failed QVERIFY
        // leaves just the lambda, so `terminou` stays false and that wait fails as well.
        testsupport::whenModal([&](QWidget* modal) {
            janelaAberta = modal->objectName() + QLatin1Char('|') + modal->windowTitle();
            auto* designer = qobject_cast<TfrmTabelas*>(modal);
            QVERIFY(designer && QTest::qWaitForWindowActive(modal));
            QCOMPARE(QApplication::focusWidget(), designer->EdTabela);
            testsupport::typeIntoFocus(QStringLiteral("agenda"));
            testsupport::pressKey(Qt::Key_Return);
            testsupport::typeIntoFocus(QStringLiteral("nome"));
            testsupport::pressKey(Qt::Key_Return);
            escolher(Tipo::TEXTO);
            testsupport::pressKey(Qt::Key_Return);
            testsupport::typeIntoFocus(QStringLiteral("60"));
            // The focus is still in the size field; the click takes the typed values from there.
            clicar(designer->SpeedButton1);
            clicar(designer->SpeedButton3);
            QVERIFY(QTest::qWaitForWindowActive(modal));  // back from the progress window
            // Closes the modal window so that the form's call returns.
            testsupport::pressKey(Qt::Key_Escape);
            terminou = true;
        });
        form.show();
        // Both conditions are needed: the flag is set before the modal window is gone. The long
        // limit leaves room for creating the database and its backup on the server.
        QTRY_VERIFY_WITH_TIMEOUT(terminou && !QApplication::activeModalWidget(), 60000);

        QCOMPARE(janelaAberta, QStringLiteral("frmTabelas|Criar Tabelas"));
        // The first-access question and the success message, so the backup reported no error on
        // the way.
        QCOMPARE(responder.texts().size(), 2);
        QCOMPARE(responder.records().front().caption, QStringLiteral("Primeiro Acesso ao Sistema"));
        QCOMPARE(responder.texts().back(), QStringLiteral("Tabela Criada com Sucesso"));
        QVERIFY(QFile::exists(banco));
        QVERIFY(QFile::exists(pasta_->file(QStringLiteral("BD/Base.fbk"))));
        QCOMPARE(LinhasDoArquivo(Estado().ArquivoConfig()),
                 (QStringList{"[BASE]", "REDE=NAO", "IP=localhost", "TABELA=" + banco}));
        QCOMPARE(Estado().ServidorIP, QStringLiteral("localhost"));
        QCOMPARE(Estado().CaminhoBanco, banco);
        QVERIFY(DADOS->Base.connected());
        QCOMPARE(DADOS->Base.databaseName(), QStringLiteral("localhost:") + banco);
        QCOMPARE(ColunasDaTabela(QStringLiteral("AGENDA")), QStringList{"NOME|37|0|60|0"});
        // The number is cast because Consultar reads its columns as text.
        QCOMPARE(Consultar(QStringLiteral("SELECT CAST(MON$PAGE_SIZE AS VARCHAR(6)) FROM MON$DATABASE")),
                 QStringList{"16384"});
    }

    void mainWindowOpensTheDesigner_data()
    {
        QTest::addColumn<QString>("comando");
        // The value is the object name of the control that gets used, compared again further down
        // to pick between click and trigger.
        QTest::newRow("menu item") << "CriarTabelas1";
        QTest::newRow("tool button") << "btTabelas";
    }

    void mainWindowOpensTheDesigner()
    {
        QFETCH(QString, comando);
        db_ = std::make_unique<testsupport::TestDatabase>();
        // conectar is not used here: the connection has to come from this file, which is therefore
        // written before the form and DADOS are created.
        ini::IniFile config(pasta_->file(QStringLiteral("Config.dat")));
        config.WriteString(QStringLiteral("BASE"), QStringLiteral("IP"), testsupport::serverLogin().host);
        config.WriteString(QStringLiteral("BASE"), QStringLiteral("TABELA"), db_->path());
        config.WriteString(QStringLiteral("BASE"), QStringLiteral("SENHA_BANCO"), testsupport::serverLogin().password);
        TForm1 form(pasta_->path());
        CriarDADOS();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        auto* menu = testsupport::control<QAction>(&form, QStringLiteral("CriarTabelas1"));
        QCOMPARE(menu->text(), QStringLiteral("Criar e Alterar &Tabelas"));
        auto* botao = testsupport::control<QToolButton>(&form, QStringLiteral("btTabelas"));
        QCOMPARE(botao->defaultAction()->text(), QStringLiteral("&Tabelas"));
        // In the tool bar, between separators, right before the calculator.
        QStringList ordem;
        // Turns the tool bar into plain names with "|" for a separator, so that the order can be
        // compared as a list and printed when it differs.
        for (QAction* acao : form.ToolBar1->actions()) {
            QWidget* w = form.ToolBar1->widgetForAction(acao);
            ordem << (acao->isSeparator() ? QStringLiteral("|") : w ? w->objectName() : acao->text());
        }
        const qsizetype posicao = ordem.indexOf(QStringLiteral("btTabelas"));
        // Above 0 rules out both "not found" (-1) and the first place, where posicao - 1 would
        // fall before the list.
        QVERIFY2(posicao > 0 && ordem.mid(posicao - 1, 4) == (QStringList{"|", "btTabelas", "|", "btCalculadora"}),
                 qPrintable(ordem.join(' ')));

        QString aberta;
        // Has to be registered before the command: the click or trigger returns only once the
        // modal window has closed, and this callback is what closes it.
        testsupport::whenModal([&](QWidget* modal) {
            aberta = modal->objectName();
            QVERIFY(QTest::qWaitForWindowActive(modal));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        if (comando == QStringLiteral("btTabelas"))
            QTest::mouseClick(botao, Qt::LeftButton);
        else
            menu->trigger();
        QCOMPARE(aberta, QStringLiteral("frmTabelas"));
        QCOMPARE(frmTabelas, nullptr);  // released when it closed
    }
};

// All tests share one process and one QApplication, so globals such as DADOS and Estado() live on
// between them; init and cleanup keep them apart.
QTEST_MAIN(TestCriarTabelas)
#include "tst_criar_tabelas.moc"
