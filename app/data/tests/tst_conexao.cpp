/*
 * Drives the connection dialog against two databases on a live server and checks what a test and a
 * save leave behind. A run goes init(), one test, cleanup(): atual_ is what the program is
 * connected to, outro_ is what gets typed into the fields, and abrir() builds the dialog over the
 * program state set up before it. After the clicks the tests compare places that must agree: the
 * message boxes, Config.dat, Estado() and the shared DADOS connection. A failed test or a failed
 * write has to leave the last three as they were.
 */
#include "LoginTeste.h"
#include "base/Configuracao.h"
#include "data/Configurar_Conexao.h"
#include "data/DataModule.h"
#include "data/UsuariosSistema.h"
#include "ini/IniFile.h"
#include "shell/Unit1.h"
#include "sys/Dialogs.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Widgets.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

namespace {

const QString Sucesso = QString::fromUtf8("Conexão Realizada com Sucesso");
const QString Salva = QString::fromUtf8("Conexão Salva com Sucesso");
// A prefix, not a whole message: the reason follows it, so the tests use startsWith where they use
// equality for the two above.
const QString Falhou = QString::fromUtf8("Conexão Falhou. Erro: ");

// A file that cannot be opened gives a marker and not an empty array, so a missing Config.dat is
// told apart from an empty one when the contents before and after are compared.
QByteArray Conteudo(const QString& caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<sem arquivo>");
}

// The file names the picker's view offers in its current folder.
QStringList Oferecidos(QFileDialog* dialogo)
{
    // The object name Qt gives the list inside its own file dialog; a native dialog has no such
    // child, so this depends on the non-native one that filePicker() checks for.
    auto* vista = dialogo->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QStringList nomes;
    // Rows are counted under the view's root index, which is the folder on display; the model's
    // top level would give the root of the file system instead.
    for (int i = 0; i < vista->model()->rowCount(vista->rootIndex()); ++i)
        nomes << vista->model()->index(i, 0, vista->rootIndex()).data().toString();
    // Makes the result independent of the view's own order. The comparison is by character code,
    // so "BASE.FDB" comes before "Base.fdb".
    nomes.sort();
    return nomes;
}

}  // namespace

// The connection dialog, driven with keys and clicks as a user would.
class TestConexao : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> pasta_;            // the program folder
    std::optional<testsupport::TestDatabase> atual_;  // the database the program uses
    std::optional<testsupport::TestDatabase> outro_;  // the one the user points it at
    std::unique_ptr<TfrmConexao> janela_;

    QString arquivoConfig() const { return pasta_->path() + QStringLiteral("/Config.dat"); }

    // Builds the dialog anew, so settings and Estado() must be in place before the call. Waiting
    // for the active window matters because focus and key events go astray without it. It returns
    // a reference, so it cannot use QVERIFY, which returns nothing, and ends the run with qFatal
    // instead.
    TfrmConexao& abrir()
    {
        janela_ = std::make_unique<TfrmConexao>(nullptr);
        janela_->show();
        if (!QTest::qWaitForWindowActive(janela_.get()))
            qFatal("the connection dialog did not become active");
        return *janela_;
    }

    static void clicar(QWidget* botao) { QTest::mouseClick(botao, Qt::LeftButton); }

    // Clears first, as the dialog may have filled the field from the saved settings and the typed
    // text would otherwise be added to them.
    static void digitar(QLineEdit* campo, const QString& texto)
    {
        campo->setFocus();
        campo->clear();
        testsupport::typeText(campo, texto);
    }

