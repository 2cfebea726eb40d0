/*
 * Tests protected logins through their whole life: how a password is stored, which stored forms
 * let a user in, when the login window appears, and what the program does after a refusal. Most
 * tests write a USERSYS table first and then call CriarDADOS(), which connects and, for a database
 * with a protected row, asks the login inside that same call; the helper that answers must
 * therefore be set up beforehand. A database let in is remembered for the run outside the data
 * module, so EsquecerBancosAdmitidos() stands for a new start of the program.
 */
#include "LoginTeste.h"
#include "base/Configuracao.h"
#include "data/DataModule.h"
#include "data/Login.h"
#include "data/UsuariosSistema.h"
#include "designer/Criar_Tabelas.h"
#include "designer/Proteger_Senha.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "ini/IniFile.h"
#include "shell/Inicio.h"
#include "shell/Unit1.h"
#include "sys/Dialogs.h"
#include "sys/Guard.h"
#include "testsupport/LinkRelay.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

const QString Criada = QString::fromUtf8("Proteção Criada Com Sucesso");
const QString NaoCadastrado = QString::fromUtf8("Usuário não Cadastrado!");
const QString Invalida = QString::fromUtf8("Senha Inválida");
// A login and a password with accents, blanks and both letter cases, the password past the old 10 characters.
const QString LoginAna = QString::fromUtf8("Ana Conceição");
// The login has 13 characters and fits VARCHAR(15); the password has 18, so it could not be kept
// as typed in the older VARCHAR(10).
const QString SenhaAna = QString::fromUtf8("Pão de Açúcar 2024");

using loginteste::Atendente;
using loginteste::Fim;
using loginteste::ResponderLogin;
using loginteste::Tecla;

}  // namespace

// The protected logins: the designer's page that stores them, the login at start.
class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ServerFolder> pasta_;  // the program folder
    std::optional<testsupport::TestDatabase> db_;

    // Reads through the test database and not through DADOS, so it sees what was committed. With
    // no such login the result is an empty string.
    QString senhaNoBanco(const QString& login) const
    {
        const QStringList linhas = db_->rows(QStringLiteral("SELECT SENHA FROM USERSYS WHERE LOGIN = '%1'").arg(login));
        return linhas.value(0);
    }

    // The declared length comes from the system tables, as text: "10" for an older column, "128"
    // once it is widened or made for hashes.
    QString larguraSenha() const
    {
        return db_
            ->rows(QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                                  "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                  "WHERE RF.RDB$RELATION_NAME = 'USERSYS' AND RF.RDB$FIELD_NAME = 'SENHA'"))
            .value(0);
    }

    // A table made by an older version: the password as typed, in ten characters.
    void usersysAntiga(const QString& login, const QString& senha, const QString& proteger = QStringLiteral("S"))
    {
        db_->exec(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(15) NOT NULL, SENHA VARCHAR(10) NOT NULL, "
                                 "PROTEGER VARCHAR(1), PRIMARY KEY(LOGIN))"));
        db_->exec(QStringLiteral("INSERT INTO USERSYS VALUES ('%1', '%2', '%3')").arg(login, senha, proteger));
    }

    // The table as the program makes it now: the column holds 128 characters and gets the hash of
    // the password, not its text.
    void usersysCifrada(const QString& login, const QString& senha, const QString& proteger = QStringLiteral("S"))
    {
        db_->exec(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(15) NOT NULL, SENHA VARCHAR(128) NOT NULL, "
                                 "PROTEGER VARCHAR(1), PRIMARY KEY(LOGIN))"));
        db_->exec(QStringLiteral("INSERT INTO USERSYS VALUES ('%1', '%2', '%3')")
                      .arg(login, UsuariosSistema::Cifrar(senha), proteger));
    }

    // BD/Base.fdb of the program folder, made by hand with a protected login; its path.
    QString protegerBaseDoPrograma() const
    {
        // This is the place where the designer looks for a database when no settings name one, so
        // the path must stay BD/Base.fdb.
        const QString pastaBD = pasta_->file(QStringLiteral("BD"));
        QDir().mkpath(pastaBD);
        QFile::setPermissions(pastaBD, QFile::permissions(pasta_->path()));  // the server writes there
        const QString banco = pastaBD + QStringLiteral("/Base.fdb");
        const testsupport::ServerLogin login = testsupport::serverLogin();
        fb::Database::createDatabase(QStringLiteral("localhost:") + banco, login.user, login.password);
        fb::Database base;
        base.setDatabaseName(QStringLiteral("localhost:") + banco);
        base.setParams(login.params());
        base.open();
        fb::Transaction transacao(&base);
        fb::Query q(&base, &transacao);
        q.setSql(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(15) NOT NULL, SENHA VARCHAR(128) NOT NULL, "
                                "PROTEGER VARCHAR(1), PRIMARY KEY(LOGIN))"));
        q.execSql();
        // Firebird makes a new table usable by other statements once its creation is committed, so
        // the insert needs this commit first.
        transacao.commit();
        q.setSql(QStringLiteral("INSERT INTO USERSYS VALUES (:LOGIN, :SENHA, 'S')"));
        // Sent as parameters, so accents and blanks reach the column without being quoted into the
        // SQL text.
        q.setParam(QStringLiteral("LOGIN"), LoginAna);
        q.setParam(QStringLiteral("SENHA"), UsuariosSistema::Cifrar(SenhaAna));
        q.execSql();
        transacao.commit();
        return banco;
    }

    // The designer on its protection page, the program connected to the test database.
    std::unique_ptr<TfrmTabelas> abrirProtecao()
    {
        // Connects first, as the designer works through DADOS. A protected row already in the
        // database would open the login window here, so callers leave such rows out.
        CriarDADOS();
        auto janela = std::make_unique<TfrmTabelas>(nullptr);
        janela->show();
        if (!QTest::qWaitForWindowActive(janela.get()))
            qFatal("the designer did not become active");
        janela->PageControl1->setCurrentWidget(janela->TabSheet3);
        return janela;
    }

    // Ticks "Proteger" when asked, types the pair and presses Enter in the password field.
    static void gravar(TPaginaProtecao& pagina, const QString& login, const QString& senha, bool proteger)
    {
        // Clicks only when the state has to change, since a click toggles. The point 6 pixels from
        // the left edge falls on the box itself, while the middle of a wide widget could miss both
        // box and label.
        if (pagina.CheckBox1->isChecked() != proteger)  // on its box, as the user clicks
            QTest::mouseClick(pagina.CheckBox1, Qt::LeftButton, {}, QPoint(6, pagina.CheckBox1->height() / 2));
        else
            pagina.edLogin->setFocus();
        // Holds for both branches: after a click on the box the page itself must have moved the
        // focus to the login field.
        QCOMPARE(QApplication::focusWidget(), pagina.edLogin);
        pagina.edLogin->clear();
        testsupport::typeText(pagina.edLogin, login);
        Tecla(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), pagina.edSenha);
        pagina.edSenha->clear();
        testsupport::typeText(pagina.edSenha, senha);
        // Enter in the password field is what starts the save; there is no click on "&Gravar".
        Tecla(Qt::Key_Return);
    }

