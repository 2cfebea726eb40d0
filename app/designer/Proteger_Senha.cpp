/*
 * Builds the login page and stores what it holds. Saving borrows the create page: the USERSYS
 * statement is put into that page's list, its create command is run, and the page's contents are
 * put back. The login is written afterwards whether or not the creation succeeded, and a creation
 * failure is passed on only at the end. The flag CriandoProtecao, shared with code outside this
 * page, is up during both steps.
 */
#include "designer/Proteger_Senha.h"

#include "common/Janela.h"

#include "data/DataModule.h"
#include "data/UsuariosSistema.h"
#include "designer/Criar_Tabelas.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/KeyPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// Table creation stays silent while a login is being saved, whatever happens.
struct CriandoProtecaoAgora {
    // Tying the flag to a scope lowers it on every way out, exceptions included. It is set to
    // false rather than to its earlier value, so these objects must not be nested.
    CriandoProtecaoAgora() { CriandoProtecao = true; }
    ~CriandoProtecaoAgora() { CriandoProtecao = false; }
};

// What the create page is composing: a run of its create command clears it.
struct PaginaCriar {
    QStringList linhas;
    QString tabela;
    QStringList chaves;
    int chave = -1;

    // Copies the texts, not the list items, because the items are destroyed when the list is
    // cleared. An index of -1 records that no key column was chosen.
    explicit PaginaCriar(const TfrmTabelas& janela)
        : tabela(janela.EdTabela->text()), chave(janela.ComboChave->currentIndex())
    {
        for (int i = 0; i < janela.Lista->count(); ++i)
            linhas << janela.Lista->item(i)->text();
        for (int i = 0; i < janela.ComboChave->count(); ++i)
            chaves << janela.ComboChave->itemText(i);
    }

    void Repor(TfrmTabelas& janela) const
    {
        janela.Lista->clear();
        janela.Lista->addItems(linhas);
        janela.EdTabela->setText(tabela);
        janela.ComboChave->clear();
        janela.ComboChave->addItems(chaves);
        // The index goes last: filling an empty combo box selects its first entry, which would
        // otherwise replace the saved choice, or the saved lack of one.
        janela.ComboChave->setCurrentIndex(chave);
    }
};

}  // namespace

TPaginaProtecao::TPaginaProtecao(TfrmTabelas& janela) : janela_(janela)
{
    setObjectName(QStringLiteral("TabSheet3"));
    GroupBox1 = new QGroupBox(QString::fromUtf8("Pedir Senha na Inicialização do Sistema"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CheckBox1 = new QCheckBox(QStringLiteral("Proteger"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Logins and passwords are kept exactly as typed: letter case counts.
    edLogin = new QLineEdit(GroupBox1);
    edLogin->setObjectName(QStringLiteral("edLogin"));
    edSenha = new QLineEdit(GroupBox1);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    SpeedButton5 = new QToolButton(GroupBox1);
    SpeedButton5->setObjectName(QStringLiteral("SpeedButton5"));
    SpeedButton5->setText(QStringLiteral("&Gravar"));
    SpeedButton5->setAutoRaise(true);
    // The button takes no focus, so a click on it leaves the cursor in the field being edited.
    SpeedButton5->setFocusPolicy(Qt::NoFocus);
    SpeedButton5->setCursor(Qt::PointingHandCursor);

    auto* grade = new QGridLayout(GroupBox1);
    grade->addWidget(CheckBox1, 0, 0, 1, 2);
    auto* rotuloLogin = new QLabel(QStringLiteral("Login:"), GroupBox1);
    rotuloLogin->setBuddy(edLogin);
    auto* rotuloSenha = new QLabel(QStringLiteral("Senha:"), GroupBox1);
    rotuloSenha->setBuddy(edSenha);
    grade->addWidget(rotuloLogin, 1, 0);
    grade->addWidget(edLogin, 1, 1);
    grade->addWidget(rotuloSenha, 2, 0);
    grade->addWidget(edSenha, 2, 1);
    grade->addWidget(SpeedButton5, 3, 1, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addStretch();

    AoSinal(CheckBox1, &QCheckBox::clicked, [this] { CheckBox1Click(); });
    AoSinal(SpeedButton5, &QToolButton::clicked, [this] { SpeedButton5Click(); });
    // Returning false tells the key preview that the page did not use the key. Only the two text
    // fields have handlers here.
    teclas_ = std::make_unique<sys::KeyPreview>(this, [this](QObject* controle, const QKeyEvent& tecla) {
        if (controle == edLogin)
            return edLoginKeyDown(tecla);
        if (controle == edSenha)
            return edSenhaKeyDown(tecla);
        return false;
    });
}

// Defined here, where sys::KeyPreview is a complete type; the unique_ptr in the header could not
// delete it from the forward declaration alone.
TPaginaProtecao::~TPaginaProtecao() = default;

void TPaginaProtecao::CheckBox1Click()
{
    edLogin->setFocus();
}

bool TPaginaProtecao::edLoginKeyDown(const QKeyEvent& tecla)
{
    if (!Enter(tecla))
        return false;
    edSenha->setFocus();
    return true;
}

bool TPaginaProtecao::edSenhaKeyDown(const QKeyEvent& tecla)
{
    if (!Enter(tecla))
        return false;
    // Enter in the last field acts as a click on the save button.
    SpeedButton5Click();
    return true;
}

// Creates USERSYS when it is missing, then stores the login. A table that exists
// already stops the creation silently; the login is stored all the same.
void TPaginaProtecao::SpeedButton5Click()
{
    // Holds the creation's exception so that GravarLogin still runs. Should GravarLogin let an
    // exception out itself, that one travels on and this one is dropped.
    std::exception_ptr falha;
    {
        const CriandoProtecaoAgora silencio;
        try {
            CriarUSERSYS();
        } catch (...) {
            falha = std::current_exception();
        }
        GravarLogin();
    }
    // Rethrown outside the inner block, so the flag is already down when the caller handles the
    // failure.
    if (falha)
        std::rethrow_exception(falha);
}

// Runs the create page's command on the table's statement, leaving that page as it was.
void TPaginaProtecao::CriarUSERSYS()
{
    // The copy has to be taken before the list is cleared. Both the normal and the failing path
    // restore from it.
    const PaginaCriar compondo(janela_);
    janela_.Lista->clear();
    janela_.Lista->addItem(UsuariosSistema::InstrucaoCriacao());
    try {
        janela_.SpeedButton3Click();
    } catch (...) {
        compondo.Repor(janela_);
        throw;
    }
    compondo.Repor(janela_);
}

void TPaginaProtecao::GravarLogin()
{
    try {
        // DADOS is read only now, after the creation step, because the designer re-creates the
        // data module after each table and an earlier reference could be stale.
        UsuariosSistema::Gravar(*DADOS, edLogin->text(), edSenha->text(), CheckBox1->isChecked());
    } catch (const sys::Exception& e) {
        sys::ShowMessage(QStringLiteral("Erro : ") + e.message());
        // Leaves before the success message, which is shown only when the login was stored.
        return;
    }
    sys::ShowMessage(QString::fromUtf8("Proteção Criada Com Sucesso"));
}
