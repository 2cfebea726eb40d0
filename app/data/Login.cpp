/*
 * Asks for a login and password and decides whether the database may be used. Leaving the login
 * field selects a row of protegidos_, and leaving the password field or confirming checks the
 * typed password against that row. Both checks report a failure, send the focus back and abort.
 * Each way of closing ends in done(), which repeats both checks without messages and sets
 * liberado_, the result the caller reads once the dialog has ended.
 */
#include "data/Login.h"

#include "common/Janela.h"

#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Guard.h"
#include "sys/KeyPreview.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TfrmLogin::TfrmLogin(TDADOS& dados, std::vector<UsuariosSistema::Usuario> protegidos)
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dados_(dados),
      protegidos_(std::move(protegidos))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login de Tablaro"));
    FundoBranco(*this);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFrameShape(QFrame::Box);
    Image1->setFixedSize(89, 89);
    Image1->setScaledContents(true);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogOpenButton).pixmap(89, 89));

    Login = new QLineEdit(this);
    Login->setObjectName(QStringLiteral("Login"));
    Senha = new QLineEdit(this);
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->setEchoMode(QLineEdit::Password);
    Senha->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 64; }"));  // "@"
    // Under the skin's application style sheet the field takes that character only when
    // told of a style change once it is polished.
    Senha->ensurePolished();
    QEvent mudancaDeEstilo(QEvent::StyleChange);
    QCoreApplication::sendEvent(Senha, &mudancaDeEstilo);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setFixedSize(93, 93);
    SpeedButton1->setIconSize(QSize(64, 64));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    // Without focus of its own, a click on the button does not make the current field lose focus,
    // so no exit check runs by itself; SpeedButton1Click calls the password check for that reason.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    AoSinal(SpeedButton1, &QToolButton::clicked, [this] { SpeedButton1Click(); });

    auto* grade = new QGridLayout(this);
    grade->addWidget(Image1, 0, 0, 4, 1);
    auto* rotuloLogin = new QLabel(QStringLiteral("Login"), this);
    rotuloLogin->setBuddy(Login);
    auto* rotuloSenha = new QLabel(QStringLiteral("Senha"), this);
    rotuloSenha->setBuddy(Senha);
    grade->addWidget(rotuloLogin, 0, 1);
    grade->addWidget(Login, 1, 1);
    grade->addWidget(rotuloSenha, 2, 1);
    grade->addWidget(Senha, 3, 1);
    grade->addWidget(SpeedButton1, 0, 2, 4, 1);
    setTabOrder(Login, Senha);

    teclas_ = std::make_unique<sys::KeyPreview>(
        this,
        [this](QObject* controle, const QKeyEvent& tecla) {
            if (controle == Login)
                return LoginKeyDown(tecla);
            if (controle == Senha)
                return SenhaKeyDown(tecla);
            return false;
        },
        [this](QObject* controle) {
            // While the dialog closes, the field also loses the focus; checking it then would show
            // an error to someone who is only leaving.
            if (fechando_ || devolvendo_)
                return;
            if (controle == Login)
                LoginExit();
            else if (controle == Senha)
                SenhaExit();
        });
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored by the system keeps its place and its focused field; only a real show goes
    // on to FormShow.
    if (event->spontaneous())
        return;
    Centralizar(*this);
    activateWindow();  // the only window on screen: it takes the keyboard
    sys::Guard([this] { FormShow(); });
}

void TfrmLogin::FormShow()
{
    Login->setFocus();
}

bool TfrmLogin::LoginKeyDown(const QKeyEvent& tecla)
{
    if (!Enter(tecla))
        return false;
    // Moving the focus is what triggers LoginExit, so the name is checked there and not here.
    MoverFoco(*this, true);  // to Senha
    return true;
}

void TfrmLogin::LoginExit()
{
    if (Localizar(Login->text()))
        return;
    sys::ShowMessage(QString::fromUtf8("Usuário não Cadastrado!"));
    Devolver(Login);
    sys::Abort();
}

