#include "data/Backup_Restore.h"

#include "base/Estado.h"
#include "common/Formulas.h"
#include "common/Janela.h"
#include "data/DataModule.h"
#include "data/TarefaServidor.h"
#include "fb/Database.h"
#include "fb/Service.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/FileRights.h"
#include "sys/KeyPreview.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QSysInfo>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString Titulo = QStringLiteral("Backup e Restore");
// While the server writes a backup it needs the group's write right; afterwards
// the group only reads it (it holds the whole database).
constexpr unsigned ModoDuranteBackup = 0660;
constexpr unsigned ModoBackup = 0640;

// The ancestors of a folder from the root down, the folder itself last.
QStringList Ascendentes(const QString& pasta)
{
    QStringList caminho;
    for (QDir dir(pasta);; dir.cdUp()) {
        caminho.prepend(dir.absolutePath());
        if (dir.isRoot())
            break;
    }
    return caminho;
}

QString NomeDaPasta(const QString& pasta)
{
    const QString nome = QFileInfo(pasta).fileName();
    return nome.isEmpty() ? pasta : nome;
}

QList<LocalBackup> VolumesMontados()
{
    QList<LocalBackup> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            volumes.append({volume.displayName(), volume.rootPath()});
    return volumes;
}

// What is left of a restore into `caminho`: a failed restore often removed it already.
void DescartarBanco(const QString& caminho)
{
    fb::Database banco;
    banco.setParams({QStringLiteral("user_name=") + Estado().UsuarioBanco,
                     QStringLiteral("password=") + Estado().SenhaBanco});
    banco.setDatabaseName(Estado().ServidorIP + QLatin1Char(':') + caminho);
    try {
        banco.open();
    } catch (const sys::Exception&) {
        return;  // nothing there to drop
    }
    banco.dropDatabase();
}

} // namespace

QString NomeBackupPadrao(const QDate& dia)
{
    return QStringLiteral("%1-%2-%3").arg(dia.day()).arg(dia.month()).arg(dia.year());
}

QString RecusaNomeBackup(const QString& nome)
{
    if (nome.isEmpty())
        return QStringLiteral("Informe um Nome para o Arquivo de Backup");
    if (nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome == QStringLiteral(".")
        || nome == QStringLiteral(".."))
        return QString::fromUtf8("O Nome do Backup não pode conter \"/\" nem \"\\\", nem ser \".\" ou \"..\"");
    return {};
}

QString PastaBackup(const QString& caminhoApp)
{
    return caminhoApp + QStringLiteral("Backup");
}

QString ArquivoBackup(const QString& caminhoApp, const QString& nome)
{
    return PastaBackup(caminhoApp) + QLatin1Char('/') + nome + QStringLiteral(".fbk");
}

QString BancoTemporario(const QString& caminhoBanco)
{
    return caminhoBanco + QStringLiteral(".restaurando");
}