private slots:
    // Leaves out CriarDADOS() on purpose of order: the login is asked there, so each test prepares
    // its rows and answers before calling it.
    void init()
    {
        pasta_ = std::make_unique<testsupport::ServerFolder>();
        TABLARO_FRESH_DATABASE(db_);
        const testsupport::ServerLogin login = testsupport::serverLogin();
        Estado()
            = EstadoAplicacao {pasta_->path() + QLatin1Char('/'), login.host, db_->path(), login.user, login.password};
    }

    void cleanup()
    {
        DestruirDADOS();
        db_.reset();
        // A global flag; a test that stops halfway through a save must not leave it set for the
        // next one.
        CriandoProtecao = false;
        EsquecerBancosAdmitidos();
    }

    void passwordsAreHashedSelfDescribingAndSalted()
    {
        const QString uma = UsuariosSistema::Cifrar(SenhaAna);
        const QString outra = UsuariosSistema::Cifrar(SenhaAna);
        QVERIFY2(uma.startsWith(QStringLiteral("$argon2id$v=")), qPrintable(uma));
        // The hash has to fit the column it is stored in, or saving would fail.
        QVERIFY(uma.size() <= UsuariosSistema::TamanhoSenha);
        QVERIFY(uma != outra);  // salted
        QVERIFY(!uma.contains(SenhaAna));
        QVERIFY(UsuariosSistema::Confere(uma, SenhaAna));
        // Differs from the real password in the case of two letters, P and A.
        QVERIFY(!UsuariosSistema::Confere(uma, QString::fromUtf8("pão de açúcar 2024")));
        // A current hash is recognised by its own text, even with the second argument false.
        QCOMPARE(UsuariosSistema::FormaGuardada(uma, false), UsuariosSistema::Forma::Cifrada);
        // An older row held the password as typed, compared exactly.
        QVERIFY(UsuariosSistema::Confere(QStringLiteral("abc"), QStringLiteral("abc"), true));
        // One blank more is a different password: the plain comparison does not trim.
        QVERIFY(!UsuariosSistema::Confere(QStringLiteral("abc"), QStringLiteral("abc "), true));
    }

    void onlyTheStoredFormsLetIn_data()
    {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QVariant>("guardada");
        QTest::addColumn<QString>("digitada");
        QTest::addColumn<bool>("liberado");
        const QString antiga = QStringLiteral("antiga");      // VARCHAR(10), as older versions made it
        const QString alargada = QStringLiteral("alargada");  // the same, widened by this program
        const QString nova = QStringLiteral("nova");          // made for hashes
        // Wraps the text in a QVariant, so that the same column can also carry a null one for the
        // NULL row.
        const auto texto = [](const char* t) { return QVariant(QString::fromLatin1(t)); };
        // The same text "abc" gets in or not according to the column it lies in: an older column
        // may hold plain passwords, even once widened, while one made for hashes may not.
        QTest::newRow("plain text, older column") << antiga << texto("abc") << "abc" << true;
        QTest::newRow("plain text, widened older column") << alargada << texto("abc") << "abc" << true;
        QTest::newRow("plain text, column made for hashes") << nova << texto("abc") << "abc" << false;
        // An empty typed password must not match a NULL or an empty stored one, although as plain
        // texts they would be equal.
        QTest::newRow("NULL") << antiga << QVariant() << "" << false;
        QTest::newRow("empty") << antiga << texto("") << "" << false;
        QTest::newRow("Argon2id hash typed as stored")
            << nova << QVariant(UsuariosSistema::Cifrar(QStringLiteral("x"))) << "" << false;
        // Other schemes' hashes, typed exactly as stored, in the column that takes the most.
        const std::pair<const char*, const char*> outrosHashes[] = {
            {"bcrypt $2a$", "$2a$10$N9qo8uLOickgx2ZMRZoMyeIjZAgcfl7p92ldGxad68LJZdL17lhWy"},
            {"bcrypt $2b$", "$2b$10$N9qo8uLOickgx2ZMRZoMyeIjZAgcfl7p92ldGxad68LJZdL17lhWy"},
            {"bcrypt $2y$", "$2y$10$N9qo8uLOickgx2ZMRZoMyeIjZAgcfl7p92ldGxad68LJZdL17lhWy"},
            {"Argon2i", "$argon2i$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$wWKIMhR9lyDFvRz9YTZweHKfbftvj+qf+YFY4NeBbtA"},
            {"Argon2d", "$argon2d$v=19$m=65536,t=2,p=1$c29tZXNhbHQ$wWKIMhR9lyDFvRz9YTZweHKfbftvj+qf+YFY4NeBbtA"},
            {"MD5 crypt $1$", "$1$saltsalt$qjXMvbEw8oaL.CzflDugX/"},
            {"SHA-256 crypt $5$", "$5$saltstring$5B8vYYiY.CVt1RlTTf8KbXBH3hsxY"},
            {"SHA-512 crypt $6$", "$6$saltstring$svn8UoSVapNtMuq1ukKS4tPQd8iKwSMHWjl/O817G3uBnIFNjnQJ"},
            {"{SHA}", "{SHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g="},
            {"32 hex digits", "5f4dcc3b5aa765d61d8327deb882cf99"},
        };
        // Typing the stored hash itself must fail. The widened column is used because it accepts
        // plain text, so the refusal has to come from recognising the hash's form.
        for (const auto& [esquema, hash] : outrosHashes)
            QTest::newRow(esquema) << alargada << texto(hash) << QString::fromLatin1(hash) << false;
    }

    // The login asked at start, on a row as each kind of column may hold it.
    void onlyTheStoredFormsLetIn()
    {
        QFETCH(QString, coluna);
        QFETCH(QVariant, guardada);
        QFETCH(QString, digitada);
        QFETCH(bool, liberado);
        // SENHA has no NOT NULL here, unlike in the helpers above, so that the NULL row can be
        // stored.
        db_->exec(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(15) NOT NULL, SENHA VARCHAR(%1), "
                                 "PROTEGER VARCHAR(1), PRIMARY KEY(LOGIN))")
                      .arg(coluna == QStringLiteral("nova") ? 128 : 10));
        // Widening goes through the program's own code on a column that starts at 10, so it still
        // counts as an older one afterwards. The local data module closes with this block, before
        // the row is inserted.
        if (coluna == QStringLiteral("alargada")) {
            TDADOS dados;  // no protected row yet: no login
            UsuariosSistema::AlargarSenha(dados);
        }
        // NULL goes in bare, and any other value between quotes.
        db_->exec(QStringLiteral("INSERT INTO USERSYS VALUES ('ANA', %1, 'S')")
                      .arg(guardada.isNull() ? QStringLiteral("NULL") : "'" + guardada.toString() + "'"));
        // The connection opened for the widening must not count as a database already let in.
        EsquecerBancosAdmitidos();
        sys::ScriptedResponder responder;
        // Scheduled before CriarDADOS(), which does not return while the login window is open.
        ResponderLogin(QStringLiteral("ANA"), digitada);
        CriarDADOS();
        QCOMPARE(DADOS->LoginRecusado, !liberado);
        QCOMPARE(DADOS->Base.connected(), liberado);
        QCOMPARE(responder.texts(), liberado ? QStringList{} : QStringList{Invalida});
    }

    void loginDialogControls_data()
    {
        QTest::addColumn<QString>("folhaDoPrograma");
        QTest::newRow("before the skin") << QString();
        QTest::newRow("under the skin's style sheet") << QStringLiteral("QLineEdit { padding: 2px; }");
    }

    void loginDialogControls()
    {
        QFETCH(QString, folhaDoPrograma);
        qApp->setStyleSheet(folhaDoPrograma);
        // Put back by a guard, because a failed comparison returns early and the sheet would
        // otherwise stay on for the following tests.
        const auto semFolha = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        CriarDADOS();
        // Built directly from a list of logins and hashes, so the window can be inspected without
        // being run as a modal one.
        TfrmLogin janela(*DADOS, {{LoginAna, UsuariosSistema::Cifrar(SenhaAna)}});
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Login de Tablaro"));
        QCOMPARE(QApplication::focusWidget(), janela.Login);
        // The sizes must come out the same with and without the program's style sheet, which could
        // otherwise pad or stretch them.
        QCOMPARE(janela.SpeedButton1->size(), QSize(93, 93));
        QCOMPARE(janela.SpeedButton1->text(), QString());
        QCOMPARE(janela.Image1->size(), QSize(89, 89));
        testsupport::typeText(janela.Senha, QString::fromUtf8("ção"));
        // One @ for each character typed: "ção" shows three, while text() still gives the real
        // password.
        QCOMPARE(janela.Senha->displayText(), QStringLiteral("@@@"));
        QCOMPARE(janela.Senha->text(), QString::fromUtf8("ção"));
        QStringList rotulos;
        for (const QLabel* rotulo : janela.findChildren<QLabel*>())
            rotulos << rotulo->text();
        QVERIFY(rotulos.contains(QStringLiteral("Login")) && rotulos.contains(QStringLiteral("Senha")));
        sys::ScriptedResponder responder;
        janela.close();
        // Closing the window without a valid pair counts as no login.
        QVERIFY(!janela.Liberado());
    }

    void startAsksTheProtectedLogin_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<int>("fim");
        QTest::addColumn<bool>("liberado");
        QTest::addColumn<QStringList>("mensagens");
        QTest::newRow("right pair") << LoginAna << SenhaAna << int(Fim::Esc) << true << QStringList {};
        QTest::newRow("wrong password") << LoginAna << QString::fromUtf8("pão de açúcar 2024") << int(Fim::Esc) << false
                                        << QStringList {Invalida};
        // Logins are compared exactly, so another letter case is reported as an unknown user and
        // not as a wrong password.
        QTest::newRow("login in another letter case") << QString::fromUtf8("ANA CONCEIÇÃO") << SenhaAna
                                                      << int(Fim::CaixaFechar) << false << QStringList {NaoCadastrado};
        QTest::newRow("empty fields, close box")
            << QString() << QString() << int(Fim::CaixaFechar) << false << QStringList {NaoCadastrado};
    }

    void startAsksTheProtectedLogin()
    {
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(int, fim);
        QFETCH(bool, liberado);
        QFETCH(QStringList, mensagens);
        // Two protected rows, so the typed login has to be matched to its own row and not simply
        // to the first.
        usersysCifrada(LoginAna, SenhaAna);
        db_->exec(QStringLiteral("INSERT INTO USERSYS VALUES ('OUTRO', '%1', 'S')").arg(UsuariosSistema::Cifrar("x")));
        sys::ScriptedResponder responder;
        // fim travels through the data table as an int and is turned back into a Fim here; it says
        // how the window is closed if it is still open.
        ResponderLogin(login, senha, Fim(fim));
        CriarDADOS();
        QCOMPARE(DADOS->LoginRecusado, !liberado);
        QCOMPARE(responder.texts().join(" / "), mensagens.join(" / "));
    }

    void escOnEmptyFieldsEnds()
    {
        usersysCifrada(LoginAna, SenhaAna);
        sys::ScriptedResponder responder;
        // Esc before anything is typed: no pair is checked, so no message appears, yet the start
        // still counts as refused.
        testsupport::whenModal([](QWidget*) { Tecla(Qt::Key_Escape); });
        CriarDADOS();
        QVERIFY(DADOS->LoginRecusado);
        QCOMPARE(responder.texts(), QStringList {});
    }

    void noLoginWithoutProtectedRows_data()
    {
        QTest::addColumn<bool>("comTabela");
        QTest::newRow("no USERSYS") << false;
        QTest::newRow("only rows not asked") << true;
    }

    void noLoginWithoutProtectedRows()
    {
        QFETCH(bool, comTabela);
        // The row exists but its PROTEGER is N, so it must be treated like no protection at all.
        if (comTabela)
            usersysCifrada(LoginAna, SenhaAna, QStringLiteral("N"));
        // Given no pairs, as no window is expected; it is here to count.
        Atendente atendente;
        CriarDADOS();
        QCOMPARE(atendente.logins, 0);
        QVERIFY(!DADOS->LoginRecusado);
        QVERIFY(DADOS->Base.connected());
    }

    // Reconnections (after a cut link or a server job) and the data module the designer
    // makes anew after each table find the database let in already.
    void theSameDatabaseAsksOnceInARun()
    {
        usersysCifrada(LoginAna, SenhaAna);
        // The one login of this run; after it the database is remembered as let in.
        ResponderLogin(LoginAna, SenhaAna);
        CriarDADOS();
        QVERIFY(!DADOS->LoginRecusado);
        Atendente atendente;
        DADOS->Base.close();
        // Conectado() opens the closed connection again by itself, without a login.
        QVERIFY(DADOS->Conectado());
        DADOS->Conectar();
        {
            // The data module is destroyed and made anew while the designer is alive, so the
            // memory of the login cannot live in the module.
            TfrmTabelas designer(nullptr);
            DestruirDADOS();
            CriarDADOS();
        }
        QVERIFY(DADOS->Base.connected());
        QCOMPARE(atendente.logins, 0);

        EsquecerBancosAdmitidos();  // the next run
        DestruirDADOS();
        CriarDADOS();
        // With the memory emptied the same database asks again. This time there is no pair to
        // type, so the start is refused and the connection does not stay open.
        QCOMPARE(atendente.logins, 1);
        QVERIFY(DADOS->LoginRecusado);
        QVERIFY(!DADOS->Base.connected());
    }

    void serverAwayAtStartOwesTheLogin_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QStringList>("janelas");
        QTest::addColumn<QStringList>("mensagens");
        // The right pair leads to the browser, frmForm. With the wrong one there is no connection,
        // so the program says a table must be created first and opens the designer, frmTabelas.
        QTest::newRow("right pair") << SenhaAna << QStringList{"frmForm"} << QStringList{};
        QTest::newRow("wrong password") << QStringLiteral("errada") << QStringList{"frmTabelas"}
                                        << QStringList{Invalida, QStringLiteral("Crie Primeiro uma Tabela")};
    }

    // No server at start: no login then; "&Formulario" finds the server back and asks it
    // before the browser opens, which opens only for the right pair.
    void serverAwayAtStartOwesTheLogin()
    {
        QFETCH(QString, senha);
        QFETCH(QStringList, janelas);
        QFETCH(QStringList, mensagens);
        usersysCifrada(LoginAna, SenhaAna);
        // Stands between the program and the server, so the link can be cut and restored without
        // touching the server; 3050 is Firebird's usual port.
        testsupport::LinkRelay link(testsupport::serverLogin().host, 3050);
        // Firebird's "host/port" form sends the program to the relay and not straight to the
        // server.
        Estado().ServidorIP = QStringLiteral("localhost/%1").arg(link.port());
        link.down();
        TForm1 form(pasta_->path());
        Atendente atendente({{LoginAna, senha}});
        CriarDADOS();
        QCOMPARE(atendente.logins, 0);
        // Not refused, although not connected: an absent server leaves the login still to be
        // asked, and the program may go on.
        QVERIFY(!DADOS->LoginRecusado);
        QVERIFY(!DADOS->Base.connected());

        link.up();
        sys::ScriptedResponder responder;
        // The first action that needs the database; it reconnects through the relay and asks the
        // login before opening a window.
        testsupport::control<QAction>(&form, QStringLiteral("Formulario1"))->trigger();
        QCOMPARE(atendente.logins, 1);
        QCOMPARE(atendente.outras, janelas);
        QCOMPARE(responder.texts(), mensagens);
        // The right pair is the row without messages, so an empty list stands for being let in.
        QCOMPARE(DADOS->Base.connected(), mensagens.isEmpty());
        DestruirDADOS();  // while its link is there
    }

    void designerTakingUpAProtectedDatabaseAsksItsLogin_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QStringList>("mensagens");
        QTest::newRow("right pair") << SenhaAna << QStringList{QStringLiteral("Tabela Criada com Sucesso")};
        QTest::newRow("wrong password") << QStringLiteral("errada") << QStringList{Invalida};
    }

    // Config.dat gone, the protected BD/Base.fdb still there: the designer's first table
    // takes the database up again, through its login.
    void designerTakingUpAProtectedDatabaseAsksItsLogin()
    {
        QFETCH(QString, senha);
        QFETCH(QStringList, mensagens);
        // Made before the state is cleared, while the server is certain to hold a protected
        // database in BD.
        const QString banco = protegerBaseDoPrograma();
        // A program with no settings: with neither host nor path, CriarDADOS() has nothing to
        // connect to, and no login is asked at this point.
        Estado().ServidorIP.clear();
        Estado().CaminhoBanco.clear();
        CriarDADOS();
        TfrmTabelas designer(nullptr);
        Atendente atendente({{LoginAna, senha}});
        sys::ScriptedResponder responder;
        // The statement is left open, with a trailing comma and no closing bracket, which is how
        // the list looks while a table is being composed; the click completes it and runs it.
        designer.Lista->addItems({QStringLiteral("CREATE TABLE AGENDA ("), QStringLiteral("NOME VARCHAR(20),")});
        sys::Guard([&] { designer.SpeedButton3Click(); });
        QCOMPARE(atendente.logins, 1);
        QCOMPARE(responder.texts(), mensagens);
        const bool liberado = senha == SenhaAna;
        QCOMPARE(DADOS->Base.connected(), liberado);
        // Holds in both rows: the state names the database taken up even when its login was
        // refused.
        QCOMPARE(Estado().ConexaoBanco(), QStringLiteral("localhost:") + banco);
        // A separate connection, so the check works when the program was refused and sees
        // committed tables alone.
        fb::Database leitura;
        leitura.setDatabaseName(QStringLiteral("localhost:") + banco);
        leitura.setParams(testsupport::serverLogin().params());
        leitura.open();
        fb::Transaction transacao(&leitura);
        fb::Query tabelas(&leitura, &transacao);
        tabelas.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'AGENDA'"));
        tabelas.open();
        QVERIFY(tabelas.next());
        // A refusal must stop the creation and not merely report it: 1 when let in, 0 when not.
        QCOMPARE(tabelas.asInt64(0), std::int64_t(liberado ? 1 : 0));
        tabelas.close();
    }

    // A row written before passwords were hashed logs in as typed, then is stored hashed.
    void legacyPlainRowLogsInThenIsHashed()
    {
        // Two plain rows, of which ANA alone logs in at first, to show that the change to a hash
        // goes row by row.
        usersysAntiga(QStringLiteral("ANA"), QStringLiteral("abc"));
        db_->exec(QStringLiteral("INSERT INTO USERSYS VALUES ('BIA', 'xyz', 'S')"));
        sys::ScriptedResponder responder;
        ResponderLogin(QStringLiteral("ANA"), QStringLiteral("abc"));
        CriarDADOS();
        QVERIFY(!DADOS->LoginRecusado);
        QCOMPARE(responder.texts(), QStringList {});
        // Seen from another connection: committed.
        QCOMPARE(larguraSenha(), QStringLiteral("128"));
        const QString guardada = senhaNoBanco(QStringLiteral("ANA"));
        QVERIFY2(guardada.startsWith(QStringLiteral("$argon2id$v=")), qPrintable(guardada));
        // The column was widened for the whole table, but BIA's password is still as typed because
        // she has not logged in yet.
        QCOMPARE(senhaNoBanco(QStringLiteral("BIA")), QStringLiteral("xyz"));
        DestruirDADOS();

        // ANA now gets in against the hash her first login left, and BIA against plain text in the
        // widened column, after which hers is hashed too.
        for (const auto& [login, senha] : {std::pair{"ANA", "abc"}, std::pair{"BIA", "xyz"}}) {
            EsquecerBancosAdmitidos();  // the next start
            ResponderLogin(QString::fromLatin1(login), QString::fromLatin1(senha));
            CriarDADOS();
            QVERIFY(!DADOS->LoginRecusado);  // BIA's row, still as typed, in the widened column
            DestruirDADOS();
        }
        QVERIFY(senhaNoBanco(QStringLiteral("BIA")).startsWith(QStringLiteral("$argon2id$v=")));
        EsquecerBancosAdmitidos();
        // One letter off, now checked against the hash: the change of form must not loosen the
        // check.
        ResponderLogin(QStringLiteral("ANA"), QStringLiteral("abd"));
        CriarDADOS();
        QVERIFY(DADOS->LoginRecusado);
        QCOMPARE(responder.texts(), QStringList {Invalida});
    }

    // The first "&Gravar" makes USERSYS and stores the login hashed and committed; the
    // lines being composed on the create page stay as they were.
    void protectionPageStoresAHashedCommittedLogin()
    {
        auto janela = abrirProtecao();
        // The page is its own type sitting in the tab, so its fields are reached through
        // TabSheet3.
        TPaginaProtecao& pagina = *janela->TabSheet3;
        QCOMPARE(janela->PageControl1->tabText(janela->PageControl1->indexOf(&pagina)),
                 QStringLiteral("Proteger com Senha"));
        QCOMPARE(pagina.GroupBox1->title(), QString::fromUtf8("Pedir Senha na Inicialização do Sistema"));
        QCOMPARE(pagina.CheckBox1->text(), QStringLiteral("Proteger"));
        QCOMPARE(pagina.SpeedButton5->text(), QStringLiteral("&Gravar"));
        QCOMPARE(pagina.edSenha->echoMode(), QLineEdit::Password);
        // Creating USERSYS uses the same designer, so a table half composed there could be lost;
        // these lines, the name and the key are compared after the save.
        const QStringList compondo {QStringLiteral("CREATE TABLE CLIENTES ("), QStringLiteral("CODIGO INTEGER,")};
        janela->EdTabela->setText(QStringLiteral("CLIENTES"));
        janela->Lista->addItems(compondo);
        janela->ComboChave->addItem(QStringLiteral("CODIGO"));

        sys::ScriptedResponder responder;
        gravar(pagina, LoginAna, SenhaAna, true);
        // Just the one message: the creation of USERSYS must not add its own "Tabela Criada com
        // Sucesso".
        QCOMPARE(responder.texts(), QStringList {Criada});
        QStringList linhas;
        for (int i = 0; i < janela->Lista->count(); ++i)
            linhas << janela->Lista->item(i)->text();
        QCOMPARE(linhas, compondo);
        QCOMPARE(janela->EdTabela->text(), QStringLiteral("CLIENTES"));
        QCOMPARE(janela->ComboChave->itemText(0), QStringLiteral("CODIGO"));
        // The flag is on during the save alone; left on, later table creations would stay silent.
        QVERIFY(!CriandoProtecao);

        // Read on another connection while the program still runs: committed, and no typed text.
        QCOMPARE(db_->rows(QStringLiteral("SELECT LOGIN, PROTEGER FROM USERSYS")), QStringList {LoginAna + "|S"});
        const QString guardada = senhaNoBanco(LoginAna);
        QVERIFY2(guardada.startsWith(QStringLiteral("$argon2id$v=")) && !guardada.contains(SenhaAna),
                 qPrintable(guardada));
        QCOMPARE(larguraSenha(), QStringLiteral("128"));

        // The next start asks for it.
        janela.reset();
        // The designer is gone by now, so the module can be closed and made again as at a new
        // start.
        DestruirDADOS();
        EsquecerBancosAdmitidos();
        Atendente atendente({{LoginAna, SenhaAna}});
        CriarDADOS();
        QCOMPARE(atendente.logins, 1);
        QVERIFY(!DADOS->LoginRecusado);
    }

    void laterSavesAndTheSameLoginTwice()
    {
        auto janela = abrirProtecao();
        TPaginaProtecao& pagina = *janela->TabSheet3;
        sys::ScriptedResponder responder;
        // Makes the table and a first row with PROTEGER N, since the box is left unticked.
        gravar(pagina, QStringLiteral("NAO PEDIDO"), QStringLiteral("1"), false);
        gravar(pagina, LoginAna, SenhaAna, true);  // the table exists: its creation stops silently
        QCOMPARE(responder.texts(), (QStringList {Criada, Criada}));
        // The login is the primary key, so a second save under the same one fails in the server;
        // it does not replace the password.
        gravar(pagina, LoginAna, QStringLiteral("outra"), true);
        QCOMPARE(responder.texts().size(), 3);
        QVERIFY2(responder.texts().back().startsWith(QStringLiteral("Erro : "))
                     && responder.texts().back().contains(QStringLiteral("PRIMARY or UNIQUE KEY")),
                 qPrintable(responder.texts().back()));
        // Sorted by PROTEGER, N comes before S, which fixes the order of the two rows.
        QCOMPARE(db_->rows(QStringLiteral("SELECT LOGIN, PROTEGER FROM USERSYS ORDER BY PROTEGER")),
                 (QStringList {"NAO PEDIDO|N", LoginAna + "|S"}));
        QVERIFY(UsuariosSistema::Confere(senhaNoBanco(LoginAna), SenhaAna));  // the first one stands

        // Table creation speaks again afterwards.
        responder.clear();
        // The same button now creates an ordinary table and must give its usual message again,
        // after three saves that kept it quiet.
        janela->Lista->clear();
        janela->Lista->addItems({QStringLiteral("CREATE TABLE DEPOIS ("), QStringLiteral("ID INTEGER,")});
        janela->SpeedButton3Click();
        QCOMPARE(responder.texts(), QStringList {QStringLiteral("Tabela Criada com Sucesso")});
    }

    // An older table's ten-character column is widened before a hash goes into it.
    void narrowColumnIsWidenedOnSave()
    {
        // The row is marked N, or opening the designer would stop at the login window.
        usersysAntiga(QStringLiteral("ANA"), QStringLiteral("abc"), QStringLiteral("N"));  // asks no login
        auto janela = abrirProtecao();
        sys::ScriptedResponder responder;
        // The hash is far longer than ten characters, so this save fails unless the column is
        // widened first.
        gravar(*janela->TabSheet3, QStringLiteral("BIA"), SenhaAna, true);
        QCOMPARE(responder.texts(), QStringList {Criada});
        QCOMPARE(larguraSenha(), QStringLiteral("128"));
        QVERIFY(UsuariosSistema::Confere(senhaNoBanco(QStringLiteral("BIA")), SenhaAna));
        // Widening keeps the rows already there: ANA's password is neither cut nor hashed.
        QCOMPARE(senhaNoBanco(QStringLiteral("ANA")), QStringLiteral("abc"));
    }

    void refusedLoginLeavesNoMainWindow_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("mostrada");
        QTest::newRow("right password") << SenhaAna << true;
        QTest::newRow("wrong password") << QStringLiteral("errada") << false;
    }

    // The whole start: a refused login returns before the main window is shown or the loop runs.
    void refusedLoginLeavesNoMainWindow()
    {
        QFETCH(QString, senha);
        QFETCH(bool, mostrada);
        usersysCifrada(LoginAna, SenhaAna);
        {
            // ExecutarTablaro() does a whole start and reads its settings from this file, so the
            // test database must be written there and not just set in Estado(). The block ends the
            // writer's life before the start.
            ini::IniFile config(Estado().ArquivoConfig());
            config.WriteString(QStringLiteral("BASE"), QStringLiteral("IP"), testsupport::serverLogin().host);
            config.WriteString(QStringLiteral("BASE"), QStringLiteral("TABELA"), db_->path());
            config.WriteString(QStringLiteral("BASE"), QStringLiteral("SENHA_BANCO"),
                               testsupport::serverLogin().password);
        }
        bool principalVista = false;
        QTimer fechar;  // closes the main window once it is on screen, ending the loop
        fechar.setInterval(10);
        // Also ticks while the login window is open; Form1 is not visible then, so nothing happens
        // until the main window is really shown.
        connect(&fechar, &QTimer::timeout, [&] {
            for (QWidget* janela : QApplication::topLevelWidgets())
                if (janela->objectName() == QStringLiteral("Form1") && janela->isVisible()) {
                    // Noted before the window is closed, since after the loop ends there is
                    // nothing left to look at.
                    principalVista = true;
                    janela->close();
                }
        });
        // Started before ExecutarTablaro(), which does not return until its loop is over.
        fechar.start();
        sys::ScriptedResponder responder;
        ResponderLogin(LoginAna, senha);
        const int resultado = ExecutarTablaro(*qApp, pasta_->path());
        // A refused login is an ordinary end, with the same code 0 as closing the main window;
        // principalVista is what tells the two apart.
        QCOMPARE(resultado, 0);
        QCOMPARE(principalVista, mostrada);
        // The start destroys its own data module on both ways out, so no connection outlives it.
        QCOMPARE(DADOS, nullptr);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
