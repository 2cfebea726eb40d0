/*
 * Builds the main window and turns menu entries, tool buttons, shortcuts and a double click into
 * other windows opened over it. Construction makes the widgets first and then runs FormCreate,
 * which writes to the panels and fills the shared Estado() with the program's folder and
 * connection settings. The first showing queues FormShow, which either connects through DADOS or
 * asks how to set up a database. DADOS must therefore exist before the event loop runs, but it
 * does not exist yet during construction. A one-second timer keeps the clock and the backup
 * reminder current.
 */
#include "shell/Unit1.h"

#include "common/Descarte.h"
#include "common/Janela.h"

#include "base/Configuracao.h"
#include "base/LembreteBackup.h"
#include "base/MensagensServidor.h"
#include "browser/Formulario.h"
#include "data/Backup_Restore.h"
#include "data/Configurar_Conexao.h"
#include "data/DataModule.h"
#include "data/TelaLixeira.h"
#include "designer/Criar_Tabelas.h"
#include "shell/About.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Formats.h"
#include "sys/Guard.h"
#include "sys/Platform.h"
#include "sys/Processes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// A status bar panel that runs a command on a double click.
class PainelDuploClique : public QLabel {
public:
    // The parent owns the label. The command is kept as long as the label lives, so whatever it
    // captures must live as long too.
    PainelDuploClique(QWidget* pai, std::function<void()> comando) : QLabel(pai), comando_(std::move(comando)) { }

protected:
    void mouseDoubleClickEvent(QMouseEvent* evento) override
    {
        // Accepted, so the double click does not travel on to the status bar beneath.
        evento->accept();
        sys::Guard(comando_);
    }

private:
    std::function<void()> comando_;
};

}  // namespace

std::uint32_t ProcessoAtivo(const QString& nome)
{
    return sys::FindProcess(nome);
}

bool ExecutarEEsperar(const QString& arquivo, const QString& parametros, int estadoJanela)
{
    return sys::RunAndWait(arquivo, parametros, sys::ShowState(estadoJanela));
}

QIcon IconePrograma()
{
    QIcon icone;
    // The resource name is built from the side: 48 asks for :/icones/tablaro-48.png. A side added
    // here needs a resource of that name.
    for (int lado : {16, 32, 48, 64, 128, 256})
        icone.addFile(QStringLiteral(":/icones/tablaro-%1.png").arg(lado), QSize(lado, lado));
    return icone;
}

// The order counts: Botao needs ToolBar1, and FormCreate writes to the panels that
// CriarBarraDeStatus makes.
TForm1::TForm1(const QString& pastaPrograma) : pastaPrograma_(pastaPrograma)
{
    setObjectName(QStringLiteral("Form1"));
    QApplication::setWindowIcon(IconePrograma());  // every window's, and the window list's
    setWindowTitle(QString::fromLatin1(TituloPrograma));
    setFont(QFont(QStringLiteral("Courier"), 8));
    FundoBranco(*this);
    setCentralWidget(new QWidget(this));

    CriarMenu();
    CriarBarraDeFerramentas();
    CriarBarraDeStatus();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { sys::Guard([this] { Timer1Timer(); }); });
    FormCreate();
    // Started last: the message boxes of FormCreate may run an event loop, and no tick should come
    // before the folder and the formats are set.
    Timer1->start();
}

// The action is a child of the window and goes with it. The handler is a member pointer called on
// this window, so a menu entry and a tool button can share one: Formulario1Click serves both
// Formulario1 and btFormulario.
QAction* TForm1::Comando(const QString& nome, const QString& texto, void (TForm1::*handler)())
{
    auto* acao = new QAction(texto, this);
    acao->setObjectName(nome);
    AoSinal(acao, &QAction::triggered, [this, handler] { (this->*handler)(); });
    return acao;
}

