#include "base/Configuracao.h"
#include "data/DataModule.h"
#include "data/Login.h"
#include "data/UsuariosSistema.h"
#include "designer/Criar_Tabelas.h"
#include "designer/Proteger_Senha.h"
#include "ini/IniFile.h"
#include "shell/Inicio.h"
#include "sys/Dialogs.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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
const QString SenhaAna = QString::fromUtf8("Pão de Açúcar 2024");

// How the user ends the login dialog when it is still open.
enum class Fim { Esc, CaixaFechar };

void Tecla(Qt::Key tecla)
{
    QTest::keyClick(QApplication::focusWidget(), tecla);
    QTest::qWait(10);  // the queued focus moves, and those they cause
}

// Answers the next login dialog as a user would: the login and Enter, the password and
// Enter when the focus went on to it, then `fim` if the dialog is still open.
void ResponderLogin(const QString& login, const QString& senha, Fim fim = Fim::Esc)
{
    testsupport::whenModal([=](QWidget* janela) {
        auto* campoLogin = testsupport::control<QLineEdit>(janela, QStringLiteral("Login"));
        auto* campoSenha = testsupport::control<QLineEdit>(janela, QStringLiteral("Senha"));
        testsupport::typeText(campoLogin, login);
        Tecla(Qt::Key_Return);
        if (QApplication::focusWidget() == campoSenha) {
            testsupport::typeText(campoSenha, senha);
            Tecla(Qt::Key_Return);
        }
        if (!janela->isVisible())
            return;
        if (fim == Fim::Esc)
            Tecla(Qt::Key_Escape);
        else
            janela->close();
    });
}

// Counts the login dialogs that appear while it lives, closing each at once.
class VigiaLogin {
public:
    VigiaLogin()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* janela = QApplication::activeModalWidget(); janela && janela->objectName() == "frmLogin") {
                ++vistos;
                janela->close();
            }
        });
        timer_.start();
    }
    int vistos = 0;

private:
    QTimer timer_;
};

}  // namespace

// The protected logins: the designer's page that stores them, the login at start.
class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::ServerFolder> pasta_;  // the program folder
    std::optional<testsupport::TestDatabase> db_;

    QString senhaNoBanco(const QString& login) const
    {
        const QStringList linhas = db_->rows(QStringLiteral("SELECT SENHA FROM USERSYS WHERE LOGIN = '%1'").arg(login));
        return linhas.value(0);
    }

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

    void usersysCifrada(const QString& login, const QString& senha, const QString& proteger = QStringLiteral("S"))
    {
        db_->exec(QStringLiteral("CREATE TABLE USERSYS (LOGIN VARCHAR(15) NOT NULL, SENHA VARCHAR(128) NOT NULL, "
                                 "PROTEGER VARCHAR(1), PRIMARY KEY(LOGIN))"));
        db_->exec(QStringLiteral("INSERT INTO USERSYS VALUES ('%1', '%2', '%3')")
                      .arg(login, UsuariosSistema::Cifrar(senha), proteger));
    }

    // The designer on its protection page, the program connected to the test database.
    std::unique_ptr<TfrmTabelas> abrirProtecao()
    {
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
        if (pagina.CheckBox1->isChecked() != proteger)  // on its box, as the user clicks
            QTest::mouseClick(pagina.CheckBox1, Qt::LeftButton, {}, QPoint(6, pagina.CheckBox1->height() / 2));
        else
            pagina.edLogin->setFocus();
        QCOMPARE(QApplication::focusWidget(), pagina.edLogin);
        pagina.edLogin->clear();
        testsupport::typeText(pagina.edLogin, login);
        Tecla(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), pagina.edSenha);
        pagina.edSenha->clear();
        testsupport::typeText(pagina.edSenha, senha);
        Tecla(Qt::Key_Return);
    }