private slots:
    // The order counts: the databases must exist before Estado() can name one, and Estado() must
    // be filled before CriarDADOS(), which connects with it.
    void init()
    {
        pasta_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(pasta_->path() + QStringLiteral("/BD")));
        TABLARO_FRESH_DATABASE(atual_);
        TABLARO_FRESH_DATABASE(outro_);
        const testsupport::ServerLogin login = testsupport::serverLogin();
        Estado() = EstadoAplicacao {pasta_->path() + QLatin1Char('/'), login.host, atual_->path(), login.user,
                                    login.password};
        CriarDADOS();
        QVERIFY(DADOS->Base.connected());
    }

    // Undoes init() backwards: the dialog and the data module hold connections, so both go before
    // the databases they are connected to.
    void cleanup()
    {
        janela_.reset();
        DestruirDADOS();
        // The memory of databases already let in outlives the data module, so it has to be emptied
        // separately for the login counts to start from nothing.
        EsquecerBancosAdmitidos();
        atual_.reset();
        outro_.reset();
    }

    void controlsKeysAndCaption()
    {
        TfrmConexao& janela = abrir();
        QCOMPARE(janela.objectName(), QStringLiteral("frmConexao"));
        QCOMPARE(janela.windowTitle(), QString::fromUtf8("Configurar Conexão"));
        QCOMPARE(janela.CheckRede->text(), QStringLiteral("Usar em Rede"));
        QCOMPARE(janela.SpeedButton1->text(), QStringLiteral(">>"));
        QCOMPARE(janela.SpeedButton2->text(), QString::fromUtf8("&Testar Conexão"));
        QCOMPARE(janela.SpeedButton3->text(), QString::fromUtf8("&Gravar Conexão"));
        for (QToolButton* botao : {janela.SpeedButton1, janela.SpeedButton2, janela.SpeedButton3}) {
            // Without focus the buttons stay out of the key order checked below, and clicking one
            // does not take the focus from the field being edited.
            QCOMPARE(botao->focusPolicy(), Qt::NoFocus);
            QCOMPARE(botao->cursor().shape(), Qt::PointingHandCursor);
        }
        // The lambda runs on the spot, so the finished list can be const.
        const QStringList rotulos = [&] {
            QStringList textos;
            for (const QLabel* rotulo : janela.findChildren<QLabel*>())
                textos << rotulo->text();
            return textos;
        }();
        QVERIFY(rotulos.contains(QStringLiteral("IP/ Host do Servidor:")));
        QVERIFY(rotulos.contains(QString::fromUtf8("Endereço do Banco:")));

        // Enter and Down go forward in tab order, Up goes back, Esc closes.
        janela.Edit1->setFocus();
        // The walk is Edit1, Edit2, CheckRede, Edit2, Edit1, Edit2. Key_Return is the main key and
        // Key_Enter the one on the keypad; both must go forward.
        const std::pair<Qt::Key, QWidget*> passos[] = {{Qt::Key_Return, janela.Edit2},
                                                       {Qt::Key_Down, janela.CheckRede},
                                                       {Qt::Key_Up, janela.Edit2},
                                                       {Qt::Key_Up, janela.Edit1},
                                                       {Qt::Key_Enter, janela.Edit2}};
        for (const auto& [tecla, esperado] : passos) {
            // The key goes to whichever widget holds the focus, so each step begins where the one
            // before it ended.
            QTest::keyClick(QApplication::focusWidget(), tecla);
            // Lets a focus change that was queued take place before it is compared.
            QCoreApplication::processEvents();
            QCOMPARE(QApplication::focusWidget(), esperado);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!janela.isVisible());
    }

    void fieldsKeepWhatIsTyped()
    {
        TfrmConexao& janela = abrir();
        digitar(janela.Edit1, QStringLiteral("Servidor.Local"));
        // Mixed case, an accent and a blank in one path: changing the case, trimming or a narrower
        // encoding would show up in the comparison.
        digitar(janela.Edit2, QString::fromUtf8("/dados/Clientes/Base São.fdb"));
        QCOMPARE(janela.Edit1->text(), QStringLiteral("Servidor.Local"));
        QCOMPARE(janela.Edit2->text(), QString::fromUtf8("/dados/Clientes/Base São.fdb"));
    }

    // Just the exact text "SIM" ticks the box; "sim" counts as unticked, so the comparison is
    // case-sensitive.
    void opensWithTheSavedValues_data()
    {
        QTest::addColumn<QString>("rede");
        QTest::addColumn<bool>("marcada");
        QTest::newRow("SIM") << "SIM" << true;
        QTest::newRow("sim in lower case") << "sim" << false;
        QTest::newRow("NAO") << "NAO" << false;
    }

    void opensWithTheSavedValues()
    {
        QFETCH(QString, rede);
        QFETCH(bool, marcada);
        // The dialog takes its values while it is being opened, so the file has to be written
        // before abrir().
        ini::IniFile config(arquivoConfig());
        config.WriteString(QStringLiteral("BASE"), QStringLiteral("REDE"), rede);
        config.WriteString(QStringLiteral("BASE"), QStringLiteral("IP"), QStringLiteral("servidor"));
        config.WriteString(QStringLiteral("BASE"), QStringLiteral("TABELA"), QStringLiteral("/dados/Base.fdb"));
        TfrmConexao& janela = abrir();
        QCOMPARE(janela.CheckRede->isChecked(), marcada);
        QCOMPARE(janela.Edit1->text(), QStringLiteral("servidor"));
        QCOMPARE(janela.Edit2->text(), QStringLiteral("/dados/Base.fdb"));
    }

    void withoutConfigEverythingIsEmpty()
    {
        TfrmConexao& janela = abrir();
        QVERIFY(janela.Edit1->text().isEmpty() && janela.Edit2->text().isEmpty() && !janela.CheckRede->isChecked());
        // Opening the dialog must not create the file as a side effect of reading it.
        QVERIFY(!QFile::exists(arquivoConfig()));
    }

    // A test then a save: the file, the state and the shared connection take the new pair.
    void testedPairIsSavedAndTheProgramReconnects()
    {
        // A marker that exists in outro_ alone: finding it later through DADOS proves which
        // database the shared connection really reached.
        outro_->exec(QStringLiteral("CREATE TABLE OUTRA (ID INTEGER)"));
        TfrmConexao& janela = abrir();
        // Collects the message boxes raised from here on; without it a click that raises one would
        // wait for a user.
        sys::ScriptedResponder responder;
        digitar(janela.Edit1, testsupport::serverLogin().host);
        digitar(janela.Edit2, outro_->path());
        clicar(janela.CheckRede);
        clicar(janela.SpeedButton2);
        QCOMPARE(responder.texts(), QStringList {Sucesso});
        // IB is the dialog's own connection, separate from DADOS->Base; a good test leaves it
        // open.
        QVERIFY(janela.IB.connected());
        clicar(janela.SpeedButton3);
        // The list accumulates, so a second test during the save would show as Sucesso, Sucesso,
        // Salva.
        QCOMPARE(responder.texts(), (QStringList {Sucesso, Salva}));  // not tested again

        // Compared line by line, which fixes the CRLF line ends and the order of the keys as well
        // as the values. REDE is SIM because the box was clicked once from its unticked start.
        QCOMPARE(
            QString::fromLatin1(Conteudo(arquivoConfig())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
            (QStringList {"[BASE]", "REDE=SIM", "IP=" + testsupport::serverLogin().host, "TABELA=" + outro_->path()}));
        QCOMPARE(Estado().ConexaoBanco(), outro_->connectionString());
        QVERIFY(DADOS->Base.connected());
        QCOMPARE(DADOS->Base.databaseName(), outro_->connectionString());
        DADOS->Query.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'OUTRA'"));
        DADOS->Query.open();
        QVERIFY(DADOS->Query.next());
        // One row means that OUTRA is there, so the program reads from outro_; in atual_ the count
        // would be 0.
        QCOMPARE(DADOS->Query.asInt64(0), std::int64_t(1));
        DADOS->Query.close();
        QVERIFY(janela.isVisible());  // the dialog stays open
    }

    void savingAProtectedDatabaseAsksItsLogin_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::newRow("right pair") << "certa";
        QTest::newRow("wrong password") << "errada";
    }

    // The shared connection takes a protected database only through its login, asked
    // once in the run; without it the program is left with no connection at all.
    void savingAProtectedDatabaseAsksItsLogin()
    {
        QFETCH(QString, senha);
        // The stored password is the hash of "certa", so the typed one is right exactly when it
        // equals that text.
        const bool liberado = senha == QStringLiteral("certa");
        // The table is made by hand, with a column wide enough for a hash; 'S' in PROTEGER is what
        // makes the row ask for a login.
        outro_->exec(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(15) NOT NULL, SENHA VARCHAR(128) NOT NULL, "
                                    "PROTEGER VARCHAR(1), PRIMARY KEY(LOGIN))"));
        outro_->exec(QStringLiteral("INSERT INTO USERSYS VALUES ('ANA', '%1', 'S')")
                         .arg(UsuariosSistema::Cifrar(QStringLiteral("certa"))));
        TfrmConexao& janela = abrir();
        sys::ScriptedResponder responder;
        // Answers the login windows with ANA and the row's password, counts them in logins and
        // lists the names of other windows in outras. It must exist before the save, since the
        // login window blocks the click that opens it.
        loginteste::Atendente atendente({{QStringLiteral("ANA"), senha}});
        const auto gravar = [&](const testsupport::TestDatabase& banco) {
            digitar(janela.Edit1, testsupport::serverLogin().host);
            digitar(janela.Edit2, banco.path());
            clicar(janela.SpeedButton3);
        };
        gravar(*outro_);
        QCOMPARE(atendente.logins, 1);
        QStringList esperadas{Sucesso, Salva};
        // The refusal comes after Salva: the settings are already written when the login is asked.
        if (!liberado)
            esperadas << QString::fromUtf8("Senha Inválida");
        QCOMPARE(responder.texts(), esperadas);
        QCOMPARE(Estado().ConexaoBanco(), outro_->connectionString());  // saved all the same
        QCOMPARE(DADOS->Base.connected(), liberado);
        QCOMPARE(DADOS->Conectado(), liberado);  // a command that needs it asks the login again
        // With the right password the one login at the save is enough. With the wrong one the save
        // asks first and Conectado() asks again, which makes 2.
        QCOMPARE(atendente.logins, liberado ? 1 : 2);

        // Switching back asks nothing of the unprotected one; the protected one again asks
        // only while it has not been let in.
        gravar(*atual_);
        QVERIFY(DADOS->Base.connected());
        gravar(*outro_);
        // A refused database is not remembered, so the count goes from 2 to 3; one let in stays at
        // 1 even after the switch to atual_ and back.
        QCOMPARE(atendente.logins, liberado ? 1 : 3);
        QCOMPARE(DADOS->Base.connected(), liberado);
        // No window but the login was opened along the way.
        QCOMPARE(atendente.outras, QStringList{});
    }

    // After a good test the fields change: the save tests the pair as it now stands.
    void changedPairIsTestedAgain_data()
    {
        QTest::addColumn<bool>("mudarHost");
        QTest::newRow("path changed to a missing file") << false;
        QTest::newRow("host changed") << true;
    }

    void changedPairIsTestedAgain()
    {
        QFETCH(bool, mudarHost);
        {
            // The inner block ends the life of this object before the file is read for the
            // comparison below.
            ini::IniFile config(arquivoConfig());
            config.WriteString(QStringLiteral("BASE"), QStringLiteral("IP"), testsupport::serverLogin().host);
            config.WriteString(QStringLiteral("BASE"), QStringLiteral("TABELA"), atual_->path());
        }
        // The bytes before any click; the failed save has to leave the file identical to them.
        const QByteArray antes = Conteudo(arquivoConfig());
        TfrmConexao& janela = abrir();
        sys::ScriptedResponder responder;
        digitar(janela.Edit2, outro_->path());
        clicar(janela.SpeedButton2);
        QCOMPARE(responder.texts(), QStringList {Sucesso});
        // Either half of the pair is enough to make the earlier good test worthless: the host
        // changes with the path kept, or the path with the host kept.
        if (mudarHost)
            digitar(janela.Edit1, QStringLiteral("host-que-nao-existe.invalid"));
        else
            digitar(janela.Edit2, outro_->folder().file(QStringLiteral("nao-existe.fdb")));
        clicar(janela.SpeedButton3);

        QCOMPARE(responder.texts().size(), 2);
        // The ten extra characters require a reason after the prefix without fixing its wording,
        // which differs between a missing file and an unknown host.
        QVERIFY2(responder.texts().back().startsWith(Falhou) && responder.texts().back().size() > Falhou.size() + 10,
                 qPrintable(responder.texts().back()));
        QCOMPARE(Conteudo(arquivoConfig()), antes);
        QCOMPARE(Estado().ConexaoBanco(), atual_->connectionString());
        QCOMPARE(DADOS->Base.databaseName(), atual_->connectionString());
        // The connection left open by the first, good test must not survive the failed one.
        QVERIFY(!janela.IB.connected());
    }

    void saveWithoutTestTestsFirst_data()
    {
        QTest::addColumn<bool>("bomPar");
        QTest::newRow("good pair") << true;
        QTest::newRow("missing file") << false;
    }

    void saveWithoutTestTestsFirst()
    {
        QFETCH(bool, bomPar);
        TfrmConexao& janela = abrir();
        sys::ScriptedResponder responder;
        digitar(janela.Edit1, testsupport::serverLogin().host);
        // The missing file is named inside outro_'s own folder, so the folder exists and the file
        // is the one thing wrong.
        digitar(janela.Edit2, bomPar ? outro_->path() : outro_->folder().file(QStringLiteral("nao-existe.fdb")));
        clicar(janela.SpeedButton3);
        if (bomPar) {
            QCOMPARE(responder.texts(), (QStringList {Sucesso, Salva}));
            QCOMPARE(Estado().ConexaoBanco(), outro_->connectionString());
            // The box was not touched, and unticked is written out as NAO, not left out of the
            // file.
            QCOMPARE(ini::IniFile(arquivoConfig()).ReadString(QStringLiteral("BASE"), QStringLiteral("REDE")),
                     QStringLiteral("NAO"));
        } else {
            // A single message: the failed test ends the save before anything is written, so Salva
            // does not follow.
            QCOMPARE(responder.texts().size(), 1);
            // What happened and what to do, then the server's own text.
            QVERIFY2(responder.texts().front().startsWith(
                         Falhou
                         + QString::fromUtf8("O arquivo do banco de dados não foi encontrado ou não pôde ser "
                                             "aberto: confira o servidor e o endereço do banco em \"Configurar "
                                             "Conexão\".\rI/O error during \"open\""))
                         && responder.texts().front().contains("No such file"),
                     qPrintable(responder.texts().front()));
            QVERIFY(!QFile::exists(arquivoConfig()));
            QCOMPARE(Estado().ConexaoBanco(), atual_->connectionString());
        }
    }

    // The colon stays: a bare path would open the file without the server.
    void emptyHostFailsWithTheServersText()
    {
        TfrmConexao& janela = abrir();
        sys::ScriptedResponder responder;
        // Edit1 stays empty because there is no Config.dat to fill it from.
        digitar(janela.Edit2, outro_->path());
        clicar(janela.SpeedButton2);
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.texts().front().startsWith(Falhou) && responder.texts().front().size() > Falhou.size() + 10,
                 qPrintable(responder.texts().front()));
        QVERIFY(!janela.IB.connected());
        // No test has succeeded, so the save runs its own and fails the same way, giving the
        // second message.
        clicar(janela.SpeedButton3);
        QCOMPARE(responder.texts().size(), 2);
        QVERIFY(responder.texts().back().startsWith(Falhou));
        QVERIFY(janela.Edit1->text().isEmpty());  // "localhost" only after a good test
        QVERIFY(!QFile::exists(arquivoConfig()));
    }

    // The settings cannot be written: the error box, and nothing else changes.
    void unwritableConfigChangesNothing()
    {
        // A folder of that name makes the write fail even for an account that file permissions do
        // not hold back.
        QVERIFY(QDir().mkpath(arquivoConfig()));  // a folder where the file should be
        TfrmConexao& janela = abrir();
        sys::ScriptedResponder responder;
        digitar(janela.Edit1, testsupport::serverLogin().host);
        digitar(janela.Edit2, outro_->path());
        clicar(janela.SpeedButton3);
        // The pair itself is good, so the first record is the successful test and the second is
        // the failed write.
        QCOMPARE(responder.records().size(), size_t(2));
        QCOMPARE(responder.records()[0].text, Sucesso);
        QCOMPARE(responder.records()[1].icon, sys::DialogIcon::Error);
        QVERIFY(responder.records()[1].text.size() > 5);
        // Shows the order of a save: the file is written first, and the state and the shared
        // connection change after that succeeds.
        QCOMPARE(Estado().ConexaoBanco(), atual_->connectionString());
        QCOMPARE(DADOS->Base.databaseName(), atual_->connectionString());
    }

    void filePicker_data()
    {
        QTest::addColumn<bool>("caminhoExiste");
        QTest::newRow("starts in the typed path's folder") << true;
        QTest::newRow("starts in BD") << false;
    }

    // Qt's own dialog, in the right folder, offering Base.fdb whatever its letter case.
    void filePicker()
    {
        QFETCH(bool, caminhoExiste);
        const QString outraPasta = pasta_->path() + QStringLiteral("/Dados");
        // The folder of the typed path wins when it exists, even if the file in it does not;
        // otherwise the picker falls back to BD.
        const QString esperada = caminhoExiste ? outraPasta : pasta_->path() + QStringLiteral("/BD");
        QVERIFY(QDir().mkpath(outraPasta));
        // Two names that differ in case alone need a file system that keeps them apart. Outra.fdb
        // is there to be filtered out.
        for (const QString& nome :
             {QStringLiteral("Base.fdb"), QStringLiteral("BASE.FDB"), QStringLiteral("Outra.fdb")}) {
            QFile arquivo(esperada + QLatin1Char('/') + nome);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
        }
        TfrmConexao& janela = abrir();
        janela.Edit2->setText(caminhoExiste ? outraPasta + QStringLiteral("/Qualquer.fdb")
                                            : QStringLiteral("/pasta/que/nao/existe/Base.fdb"));
        QString pastaMostrada;
        QStringList oferecidos;
        bool propria = false;
        // Set up before the click, since the click does not return until the picker closes. The
        // results go into locals captured by reference, which outlive the call.
        testsupport::whenModal([&](QWidget* modal) {
            auto* dialogo = qobject_cast<QFileDialog*>(modal);
            propria = dialogo->testOption(QFileDialog::DontUseNativeDialog);
            pastaMostrada = dialogo->directory().absolutePath();
            // The folder is read in the background.
            if (QTest::qWaitFor([&] { return Oferecidos(dialogo).size() >= 2; }, 5000))
                oferecidos = Oferecidos(dialogo);
            // Typing a name and pressing Enter accepts the dialog as the user would, so the
            // picker's own path to Edit2 is exercised.
            auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            nome->setText(QStringLiteral("Base.fdb"));
            QTest::keyClick(nome, Qt::Key_Return);
            if (dialogo->isVisible())
                dialogo->close();  // so that a failure cannot hang the test
        });
        clicar(janela.SpeedButton1);
        // Checked out here because a failed QVERIFY inside the lambda would return from the lambda
        // alone and let the test go on.
        QVERIFY(propria);
        QCOMPARE(pastaMostrada, esperada);
        QCOMPARE(oferecidos, (QStringList {"BASE.FDB", "Base.fdb"}));
        QCOMPARE(janela.Edit2->text(), esperada + QStringLiteral("/Base.fdb"));

        // A second visit that is rejected: the path chosen the first time has to stay.
        testsupport::whenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        clicar(janela.SpeedButton1);
        QCOMPARE(janela.Edit2->text(), esperada + QStringLiteral("/Base.fdb"));  // cancelling changes nothing
    }

    // In the maintenance menu, right before the calculator; it opens the dialog.
    void mainMenuOpensTheDialog()
    {
        TForm1 form(pasta_->path());
        auto* item = testsupport::control<QAction>(&form, QStringLiteral("Configuraes1"));
        QCOMPARE(item->text(), QString::fromUtf8("&Configurar Conexão"));
        QMenu* manutencao = nullptr;
        for (QAction* menu : form.menuBar()->actions())
            if (menu->text() == QString::fromUtf8("&Manutenção"))
                manutencao = menu->menu();
        // The menu is found by its visible text; this stops the test before a null pointer is used
        // if none matched.
        QVERIFY(manutencao);
        QStringList itens;
        for (QAction* acao : manutencao->actions())
            itens << acao->text();
        // indexOf gives -1 for an absent entry. A missing calculator therefore fails the second
        // half, as an index plus one is at least 0.
        QVERIFY2(itens.indexOf(item->text()) > itens.indexOf(QStringLiteral("Criar e Alterar &Tabelas"))
                     && itens.indexOf(item->text()) + 1 == itens.indexOf(QStringLiteral("Ca&lculadora")),
                 qPrintable(itens.join(' ')));
        QString aberta;
        // Notes the window's name and closes it with Esc; trigger() below returns only after that.
        testsupport::whenModal([&](QWidget* modal) {
            aberta = modal->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        item->trigger();
        QCOMPARE(aberta, QStringLiteral("frmConexao"));
    }
};

QTEST_MAIN(TestConexao)
#include "tst_conexao.moc"