void TForm1::CriarMenu()
{
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* arquivo = MainMenu1->addMenu(QStringLiteral("&Arquivo"));
    arquivo->addAction(
        Comando(QStringLiteral("Formulario1"), QStringLiteral("&Formulario"), &TForm1::Formulario1Click));
    arquivo->addAction(Comando(QStringLiteral("Sair1"), QStringLiteral("&Sair"), &TForm1::Sair1Click));
    QMenu* manutencao = MainMenu1->addMenu(QString::fromUtf8("&Manutenção"));
    manutencao->addAction(Comando(QStringLiteral("CriarTabelas1"), QStringLiteral("Criar e Alterar &Tabelas"),
                                  &TForm1::CriarTabelas1Click));
    manutencao->addAction(Comando(QStringLiteral("BackupeRestore1"), QStringLiteral("&Backup e Restore"),
                                  &TForm1::BackupeRestore1Click));
    manutencao->addAction(Comando(QStringLiteral("Lixeira1"), QStringLiteral("&Lixeira"), &TForm1::Lixeira1Click));
    manutencao->addAction(
        Comando(QStringLiteral("Configuraes1"), QString::fromUtf8("&Configurar Conexão"), &TForm1::Configuraes1Click));
    manutencao->addAction(
        Comando(QStringLiteral("Calculadora1"), QStringLiteral("Ca&lculadora"), &TForm1::Calculadora1Click));
    QMenu* ajuda = MainMenu1->addMenu(QStringLiteral("A&juda"));
    ajuda->addAction(
        Comando(QStringLiteral("SobreoSistema1"), QStringLiteral("&Sobre o Sistema"), &TForm1::SobreoSistema1Click));
    QAction* arquivoDeAjuda = Comando(QStringLiteral("ArquivodeAjuda1"), QStringLiteral("&Arquivo de Ajuda"),
                                      &TForm1::ArquivodeAjuda1Click);
    arquivoDeAjuda->setShortcut(QKeySequence::HelpContents);  // F1, as on every desktop
    ajuda->addAction(arquivoDeAjuda);
}

// Appends to ToolBar1, which must already exist. The action is named after the button, so btSair
// gets btSairAcao and the two can be looked up separately. The letters after "&" become Alt keys
// of the whole window, next to those of the menu titles (A, M and J), so a new button needs a
// letter free in both.
void TForm1::Botao(const QString& nome, const QString& texto, const QIcon& icone, void (TForm1::*handler)())
{
    auto* botao = new QToolButton(ToolBar1);
    botao->setObjectName(nome);
    QAction* acao = Comando(nome + QStringLiteral("Acao"), texto, handler);
    // A tool button shows the action's text without its "&": give it the key itself.
    acao->setShortcut(QKeySequence::mnemonic(texto));
    // The default action hands its own properties to the button, its empty icon among them; the
    // button's icon must therefore be set after this.
    botao->setDefaultAction(acao);
    botao->setIcon(icone);
    botao->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    botao->setAutoRaise(true);
    botao->setFixedSize(83, 44);
    botao->setIconSize(QSize(24, 24));
    botao->setFont(QFont(QStringLiteral("Verdana"), 8));
    botao->setCursor(Qt::PointingHandCursor);
    ToolBar1->addWidget(botao);
    ToolBar1->addSeparator();
}

void TForm1::CriarBarraDeFerramentas()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    // Botao adds a separator after its button, so this one gives the first button a line on its
    // left too.
    ToolBar1->addSeparator();
    Botao(QStringLiteral("btFormulario"), QString::fromUtf8("&Formulário"),
          style()->standardIcon(QStyle::SP_FileDialogContentsView), &TForm1::Formulario1Click);
    Botao(QStringLiteral("btTabelas"), QStringLiteral("&Tabelas"),
          style()->standardIcon(QStyle::SP_FileDialogDetailedView), &TForm1::CriarTabelas1Click);
    Botao(QStringLiteral("btCalculadora"), QStringLiteral("&Cacluladora"),
          style()->standardIcon(QStyle::SP_ComputerIcon), &TForm1::Calculadora1Click);
    Botao(QStringLiteral("btSair"), QStringLiteral("&Sair"), style()->standardIcon(QStyle::SP_DialogCloseButton),
          &TForm1::Sair1Click);
}

void TForm1::CriarBarraDeStatus()
{
    QStatusBar* StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Widths of the clock, the long date and the version, in the order of Painel.
    const int larguras[3] = {100, 300, 50};
    for (int i = 0; i < 3; ++i) {
        Painel[i] = new QLabel(StatusBar1);
        Painel[i]->setObjectName(QStringLiteral("Painel%1").arg(i));
        Painel[i]->setAlignment(Qt::AlignCenter);
        Painel[i]->setFixedWidth(larguras[i]);
        Painel[i]->setFrameShape(i < 2 ? QFrame::StyledPanel : QFrame::NoFrame);
        StatusBar1->addWidget(Painel[i]);
    }
    // It gets no fixed width, unlike the three panels, so it follows the length of the reminder.
    // Its text comes later, from AtualizarLembreteBackup.
    PainelBackup = new PainelDuploClique(StatusBar1, [this] { BackupeRestore1Click(); });
    PainelBackup->setObjectName(QStringLiteral("PainelBackup"));
    PainelBackup->setFrameShape(QFrame::StyledPanel);
    PainelBackup->setToolTip(QString::fromUtf8("Clique duas vezes para abrir o Backup e Restore"));
    StatusBar1->addWidget(PainelBackup);
    // The version must be set on the application before the window is made; otherwise the panel
    // shows a bare "v".
    Painel[2]->setText(QStringLiteral("v") + QCoreApplication::applicationVersion());
    Painel[2]->setToolTip(QString::fromUtf8("TABLARO — banco de dados sem SQL para o seu negócio"));
}