bool TfrmLogin::SenhaKeyDown(const QKeyEvent& tecla)
{
    if (!Enter(tecla))
        return false;
    SpeedButton1Click();
    return true;
}

void TfrmLogin::SenhaExit()
{
    if (SenhaConfere())
        return;
    sys::ShowMessage(QString::fromUtf8("Senha Inválida"));
    Devolver(Senha);
    sys::Abort();
}

// The other field loses the focus on the way back: that is not the user leaving it.
void TfrmLogin::Devolver(QLineEdit* campo)
{
    // Raised at once but lowered only after setFocus has run in the queued call. With an unknown
    // name, the focus may already be in Senha; taking it back makes Senha lose it, and without the
    // flag "Senha Inválida" would follow the first message. Queuing lets the focus change in
    // progress finish first.
    devolvendo_ = true;
    QMetaObject::invokeMethod(
        campo,
        [this, campo] {
            campo->setFocus();
            devolvendo_ = false;
        },
        Qt::QueuedConnection);
}

void TfrmLogin::SpeedButton1Click()
{
    // Aborts on a wrong password, so accept() is reached only when the password fits the current
    // row. The login text is not searched here; FormCloseQuery does that.
    SenhaExit();
    accept();
}

void TfrmLogin::done(int resultado)
{
    // The decision is made once, and before QDialog::done, so liberado_ is settled when the modal
    // call returns. The flag is not lowered again: a dialog object serves one login.
    if (!fechando_) {
        fechando_ = true;
        sys::Guard([this] { FormCloseQuery(); });
    }
    QDialog::done(resultado);
}

// Closing is never refused; it only decides whether the program goes on.
void TfrmLogin::FormCloseQuery()
{
    // The search must come first, as it selects the row that SenhaConfere reads. A password
    // fitting the first row beside an unknown name therefore gives false, while Esc with a correct
    // pair typed still lets the user in.
    liberado_ = Localizar(Login->text()) && SenhaConfere();
    if (liberado_)
        CifrarSeAntiga();
}

bool TfrmLogin::Localizar(const QString& login)
{
    // The match is exact and the first one wins. With rows ANA and RUI, "RUI" sets atual_ to 1; a
    // later "rui" returns false and leaves it at 1.
    for (std::size_t i = 0; i < protegidos_.size(); ++i) {
        if (protegidos_[i].LOGIN == login) {
            atual_ = i;
            return true;
        }
    }
    return false;
}

// Hashing is slow by design: each (login, password) pair is checked once.
bool TfrmLogin::SenhaConfere()
{
    // Covers an empty list, where atual_ is 0 and there is no row to read.
    if (atual_ >= protegidos_.size())
        return false;
    const UsuariosSistema::Usuario& linha = protegidos_[atual_];
    const QPair<QString, QString> par(linha.LOGIN, Senha->text());
    const auto conferida = conferidas_.constFind(par);
    if (conferida != conferidas_.constEnd())
        return *conferida;
    const bool confere = UsuariosSistema::Confere(linha.SENHA, Senha->text(), linha.colunaAntiga);
    // Failures are kept as well as successes. Confirming a good pair asks twice, in SenhaExit and
    // again in FormCloseQuery, and the second answer comes from here. The rows do not change while
    // the dialog lives, so an answer stays valid.
    conferidas_.insert(par, confere);
    return confere;
}

// An older row that held its password as typed is stored hashed once it has let
// someone in; if that fails the login still stands.
void TfrmLogin::CifrarSeAntiga()
{
    // Called only after both checks passed, so atual_ is a valid index and Senha holds the
    // matching password that gets stored hashed.
    const UsuariosSistema::Usuario& linha = protegidos_[atual_];
    if (UsuariosSistema::FormaGuardada(linha.SENHA, linha.colunaAntiga) != UsuariosSistema::Forma::TextoAntigo)
        return;
    try {
        UsuariosSistema::CifrarLinhaAntiga(dados_, linha.LOGIN, Senha->text());
    } catch (const sys::Exception&) {
        // Tried again at the next good login.
    }
}