bool ServidorNestaMaquina(const QString& servidor)
{
    const QString host = servidor.section(QLatin1Char('/'), 0, 0).trimmed();  // "host/porta"
    return host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
        || host.startsWith(QStringLiteral("127.")) || host == QStringLiteral("::1")
        || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

void CriarPastaBackup(const QString& caminhoApp)
{
    const QString pasta = PastaBackup(caminhoApp);
    const QString bd = caminhoApp + QStringLiteral("BD");
    if (QFileInfo(bd).isDir())
        sys::makeFolderLike(pasta, bd);
    else if (!QDir().mkpath(pasta))
        throw sys::Exception(QString::fromUtf8("Não foi possível criar a pasta ") + pasta);
}

QList<LocalBackup> LocaisDeBackup(const QString& caminhoApp, const QString& pastaPessoal,
                                  const QList<LocalBackup>& volumes)
{
    QList<LocalBackup> locais{{QStringLiteral("Backup do Programa"), PastaBackup(caminhoApp)},
                              {QStringLiteral("Pasta Pessoal"), pastaPessoal},
                              {QStringLiteral("Raiz do Sistema"), QStringLiteral("/")}};
    for (const LocalBackup& volume : volumes) {
        const bool listado = std::any_of(locais.begin(), locais.end(),
                                         [&](const LocalBackup& local) { return local.pasta == volume.pasta; });
        if (!listado)
            locais.append(volume);
    }
    for (LocalBackup& local : locais)
        local.texto += QStringLiteral(" (") + local.pasta + QLatin1Char(')');
    return locais;
}

TfrmBackup::TfrmBackup(QWidget* dono) : QDialog(dono)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(Titulo);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FundoBranco(*this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    CriarPaginaBackup();
    CriarPaginaRestore();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ParadaDaBarra();
    MemoServidor = new QPlainTextEdit(this);
    MemoServidor->setObjectName(QStringLiteral("MemoServidor"));
    MemoServidor->setReadOnly(true);
    MemoServidor->setFocusPolicy(Qt::NoFocus);
    MemoServidor->setFixedHeight(110);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed border
    layout->addWidget(PageControl1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(MemoServidor);

    AoSinal(PageControl1, &QTabWidget::currentChanged, [this] {
        if (PageControl1->currentWidget() == TabSheet2)
            TabSheet2Show();
    });
    teclas_ = std::make_unique<sys::KeyPreview>(this, [this](QObject* controle, const QKeyEvent& tecla) {
        return FormKeyDown(tecla) || TeclaDoControle(controle, tecla);
    });
}

TfrmBackup::~TfrmBackup() = default;

void TfrmBackup::CriarPaginaBackup()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Backup"));
    auto* rotulo = new QLabel(QStringLiteral("Informe um Nome para o Backup:"), TabSheet1);
    edBackup = new QLineEdit(TabSheet1);
    edBackup->setObjectName(QStringLiteral("edBackup"));
    QFont negrito = edBackup->font();
    negrito.setBold(true);
    edBackup->setFont(negrito);
    rotulo->setBuddy(edBackup);
    SpeedButton2 = Botao(TabSheet1, QStringLiteral("SpeedButton2"), QStringLiteral("&Executar Backup"),
                         style()->standardIcon(QStyle::SP_DialogSaveButton), &TfrmBackup::SpeedButton2Click);

    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(rotulo);
    layout->addWidget(edBackup);
    layout->addWidget(SpeedButton2, 0, Qt::AlignRight);
    layout->addStretch();
}

void TfrmBackup::CriarPaginaRestore()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Restore"));
    DriveComboBox1 = new QComboBox(TabSheet2);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    for (const LocalBackup& local : LocaisDeBackup(Estado().CaminhoApp, QDir::homePath(), VolumesMontados()))
        DriveComboBox1->addItem(local.texto, local.pasta);
    DirectoryListBox1 = new QListWidget(TabSheet2);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    Lista = new QListWidget(TabSheet2);
    Lista->setObjectName(QStringLiteral("Lista"));
    for (QListWidget* lista : {DirectoryListBox1, Lista})
        lista->setFixedSize(240, 200);
    SpeedButton1 = Botao(TabSheet2, QStringLiteral("SpeedButton1"), QStringLiteral("&Restaurar Backup"),
                         style()->standardIcon(QStyle::SP_BrowserReload), &TfrmBackup::SpeedButton1Click);

    AoSinal(DriveComboBox1, &QComboBox::activated, [this] { DriveComboBox1Change(); });
    AoSinal(DirectoryListBox1, &QListWidget::itemActivated, [this] { DirectoryListBox1Change(); });

    auto* listas = new QHBoxLayout;
    listas->addWidget(DirectoryListBox1);
    listas->addWidget(Lista);
    auto* layout = new QVBoxLayout(TabSheet2);
    layout->addWidget(DriveComboBox1);
    layout->addLayout(listas);
    layout->addWidget(SpeedButton1, 0, Qt::AlignRight);
}

QToolButton* TfrmBackup::Botao(QWidget* pagina, const QString& nome, const QString& texto, const QIcon& icone,
                               void (TfrmBackup::*handler)())
{
    auto* botao = new QToolButton(pagina);
    botao->setObjectName(nome);
    botao->setText(texto);
    botao->setIcon(icone);
    botao->setIconSize(QSize(24, 24));
    botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    botao->setAutoRaise(true);
    botao->setCursor(Qt::PointingHandCursor);
    AoSinal(botao, &QToolButton::clicked, [this, handler] { (this->*handler)(); });
    return botao;
}