// Runs inside the constructor, before the data module is made, so nothing here may use DADOS.
void TForm1::FormCreate()
{
    EstadoAplicacao& estado = Estado();
    // The path ends in a slash and file names are appended to it directly: "/opt/tablaro" becomes
    // "/opt/tablaro/", and the reports go to "/opt/tablaro/Relatorios".
    estado.CaminhoApp = pastaPrograma_ + QLatin1Char('/');
    VerificarServidor(QString::fromLatin1(sys::FirebirdGuardianName), QString::fromLatin1(sys::FirebirdGuardianPath),
                      estado.CaminhoApp + QString::fromLatin1(sys::FirebirdInstallerName),
                      sys::StartServiceCommand(QString::fromLatin1(sys::FirebirdServiceName)));
    // The formats object is shared by the whole program; it takes the decimal comma and day-first
    // dates here, before the panels first read from it.
    sys::formats().apply(QLatin1Char(','), QStringLiteral("dd/MM/yyyy"));
    Painel[0]->setText(sys::formats().longTime(QTime::currentTime()));
    Painel[1]->setText(sys::formats().longDate(QDate::currentDate()));
    // Needs CaminhoApp, where Config.dat is looked for, and must come before CriarDADOS, which
    // connects with what is read here.
    Configuracao::LerConexao(estado);
    try {
        CriarPastaBackup(estado.CaminhoApp);
    } catch (const sys::Exception&) {
        // A backup makes it again, and says why it cannot.
    }
    // mkpath also succeeds when the folder is already there, so every start can call it.
    QDir().mkpath(estado.CaminhoApp + QStringLiteral("Relatorios"));
}