private slots:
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
        CriandoProtecao = false;
    }

    void passwordsAreHashedSelfDescribingAndSalted()
    {
        const QString uma = UsuariosSistema::Cifrar(SenhaAna);
        const QString outra = UsuariosSistema::Cifrar(SenhaAna);
        QVERIFY2(uma.startsWith(QStringLiteral("$argon2id$v=")), qPrintable(uma));
        QVERIFY(uma.size() <= UsuariosSistema::TamanhoSenha);
        QVERIFY(uma != outra);  // salted
        QVERIFY(!uma.contains(SenhaAna));
        QVERIFY(UsuariosSistema::Confere(uma, SenhaAna));
        QVERIFY(!UsuariosSistema::Confere(uma, QString::fromUtf8("pão de açúcar 2024")));
        QVERIFY(!UsuariosSistema::EmTexto(uma));
        // An older row held the password as typed, in ten characters at most.
        for (const QString& antiga : {QStringLiteral("$argon2id$"), QStringLiteral("abc"), QString()}) {
            QVERIFY(UsuariosSistema::EmTexto(antiga));
            QVERIFY(UsuariosSistema::Confere(antiga, antiga));
            QVERIFY(!UsuariosSistema::Confere(antiga, antiga + QLatin1Char(' ')));
        }
    }

    void loginDialogControls()
    {
        CriarDADOS();
        TfrmLogin janela(*DADOS, {{LoginAna, UsuariosSistema::Cifrar(SenhaAna)}});
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Login de Tablaro"));
        QCOMPARE(QApplication::focusWidget(), janela.Login);
        QCOMPARE(janela.SpeedButton1->size(), QSize(93, 93));
        QCOMPARE(janela.SpeedButton1->text(), QString());
        QCOMPARE(janela.Image1->size(), QSize(89, 89));
        testsupport::typeText(janela.Senha, QString::fromUtf8("ção"));
        QCOMPARE(janela.Senha->displayText(), QStringLiteral("@@@"));
        QCOMPARE(janela.Senha->text(), QString::fromUtf8("ção"));
        QStringList rotulos;
        for (const QLabel* rotulo : janela.findChildren<QLabel*>())
            rotulos << rotulo->text();
        QVERIFY(rotulos.contains(QStringLiteral("Login")) && rotulos.contains(QStringLiteral("Senha")));
        sys::ScriptedResponder responder;
        janela.close();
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
        usersysCifrada(LoginAna, SenhaAna);
        db_->exec(QStringLiteral("INSERT INTO USERSYS VALUES ('OUTRO', '%1', 'S')").arg(UsuariosSistema::Cifrar("x")));
        sys::ScriptedResponder responder;
        ResponderLogin(login, senha, Fim(fim));
        CriarDADOS();
        QCOMPARE(DADOS->LoginRecusado, !liberado);
        QCOMPARE(responder.texts().join(" / "), mensagens.join(" / "));
    }

    void escOnEmptyFieldsEnds()
    {
        usersysCifrada(LoginAna, SenhaAna);
        sys::ScriptedResponder responder;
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
        if (comTabela)
            usersysCifrada(LoginAna, SenhaAna, QStringLiteral("N"));
        VigiaLogin vigia;
        CriarDADOS();
        QCOMPARE(vigia.vistos, 0);
        QVERIFY(!DADOS->LoginRecusado);
        QVERIFY(DADOS->Base.connected());
    }

    void designerOpenMeansNoLogin()
    {
        usersysCifrada(LoginAna, SenhaAna);
        TfrmTabelas designer(nullptr);
        VigiaLogin vigia;
        CriarDADOS();
        QCOMPARE(vigia.vistos, 0);
        QVERIFY(!DADOS->LoginRecusado);
        DestruirDADOS();
        designer.close();
    }

    // A row written before passwords were hashed logs in as typed, then is stored hashed.
    void legacyPlainRowLogsInThenIsHashed()
    {
        usersysAntiga(QStringLiteral("ANA"), QStringLiteral("abc"));
        sys::ScriptedResponder responder;
        ResponderLogin(QStringLiteral("ANA"), QStringLiteral("abc"));
        CriarDADOS();
        QVERIFY(!DADOS->LoginRecusado);
        QCOMPARE(responder.texts(), QStringList {});
        // Seen from another connection: committed.
        QCOMPARE(larguraSenha(), QStringLiteral("128"));
        const QString guardada = senhaNoBanco(QStringLiteral("ANA"));
        QVERIFY2(guardada.startsWith(QStringLiteral("$argon2id$v=")), qPrintable(guardada));
        DestruirDADOS();

        ResponderLogin(QStringLiteral("ANA"), QStringLiteral("abc"));
        CriarDADOS();
        QVERIFY(!DADOS->LoginRecusado);
        DestruirDADOS();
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
        TPaginaProtecao& pagina = *janela->TabSheet3;
        QCOMPARE(janela->PageControl1->tabText(janela->PageControl1->indexOf(&pagina)),
                 QStringLiteral("Proteger com Senha"));
        QCOMPARE(pagina.GroupBox1->title(), QString::fromUtf8("Pedir Senha na Inicialização do Sistema"));
        QCOMPARE(pagina.CheckBox1->text(), QStringLiteral("Proteger"));
        QCOMPARE(pagina.SpeedButton5->text(), QStringLiteral("&Gravar"));
        QCOMPARE(pagina.edSenha->echoMode(), QLineEdit::Password);
        const QStringList compondo {QStringLiteral("CREATE TABLE CLIENTES ("), QStringLiteral("CODIGO INTEGER,")};
        janela->EdTabela->setText(QStringLiteral("CLIENTES"));
        janela->Lista->addItems(compondo);
        janela->ComboChave->addItem(QStringLiteral("CODIGO"));

        sys::ScriptedResponder responder;
        gravar(pagina, LoginAna, SenhaAna, true);
        QCOMPARE(responder.texts(), QStringList {Criada});
        QStringList linhas;
        for (int i = 0; i < janela->Lista->count(); ++i)
            linhas << janela->Lista->item(i)->text();
        QCOMPARE(linhas, compondo);
        QCOMPARE(janela->EdTabela->text(), QStringLiteral("CLIENTES"));
        QCOMPARE(janela->ComboChave->itemText(0), QStringLiteral("CODIGO"));
        QVERIFY(!CriandoProtecao);

        // Read on another connection while the program still runs: committed, and no typed text.
        QCOMPARE(db_->rows(QStringLiteral("SELECT LOGIN, PROTEGER FROM USERSYS")), QStringList {LoginAna + "|S"});
        const QString guardada = senhaNoBanco(LoginAna);
        QVERIFY2(guardada.startsWith(QStringLiteral("$argon2id$v=")) && !guardada.contains(SenhaAna),
                 qPrintable(guardada));
        QCOMPARE(larguraSenha(), QStringLiteral("128"));

        // The next start asks for it.
        janela.reset();
        DestruirDADOS();
        ResponderLogin(LoginAna, SenhaAna);
        CriarDADOS();
        QVERIFY(!DADOS->LoginRecusado);
    }

    void laterSavesAndTheSameLoginTwice()
    {
        auto janela = abrirProtecao();
        TPaginaProtecao& pagina = *janela->TabSheet3;
        sys::ScriptedResponder responder;
        gravar(pagina, QStringLiteral("NAO PEDIDO"), QStringLiteral("1"), false);
        gravar(pagina, LoginAna, SenhaAna, true);  // the table exists: its creation stops silently
        QCOMPARE(responder.texts(), (QStringList {Criada, Criada}));
        gravar(pagina, LoginAna, QStringLiteral("outra"), true);
        QCOMPARE(responder.texts().size(), 3);
        QVERIFY2(responder.texts().back().startsWith(QStringLiteral("Erro : "))
                     && responder.texts().back().contains(QStringLiteral("PRIMARY or UNIQUE KEY")),
                 qPrintable(responder.texts().back()));
        QCOMPARE(db_->rows(QStringLiteral("SELECT LOGIN, PROTEGER FROM USERSYS ORDER BY PROTEGER")),
                 (QStringList {"NAO PEDIDO|N", LoginAna + "|S"}));
        QVERIFY(UsuariosSistema::Confere(senhaNoBanco(LoginAna), SenhaAna));  // the first one stands

        // Table creation speaks again afterwards.
        responder.clear();
        janela->Lista->clear();
        janela->Lista->addItems({QStringLiteral("CREATE TABLE DEPOIS ("), QStringLiteral("ID INTEGER,")});
        janela->SpeedButton3Click();
        QCOMPARE(responder.texts(), QStringList {QStringLiteral("Tabela Criada com Sucesso")});
    }

    // An older table's ten-character column is widened before a hash goes into it.
    void narrowColumnIsWidenedOnSave()
    {
        usersysAntiga(QStringLiteral("ANA"), QStringLiteral("abc"), QStringLiteral("N"));  // asks no login
        auto janela = abrirProtecao();
        sys::ScriptedResponder responder;
        gravar(*janela->TabSheet3, QStringLiteral("BIA"), SenhaAna, true);
        QCOMPARE(responder.texts(), QStringList {Criada});
        QCOMPARE(larguraSenha(), QStringLiteral("128"));
        QVERIFY(UsuariosSistema::Confere(senhaNoBanco(QStringLiteral("BIA")), SenhaAna));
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
            ini::IniFile config(Estado().ArquivoConfig());
            config.WriteString(QStringLiteral("BASE"), QStringLiteral("IP"), testsupport::serverLogin().host);
            config.WriteString(QStringLiteral("BASE"), QStringLiteral("TABELA"), db_->path());
            config.WriteString(QStringLiteral("BASE"), QStringLiteral("SENHA_BANCO"),
                               testsupport::serverLogin().password);
        }
        bool principalVista = false;
        QTimer fechar;  // closes the main window once it is on screen, ending the loop
        fechar.setInterval(10);
        connect(&fechar, &QTimer::timeout, [&] {
            for (QWidget* janela : QApplication::topLevelWidgets())
                if (janela->objectName() == QStringLiteral("Form1") && janela->isVisible()) {
                    principalVista = true;
                    janela->close();
                }
        });
        fechar.start();
        sys::ScriptedResponder responder;
        ResponderLogin(LoginAna, senha);
        const int resultado = ExecutarTablaro(*qApp, pasta_->path());
        QCOMPARE(resultado, 0);
        QCOMPARE(principalVista, mostrada);
        QCOMPARE(DADOS, nullptr);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