void TfrmBackup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    Centralizar(*this);
    activateWindow();
    sys::Guard([this] { FormShow(); });
}

bool TfrmBackup::TeclaDoControle(QObject* controle, const QKeyEvent& tecla)
{
    if (controle == edBackup)
        return edBackupKeyDown(tecla);
    if (controle == Lista)
        return ListaKeyDown(tecla);
    return false;
}

void TfrmBackup::FormShow()
{
    const QDate hoje = QDate::currentDate();
    PageControl1->setCurrentWidget(TabSheet1);
    edBackup->setFocus();
    edBackup->setText(NomeBackupPadrao(hoje));
}

bool TfrmBackup::FormKeyDown(const QKeyEvent& tecla)
{
    if (tecla.key() != Qt::Key_Escape)
        return false;
    close();
    return true;
}

bool TfrmBackup::edBackupKeyDown(const QKeyEvent& tecla)
{
    if (!Enter(tecla))
        return false;
    SpeedButton2Click();
    return true;
}

void TfrmBackup::reject()
{
    if (!emTarefa_)
        QDialog::reject();
}

void TfrmBackup::closeEvent(QCloseEvent* event)
{
    if (emTarefa_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TfrmBackup::Recusar(const QString& mensagem)
{
    sys::ShowMessage(mensagem);
    sys::Abort();
}

void TfrmBackup::SpeedButton2Click()
{
    if (emTarefa_)
        return;
    const QString caminhoApp = Estado().CaminhoApp;
    CriarPastaBackup(caminhoApp);
    if (const QString recusa = RecusaNomeBackup(edBackup->text()); !recusa.isEmpty())
        Recusar(recusa);
    const QString arquivo = ArquivoBackup(caminhoApp, edBackup->text());
    DuranteTarefa([&] { Backup(arquivo); });
}

// The shared connection is closed for the job and reopened after it, whatever its
// end; a reconnection that fails reaches the default error box.
void TfrmBackup::DuranteTarefa(const std::function<void()>& tarefa)
{
    DADOS->Base.close();
    {
        emTarefa_ = true;
        const auto fim = qScopeGuard([this] { emTarefa_ = false; });
        MemoServidor->clear();
        tarefa();
    }
    DADOS->Conectar();
}

// One job of the server; the bar stops with it, before its end is told.
void TfrmBackup::Tarefa(const QString& rotulo, const std::function<void(fb::Service&)>& iniciar)
{
    const auto fim = qScopeGuard([this] { ParadaDaBarra(); });
    ExecutarTarefa(this, {Estado().ServidorIP, Titulo, rotulo, iniciar,
                          [this](const QStringList& linhas) { Receber(linhas); }});
}

void TfrmBackup::ParadaDaBarra()
{
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
}

void TfrmBackup::Backup(const QString& arquivo)
{
    // On this machine the program makes the file itself, so that it belongs to the
    // folder's group and never to everyone; the server writes into it.
    const bool nestaMaquina = ServidorNestaMaquina(Estado().ServidorIP);
    try {
        if (nestaMaquina)
            sys::createGroupFile(arquivo, ModoDuranteBackup);
        Tarefa(QStringLiteral("Executando o Backup..."), [&](fb::Service& servico) {
            servico.startBackup(Estado().CaminhoBanco, arquivo);
            IBBackupAttach();
        });
        if (nestaMaquina)
            sys::setMode(arquivo, ModoBackup);
        sys::ShowMessage(QStringLiteral("Backup Realizado com Sucesso"));
    } catch (const sys::Exception& e) {
        if (nestaMaquina)
            QFile::remove(arquivo);  // a part of a backup would later restore without a word
        sys::ShowMessage(QStringLiteral("Erro no Backup: ") + e.message());
    }
}

void TfrmBackup::IBBackupAttach()
{
    ProgressBar1->setRange(0, 0);  // busy until the run ends
}

void TfrmBackup::IBRestoreAttach()
{
    ProgressBar1->setRange(0, 0);
}

void TfrmBackup::Receber(const QStringList& linhas)
{
    for (const QString& linha : linhas)
        MemoServidor->appendPlainText(linha);
}

void TfrmBackup::TabSheet2Show()
{
    DriveComboBox1->setCurrentIndex(0);
    MostrarPasta(PastaBackup(Estado().CaminhoApp));
}

void TfrmBackup::DriveComboBox1Change()
{
    MostrarPasta(DriveComboBox1->currentData().toString());
}

void TfrmBackup::DirectoryListBox1Change()
{
    if (const QListWidgetItem* item = DirectoryListBox1->currentItem())
        MostrarPasta(item->data(Qt::UserRole).toString());
}

// The folder's ancestors from the root down, then its own folders one step further in.
void TfrmBackup::MostrarPasta(const QString& pasta)
{
    pasta_ = QDir::cleanPath(QDir(pasta).absolutePath());
    DirectoryListBox1->clear();
    const QStringList ascendentes = Ascendentes(pasta_);
    auto acrescentar = [this](const QString& caminho, qsizetype nivel, QStyle::StandardPixmap icone) {
        auto* item = new QListWidgetItem(style()->standardIcon(icone),
                                         QString(nivel * 2, QLatin1Char(' ')) + NomeDaPasta(caminho), DirectoryListBox1);
        item->setData(Qt::UserRole, caminho);
        return item;
    };
    for (qsizetype nivel = 0; nivel < ascendentes.size(); ++nivel)
        DirectoryListBox1->setCurrentItem(acrescentar(ascendentes[nivel], nivel, QStyle::SP_DirOpenIcon));
    const QDir dir(pasta_);
    for (const QString& nome : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        acrescentar(dir.filePath(nome), ascendentes.size(), QStyle::SP_DirIcon);
    MostrarArquivos();
}

// Backup files by their ending, whatever its letter case.
void TfrmBackup::MostrarArquivos()
{
    Lista->clear();
    const QDir dir(pasta_);
    for (const QString& nome : dir.entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(nome, Lista);
        item->setData(Qt::UserRole, dir.filePath(nome));
    }
}

QString TfrmBackup::ArquivoSelecionado() const
{
    const QListWidgetItem* item = Lista->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

bool TfrmBackup::ListaKeyDown(const QKeyEvent& tecla)
{
    if (tecla.key() != Qt::Key_Delete)
        return false;
    const QString arquivo = ArquivoSelecionado();
    if (arquivo.isEmpty())
        Recusar(QStringLiteral("Nenhum Arquivo Selecionado"));
    Confirma(QStringLiteral("Deseja Excluir este Arquivo de Backup Permanentemente"), QFileInfo(arquivo).fileName());
    QFile::remove(arquivo);  // a file that cannot go simply stays in the list
    MostrarArquivos();
    return true;
}

void TfrmBackup::SpeedButton1Click()
{
    if (emTarefa_)
        return;
    const QString arquivo = ArquivoSelecionado();
    if (arquivo.isEmpty())
        Recusar(QStringLiteral("Selecione um Backup para Restaurar"));
    DuranteTarefa([&] { Restaurar(arquivo); });
}

// The configured database is replaced only by a file the server has just restored in
// full beside it: restoring a file that is no backup would otherwise drop it first.
void TfrmBackup::Restaurar(const QString& arquivo)
{
    const QString banco = Estado().CaminhoBanco;
    const QString temporario = BancoTemporario(banco);
    try {
        RestaurarEm(arquivo, temporario);
        RestaurarEm(arquivo, banco);
        DescartarBanco(temporario);
        sys::ShowMessage(QString::fromUtf8("Restauração Realizada com Sucesso"));
    } catch (const sys::Exception& e) {
        try {
            DescartarBanco(temporario);
        } catch (const sys::Exception&) {
            // The restore's own failure is what the user needs; the next restore replaces what is left.
        }
        sys::ShowMessage(QString::fromUtf8("Erro na Restauração: ") + e.message());
    }
}

void TfrmBackup::RestaurarEm(const QString& arquivo, const QString& banco)
{
    const fb::RestoreOptions opcoes{.replace = true, .create = true, .useAllSpace = true, .pageBuffers = 0};
    Tarefa(QStringLiteral("Restaurando o Backup..."), [&](fb::Service& servico) {
        servico.startRestore(arquivo, banco, opcoes);
        IBRestoreAttach();
    });
}