// Returns nothing: whatever happens here is only shown to the user, and the start goes on. A
// running guardian brings no message at all; otherwise one message announces the attempt, and a
// second one follows only when the attempt could not be run.
void VerificarServidor(const QString& guardiao, const QString& executavelGuardiao, const QString& instalador,
                       const sys::Command& iniciar)
{
    if (ProcessoAtivo(guardiao) != 0)
        return;
    if (QFileInfo::exists(executavelGuardiao)) {
        // Installed but stopped: start it; the connection that follows finds it, or the
        // next command does once it is up.
        sys::ShowMessage(QString::fromUtf8("O servidor de banco de dados está instalado mas parado; iniciando…"));
        if (!ExecutarEEsperar(iniciar.program, iniciar.parameters, 0))
            sys::ShowMessage(QString::fromUtf8("Não foi possível iniciar o servidor de banco de dados; inicie-o com: ")
                             + iniciar.program + QLatin1Char(' ') + iniciar.parameters);
        return;
    }
    sys::ShowMessage(QString::fromUtf8("Atenção, não foi Encontrado a Instalação do Gerenciado de Banco de "
                                       "Dados\rPor Favor Instale o Gerenciador Agora!"));
    // The message shows the file name alone, since the sentence already names the program's
    // folder: "/opt/tablaro/instalar.sh" appears as "instalar.sh".
    if (!ExecutarEEsperar(instalador, QString(), 1))
        sys::ShowMessage(QString::fromUtf8("O Tablaro necessita do gerenciador do banco de dados instalado\rpor "
                                           "favor instale-o manualmente na pasta do programa\r( %1 )")
                             .arg(QFileInfo(instalador).fileName()));
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (mostrada_)
        return;
    // Set before the call is queued, so that a further show event, such as the one after a
    // minimised window comes back, cannot queue FormShow again.
    mostrada_ = true;
    // Questions of the first showing appear over the window, once it is on screen.
    QTimer::singleShot(0, this, [this] { sys::Guard([this] { FormShow(); }); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool podeSair = true;
    sys::Guard([&] {
        // Without a data module there is nothing to ask about, and the window closes at once.
        podeSair = !DADOS || PodeDescartar(DADOS->TABELA, Navegador().Tabela);
        if (podeSair && DADOS)
            DADOS->TABELA.Close();  // what the user gave up is not sent on the way out
    });
    if (podeSair)
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

// The skin's folder and name are set while it is off and it is switched on last, so that
// activation finds both in place.
void TForm1::FormShow()
{
    Skin.setActive(false);
    Skin.setSkinDirectory(Estado().CaminhoApp);
    Skin.setSkinName(QStringLiteral("Opus"));
    Skin.setActive(true);
    AtualizarLembreteBackup();
    // A folder named like the settings file counts as existing too: it leads to the error message
    // of Reconectar, not to the first-use question.
    if (QFile::exists(Estado().ArquivoConfig()))
        Reconectar();
    else
        PrimeiroAcesso();
}

// Settings already known to be wrong are reported without trying to connect. Either failure ends
// in one message, and the window stays usable without a connection.
void TForm1::Reconectar()
{
    if (const QString problema = Configuracao::ProblemaConexao(Estado()); !problema.isEmpty()) {
        sys::ShowMessage(QString::fromUtf8("Erro na Conexão") + problema);
        return;
    }
    try {
        DADOS->Conectar();
    } catch (const sys::Exception& e) {
        sys::ShowMessage(QString::fromUtf8("Erro na Conexão") + MensagensServidor::Explicar(e));
    }
}

void TForm1::PrimeiroAcesso()
{
    // An answer that is neither Yes nor No opens nothing. As long as no settings file has been
    // written, the next start asks again.
    const sys::DialogButton resposta =
        sys::MessageDlg(QStringLiteral("Primeiro Acesso ao Sistema"),
                        QString::fromUtf8("Configurar Sistema: \r(SIM) para Configurar Conexão com Banco já "
                                          "Existente\r(NÃO) para Criar um Banco de Dados"),
                        sys::DialogIcon::Question, sys::ButtonYes | sys::ButtonNo, sys::ButtonNo);
    if (resposta == sys::ButtonNo)
        CriarTabelas1Click();  // the database is created with its first table
    else if (resposta == sys::ButtonYes)
        Configuraes1Click();  // an existing database
}

void TForm1::Timer1Timer()
{
    Painel[0]->setText(sys::formats().longTime(QTime::currentTime()));
    // The backup folder is read on a change of day and not every second. The test is for a
    // different date, not a later one, so a clock set back refreshes the reminder as well.
    if (QDate::currentDate() != diaDoLembrete_)
        AtualizarLembreteBackup();  // one day more since the last backup
}

void TForm1::AtualizarLembreteBackup()
{
    // One reading of the clock serves both the stored day and the text, so they cannot fall on
    // different sides of midnight.
    const QDateTime agora = QDateTime::currentDateTime();
    diaDoLembrete_ = agora.date();
    const LembreteBackup lembrete = Lembrete(UltimoBackupProvado(PastaBackup(Estado().CaminhoApp)), agora);
    PainelBackup->setText(lembrete.texto);
    // The empty style sheet is needed to take away the red left by an earlier call.
    PainelBackup->setStyleSheet(lembrete.atrasado ? QStringLiteral("color: red; font-weight: bold;") : QString());
}

void TForm1::Formulario1Click()
{
    if (!DADOS->Conectado()) {
        sys::ShowMessage(QStringLiteral("Crie Primeiro uma Tabela"));
        CriarTabelas1Click();
        return;
    }
    // The query is shared through the data module; it is closed so that the form window does not
    // start with a result left open by an earlier command.
    DADOS->Query.close();
    ExecutarModal<TfrmForm>(this);
}

void TForm1::CriarTabelas1Click()
{
    // Runs when the method is left, by an exception too, so the folder is read after the window
    // has done its work.
    const auto lembrete = qScopeGuard([this] { AtualizarLembreteBackup(); });  // the drops' backups
    ExecutarModal<TfrmTabelas>(this);
}

// Serves both the menu entry and the double click on the panel. Without a connection it opens the
// table designer and returns; the backup window does not follow by itself.
void TForm1::BackupeRestore1Click()
{
    if (!DADOS->Base.connected()) {
        sys::ShowMessage(QString::fromUtf8("Crie Primeiro uma Tabela, ou Configure a Conexão"));
        CriarTabelas1Click();
        return;
    }
    const auto lembrete = qScopeGuard([this] { AtualizarLembreteBackup(); });
    ExecutarModal<TfrmBackup>(this);
}

void TForm1::Lixeira1Click()
{
    if (!DADOS->Conectado()) {
        sys::ShowMessage(QString::fromUtf8("Crie Primeiro uma Tabela, ou Configure a Conexão"));
        return;
    }
    ExecutarModal<TfrmLixeira>(this);
}

// Asks for no connection first, because this is the window where one is set up.
void TForm1::Configuraes1Click()
{
    ExecutarModal<TfrmConexao>(this);
}

void TForm1::Calculadora1Click()
{
    sys::StartCalculator();
}

void TForm1::SobreoSistema1Click()
{
    ExecutarModal<TfrmAbout>(this);
}

void TForm1::ArquivodeAjuda1Click()
{
    const QString ajuda = Estado().CaminhoApp + QString::fromUtf8(ArquivoAjuda);
    if (!QFileInfo::exists(ajuda)) {
        sys::ShowMessage(QString::fromUtf8("O arquivo de ajuda não foi encontrado: ") + ajuda);
        return;
    }
    sys::OpenDocument(ajuda);
}

void TForm1::Sair1Click()
{
    // Goes through closeEvent, so the menu entry and the button ask the same question as the
    // window's own close button.
    close();
}
