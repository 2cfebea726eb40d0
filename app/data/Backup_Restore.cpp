#include "data/Backup_Restore.h"

#include "base/Catalogo.h"
#include "base/Estado.h"
#include "base/MensagensServidor.h"
#include "common/Formulas.h"
#include "common/Janela.h"
#include "data/DataModule.h"
#include "data/TarefaServidor.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Service.h"
#include "fb/Transaction.h"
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
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QSysInfo>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

const QString Titulo = QStringLiteral("Backup e Restore");
// While the server writes a backup it needs the group's write right; afterwards
// the group only reads it (it holds the whole database).
constexpr unsigned ModoDuranteBackup = 0660;
constexpr unsigned ModoBackup = 0640;

// The ancestors of a folder from the root down, the folder itself last.
QStringList Ascendentes(const QString& pasta)
{
    // Each parent goes in front of what is there: "/dados/Backup" gives "/", "/dados",
    // "/dados/Backup". MostrarPasta takes an entry's index as its depth.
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
    // The root has no file name, so it is shown by its path.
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

ObservadorEtapas& ObservadorDeEtapas()
{
    static ObservadorEtapas observador;
    return observador;
}

void Entrar(EtapaBackup etapa, fb::Service* servico = nullptr)
{
    if (const ObservadorEtapas& observador = ObservadorDeEtapas())
        observador(etapa, servico);
}

// A step of the program's own (no server job): none begins after a request to end.
void AntesDaEtapa(EtapaBackup etapa)
{
    Entrar(etapa);
    SemPedidoDeFim();
}

// A refusal that already says everything: shown as it is.
class Recusa : public sys::Exception {
public:
    using sys::Exception::Exception;
};

QString Incompleto(const QString& arquivo)
{
    return QString::fromUtf8("O arquivo de backup %1 está incompleto ou foi alterado; nada foi restaurado.")
        .arg(QFileInfo(arquivo).fileName());
}

void Preparar(fb::Database& banco, const QString& caminho)
{
    banco.setParams({QStringLiteral("user_name=") + Estado().UsuarioBanco,
                     QStringLiteral("password=") + Estado().SenhaBanco});
    banco.setDatabaseName(Estado().ServidorIP + QLatin1Char(':') + caminho);
}

QString NomeCitado(const QString& nome)
{
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Every user table of the database at `caminho` with its records, each one read.
QMap<QString, qint64> ContarRegistros(const QString& caminho)
{
    fb::Database banco;
    fb::Transaction transacao(&banco);
    Preparar(banco, caminho);
    banco.open();
    fb::Query consulta(&banco, &transacao);
    QMap<QString, qint64> registros;
    for (const QString& tabela : Catalogo::Tabelas(consulta)) {
        consulta.setSql(QStringLiteral("SELECT COUNT(*) FROM ") + NomeCitado(tabela));
        consulta.open();
        consulta.next();
        registros.insert(tabela, consulta.asInt64(0));
        consulta.close();
    }
    return registros;
}

// The attachments to the database at `caminho` other than the one that asks (and the
// server's own); a database that does not open has none.
qint64 OutrasConexoes(const QString& caminho)
{
    fb::Database banco;
    fb::Transaction transacao(&banco);
    Preparar(banco, caminho);
    try {
        banco.open();
    } catch (const sys::Exception&) {
        return 0;
    }
    fb::Query consulta(&banco, &transacao);
    consulta.setSql(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                   "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
    consulta.open();
    consulta.next();
    const qint64 outras = consulta.asInt64(0);
    consulta.close();
    return outras;
}

void RecusarSeEmUso(const QString& caminho)
{
    if (const qint64 outras = OutrasConexoes(caminho); outras > 0)
        throw Recusa(QString::fromUtf8("Há %1 outro(s) computador(es) conectado(s) a este banco de dados; feche o "
                                       "TABLARO neles antes de restaurar.")
                         .arg(outras));
}

// What is left of a restore into `caminho`: a failed restore often removed it already.
void DescartarBanco(const QString& caminho)
{
    fb::Database banco;
    Preparar(banco, caminho);
    try {
        banco.open();
    } catch (const sys::Exception&) {
        return;  // nothing there to drop
    }
    banco.dropDatabase();
}

// The copy goes; a failure to drop it is no news for the user: the next restore or the
// start says it is there.
void DescartarCopia(const QString& caminho)
{
    try {
        DescartarBanco(caminho);
    } catch (const sys::Exception& e) {
        qWarning("The temporary copy %s stays: %s", qUtf8Printable(caminho), qUtf8Printable(e.message()));
    }
}

void GravarConferencia(const QString& arquivo, const ConferenciaBackup& conferencia)
{
    sys::createGroupFile(arquivo, ModoBackup);
    QFile saida(arquivo);
    const QByteArray texto = TextoConferencia(conferencia);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(texto) != texto.size() || !saida.flush())
        throw sys::Exception(arquivo + QStringLiteral(": ") + saida.errorString());
    saida.close();
    sys::syncFile(arquivo);
}

// The record of a restore under way, in Backup/: what the start and the next restore
// tell the user when a restore did not end.
struct RestauracaoPendente {
    QString banco;
    QString copia;
    QString backup;
    QString seguranca;  // empty: there was no database to keep
    QString etapa;      // "copia", "conferida" or "substituindo"
};

QString ArquivoPendente(const QString& caminhoApp)
{
    return PastaBackup(caminhoApp) + QStringLiteral("/restauracao-em-andamento.txt");
}

void Anotar(const QString& caminhoApp, const RestauracaoPendente& pendente)
{
    QSaveFile saida(ArquivoPendente(caminhoApp));
    const QString texto = QStringLiteral("banco=%1\ncopia=%2\nbackup=%3\nseguranca=%4\netapa=%5\n")
                              .arg(pendente.banco, pendente.copia, pendente.backup, pendente.seguranca, pendente.etapa);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(texto.toUtf8()) < 0 || !saida.commit())
        throw sys::Exception(saida.fileName() + QStringLiteral(": ") + saida.errorString());
}

std::optional<RestauracaoPendente> LerPendente(const QString& caminhoApp)
{
    QFile entrada(ArquivoPendente(caminhoApp));
    if (!entrada.open(QIODevice::ReadOnly))
        return std::nullopt;
    QMap<QString, QString> valores;
    for (const QString& linha : QString::fromUtf8(entrada.readAll()).split(QLatin1Char('\n')))
        valores.insert(linha.section(QLatin1Char('='), 0, 0), linha.section(QLatin1Char('='), 1));
    return RestauracaoPendente{valores.value(QStringLiteral("banco")), valores.value(QStringLiteral("copia")),
                               valores.value(QStringLiteral("backup")), valores.value(QStringLiteral("seguranca")),
                               valores.value(QStringLiteral("etapa"))};
}

void Esquecer(const QString& caminhoApp)
{
    QFile::remove(ArquivoPendente(caminhoApp));
}

QString FraseDaSeguranca(const QString& seguranca)
{
    return seguranca.isEmpty() ? QString()
                               : QStringLiteral(" O banco anterior à restauração foi guardado em %1.").arg(seguranca);
}

QString ExplicarPendente(const RestauracaoPendente& pendente)
{
    const QString inicio = QString::fromUtf8("Uma restauração do backup %1 não terminou.").arg(pendente.backup);
    if (pendente.etapa == QStringLiteral("substituindo"))
        return QString::fromUtf8("Uma restauração do backup %1 foi interrompida enquanto substituía o banco de dados "
                                 "%2, que pode ter ficado incompleto. O arquivo %3 guarda a última cópia conferida "
                                 "desse backup.")
                   .arg(pendente.backup, pendente.banco, pendente.copia)
            + FraseDaSeguranca(pendente.seguranca);
    if (pendente.etapa == QStringLiteral("conferida"))
        return inicio
            + QString::fromUtf8(" O banco de dados %1 não foi substituído; o arquivo %2 guarda a última cópia "
                                "conferida desse backup.")
                  .arg(pendente.banco, pendente.copia)
            + FraseDaSeguranca(pendente.seguranca);
    return inicio
        + QString::fromUtf8(" O banco de dados %1 não foi substituído; o arquivo %2 guarda uma cópia que não chegou "
                            "a ser conferida.")
              .arg(pendente.banco, pendente.copia)
        + FraseDaSeguranca(pendente.seguranca);
}

} // namespace

QString NomeBackupPadrao(const QDate& dia)
{
    // No leading zeros: day 5 of month 3 in 2024 gives "5-3-2024".
    return QStringLiteral("%1-%2-%3").arg(dia.day()).arg(dia.month()).arg(dia.year());
}

QString RecusaNomeBackup(const QString& nome)
{
    // An empty result means the name is accepted. Separators are refused because ArquivoBackup
    // joins the name to the folder as it stands, and one of them could lead the file into another
    // folder.
    if (nome.isEmpty())
        return QStringLiteral("Informe um Nome para o Arquivo de Backup");
    if (nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome == QStringLiteral(".")
        || nome == QStringLiteral(".."))
        return QString::fromUtf8("O Nome do Backup não pode conter \"/\" nem \"\\\", nem ser \".\" ou \"..\"");
    return {};
}

QString PastaBackup(const QString& caminhoApp)
{
    // Joined without a separator, so caminhoApp must end in one: "/opt/app/" gives
    // "/opt/app/Backup".
    return caminhoApp + QStringLiteral("Backup");
}

QString ArquivoBackup(const QString& caminhoApp, const QString& nome)
{
    return PastaBackup(caminhoApp) + QLatin1Char('/') + nome + QStringLiteral(".fbk");
}

QString BancoTemporario(const QString& caminhoBanco)
{
    // The suffix goes after the whole file name, so the temporary database lies in the same folder
    // as the configured one.
    return caminhoBanco + QStringLiteral(".restaurando");
}

QString ArquivoTemporario(const QString& arquivo)
{
    return arquivo + QStringLiteral(".gravando");
}

QString NomeBackupSeguranca(const QDateTime& momento)
{
    return QStringLiteral("antes-da-restauracao-") + NomeBackupPadrao(momento.date())
        + momento.time().toString(QStringLiteral("-HH-mm-ss"));
}

QString NomeBackupAntesDeExcluir(const QString& tabela, const QDateTime& momento)
{
    return QStringLiteral("antes-de-excluir-") + tabela + QLatin1Char('-') + NomeBackupPadrao(momento.date())
        + momento.time().toString(QStringLiteral("-HH-mm-ss"));
}

QString ArquivoBackupNovo(const QString& caminhoApp, const QString& nome)
{
    QString arquivo = ArquivoBackup(caminhoApp, nome);
    for (int vez = 2; QFileInfo::exists(arquivo); ++vez)
        arquivo = ArquivoBackup(caminhoApp, nome + QLatin1Char('-') + QString::number(vez));
    return arquivo;
}

void FazerBackup(QWidget* dono, const QString& arquivo)
{
    TfrmBackup janela(dono);
    janela.BackupObrigatorio(arquivo);
}

QString ExplicarRestauracaoInterrompida(const QString& caminhoApp, const QString& caminhoBanco)
{
    if (const std::optional<RestauracaoPendente> pendente = LerPendente(caminhoApp))
        return ExplicarPendente(*pendente);
    const QString copia = BancoTemporario(caminhoBanco);
    if (ServidorNestaMaquina(Estado().ServidorIP) && QFileInfo::exists(copia))
        return QString::fromUtf8("O arquivo %1 ficou de uma restauração que não terminou; o banco de dados %2 não "
                                 "foi substituído por ele. A próxima restauração o descarta.")
            .arg(copia, caminhoBanco);
    return {};
}

void AvisarRestauracaoInterrompida()
{
    const EstadoAplicacao& estado = Estado();
    if (estado.CaminhoBanco.isEmpty())
        return;
    if (const QString aviso = ExplicarRestauracaoInterrompida(estado.CaminhoApp, estado.CaminhoBanco); !aviso.isEmpty())
        sys::ShowMessage(aviso);
}

void AoEntrarNaEtapa(ObservadorEtapas acao)
{
    ObservadorDeEtapas() = std::move(acao);
}

bool ServidorNestaMaquina(const QString& servidor)
{
    // "localhost/3050" leaves "localhost". An empty host counts as this machine too. Backup relies
    // on the answer to decide whether it creates, restricts and removes the file itself.
    const QString host = servidor.section(QLatin1Char('/'), 0, 0).trimmed();  // "host/porta"
    return host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
        || host.startsWith(QStringLiteral("127.")) || host == QStringLiteral("::1")
        || host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

void CriarPastaBackup(const QString& caminhoApp)
{
    const QString pasta = PastaBackup(caminhoApp);
    const QString bd = caminhoApp + QStringLiteral("BD");
    // An existing BD folder serves as the model for the new one. Without it a plain folder is
    // made; mkpath also succeeds when the folder is already there, so this can run before every
    // backup.
    if (QFileInfo(bd).isDir())
        sys::makeFolderLike(pasta, bd);
    else if (!QDir().mkpath(pasta))
        throw sys::Exception(QString::fromUtf8("Não foi possível criar a pasta ") + pasta);
}

QList<LocalBackup> LocaisDeBackup(const QString& caminhoApp, const QString& pastaPessoal,
                                  const QList<LocalBackup>& volumes)
{
    // The program's own folder must stay first: TabSheet2Show selects index 0 and shows that
    // folder.
    QList<LocalBackup> locais{{QStringLiteral("Backup do Programa"), PastaBackup(caminhoApp)},
                              {QStringLiteral("Pasta Pessoal"), pastaPessoal},
                              {QStringLiteral("Raiz do Sistema"), QStringLiteral("/")}};
    for (const LocalBackup& volume : volumes) {
        // Compared by folder, not by name: a volume mounted at "/" is already listed as "Raiz do
        // Sistema" and is left out.
        const bool listado = std::any_of(locais.begin(), locais.end(),
                                         [&](const LocalBackup& local) { return local.pasta == volume.pasta; });
        if (!listado)
            locais.append(volume);
    }
    // The path is added last, to fixed entries and volumes alike, so two volumes with the same
    // name can be told apart.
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

    // Connected only after both pages exist, because adding the first page already changes the
    // current one.
    AoSinal(PageControl1, &QTabWidget::currentChanged, [this] {
        if (PageControl1->currentWidget() == TabSheet2)
            TabSheet2Show();
    });
    // The form's keys come first: when FormKeyDown handles Escape, the focused control's own
    // handler is not asked.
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
    SpeedButton2 = NovoBotao(
        TabSheet1, QStringLiteral("SpeedButton2"), QStringLiteral("&Executar Backup"), [this] { SpeedButton2Click(); },
        FocoBotao::Qt, style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton2->setIconSize(QSize(24, 24));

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
    SpeedButton1 = NovoBotao(
        TabSheet2, QStringLiteral("SpeedButton1"), QStringLiteral("&Restaurar Backup"), [this] { SpeedButton1Click(); },
        FocoBotao::Qt, style()->standardIcon(QStyle::SP_BrowserReload));
    SpeedButton1->setIconSize(QSize(24, 24));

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


void TfrmBackup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as when a minimized window is restored;
    // going on would throw away the name typed and the page chosen.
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
    // The page comes before the focus, as edBackup can take it at once only on the page that is
    // showing.
    PageControl1->setCurrentWidget(TabSheet1);
    edBackup->setFocus();
    edBackup->setText(NomeBackupPadrao(hoje));
}

bool TfrmBackup::FormKeyDown(const QKeyEvent& tecla)
{
    if (tecla.key() != Qt::Key_Escape)
        return false;
    // Goes through closeEvent, so Escape during a job is handled here but leaves the window open.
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

// Closing has two ways in, reject and closeEvent, and both must hold while a job runs: the job's
// code still uses this window's members.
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
    // Callers have no return after Recusar and go straight on to delete, back up or restore, so
    // they depend on Abort leaving by an exception.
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
    // The name is captured by reference, which holds because DuranteTarefa runs the job before it
    // returns.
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
    if (!pasta_.isEmpty())
        MostrarArquivos();  // a backup made, a safety backup of a restore
    DADOS->Conectar();
}

// One job of the server; the bar stops with it, before its end is told. Returns the
// job's lines.
QStringList TfrmBackup::Tarefa(EtapaBackup etapa, const QString& rotulo,
                               const std::function<void(fb::Service&)>& iniciar)
{
    const auto fim = qScopeGuard([this] { ParadaDaBarra(); });
    QStringList linhas;
    // Before a drop the window is never shown: the job's window goes over its owner,
    // which takes the keyboard back afterwards.
    ExecutarTarefa(isVisible() ? this : parentWidget(),
                   {Estado().ServidorIP, Titulo, rotulo,
                    [&](fb::Service& servico) {
                        iniciar(servico);
                        Entrar(etapa, &servico);
                    },
                    [&](const QStringList& novas) {
                        linhas += novas;
                        Receber(novas);
                    }});
    return linhas;
}

void TfrmBackup::ParadaDaBarra()
{
    // A real range ends the busy display that the attach methods start by setting both limits to
    // 0.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
}

void TfrmBackup::Backup(const QString& arquivo)
{
    const bool existia = QFileInfo::exists(arquivo);
    try {
        GravarBackup(arquivo, EtapaBackup::Backup);
        sys::ShowMessage(QStringLiteral("Backup Realizado com Sucesso"));
    } catch (const TarefaInterrompida&) {
        // The program ends; the earlier backup stays as it was.
    } catch (const sys::Exception& e) {
        const QString mantido = existia
            ? QStringLiteral("\rO backup anterior %1 foi mantido como estava.").arg(QFileInfo(arquivo).fileName())
            : QString();
        sys::ShowMessage(QStringLiteral("Erro no Backup: ") + MensagensServidor::Explicar(e) + mantido);
    }
}

void TfrmBackup::BackupObrigatorio(const QString& arquivo)
{
    CriarPastaBackup(Estado().CaminhoApp);
    std::exception_ptr falha;
    DuranteTarefa([&] {
        try {
            GravarBackup(arquivo, EtapaBackup::Backup);
        } catch (...) {
            falha = std::current_exception();  // told once the connection is back
        }
    });
    if (falha)
        std::rethrow_exception(falha);
}

// Where the program cannot reach the server's disk, the server writes the file itself
// and there is no proof.
std::optional<ConferenciaBackup> TfrmBackup::GravarBackup(const QString& arquivo, EtapaBackup etapa)
{
    if (ServidorNestaMaquina(Estado().ServidorIP))
        return GravarBackupNestaMaquina(arquivo, etapa);
    Tarefa(etapa, QStringLiteral("Executando o Backup..."), [&](fb::Service& servico) {
        servico.startBackup(Estado().CaminhoBanco, arquivo);
        IBBackupAttach();
    });
    return std::nullopt;
}

// The server writes under a temporary name; only a backup it finished, with its proof
// written, takes the place of the one of the same name. Any failure removes the
// temporary files only. The program makes the file itself so that it belongs to the
// folder's group and never to everyone.
ConferenciaBackup TfrmBackup::GravarBackupNestaMaquina(const QString& arquivo, EtapaBackup etapa)
{
    const QString temporario = ArquivoTemporario(arquivo);
    const QString conferencia = ArquivoConferencia(arquivo);
    const QString conferenciaTemporaria = ArquivoTemporario(conferencia);
    auto descartar = qScopeGuard([&] {
        QFile::remove(temporario);
        QFile::remove(conferenciaTemporaria);
    });
    QFile::remove(temporario);  // left by a run that was killed: only ever ours
    QFile::remove(conferenciaTemporaria);
    sys::createGroupFile(temporario, ModoDuranteBackup);
    const QStringList linhas = Tarefa(etapa, QStringLiteral("Executando o Backup..."), [&](fb::Service& servico) {
        servico.startBackup(Estado().CaminhoBanco, temporario);
        IBBackupAttach();
    });
    if (!BackupTerminou(linhas))
        throw sys::Exception(QString::fromUtf8("O servidor não terminou o backup."));
    sys::setMode(temporario, ModoBackup);
    sys::syncFile(temporario);
    const ConferenciaBackup prova = ConferenciaDoArquivo(temporario, RegistrosGravados(linhas));
    GravarConferencia(conferenciaTemporaria, prova);

    AntesDaEtapa(EtapaBackup::TrocaDoBackup);
    // Never a proof beside a file it does not describe: the old proof goes first, so
    // that an end between the two renames leaves a backup without one.
    if (!QFile::remove(conferencia) && QFileInfo::exists(conferencia))
        throw sys::Exception(QString::fromUtf8("Não foi possível substituir %1").arg(conferencia));
    sys::renameOver(temporario, arquivo);
    sys::renameOver(conferenciaTemporaria, conferencia);
    descartar.dismiss();
    return prova;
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
    // This does not fire activated, so the folder is shown by the call below. It runs each time
    // the page is entered: the list picks up a backup just made, and the folder browsed before is
    // forgotten.
    DriveComboBox1->setCurrentIndex(0);
    MostrarPasta(PastaBackup(Estado().CaminhoApp));
}

void TfrmBackup::DriveComboBox1Change()
{
    MostrarPasta(DriveComboBox1->currentData().toString());
}

void TfrmBackup::DirectoryListBox1Change()
{
    // The path comes from the item's data, as its text is only an indented name. toString yields a
    // string of its own, which outlives the item that MostrarPasta deletes when it clears the
    // list.
    if (const QListWidgetItem* item = DirectoryListBox1->currentItem())
        MostrarPasta(item->data(Qt::UserRole).toString());
}

// The folder's ancestors from the root down, then its own folders one step further in.
void TfrmBackup::MostrarPasta(const QString& pasta)
{
    // Absolute and free of "..", so that each step up in Ascendentes is a real level. Set before
    // anything else because MostrarArquivos reads it too.
    pasta_ = QDir::cleanPath(QDir(pasta).absolutePath());
    DirectoryListBox1->clear();
    const QStringList ascendentes = Ascendentes(pasta_);
    // Giving the list as parent appends the item and hands over its ownership, so the order of
    // these calls is the order on screen.
    auto acrescentar = [this](const QString& caminho, qsizetype nivel, QStyle::StandardPixmap icone) {
        auto* item = new QListWidgetItem(style()->standardIcon(icone),
                                         QString(nivel * 2, QLatin1Char(' ')) + NomeDaPasta(caminho), DirectoryListBox1);
        item->setData(Qt::UserRole, caminho);
        return item;
    };
    // Each ancestor becomes current in turn, so the last one, the folder itself, stays so. For
    // "/dados/Backup" the indents are 0, 2 and 4 blanks, and its subfolders below get 3 * 2 = 6.
    for (qsizetype nivel = 0; nivel < ascendentes.size(); ++nivel)
        DirectoryListBox1->setCurrentItem(acrescentar(ascendentes[nivel], nivel, QStyle::SP_DirOpenIcon));
    const QDir dir(pasta_);
    for (const QString& nome : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        acrescentar(dir.filePath(nome), ascendentes.size(), QStyle::SP_DirIcon);
    MostrarArquivos();
}

// Backup files by their ending, whatever its letter case.
// The file chosen stays chosen while it is there.
void TfrmBackup::MostrarArquivos()
{
    const QString escolhido = ArquivoSelecionado();
    Lista->clear();
    const QDir dir(pasta_);
    for (const QString& nome : dir.entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(nome, Lista);
        item->setData(Qt::UserRole, dir.filePath(nome));
        if (item->data(Qt::UserRole).toString() == escolhido)
            Lista->setCurrentItem(item);
    }
}

QString TfrmBackup::ArquivoSelecionado() const
{
    const QListWidgetItem* item = Lista->currentItem();
    // An item can be current without being selected, for instance after a Ctrl-click takes the
    // selection off. That counts as no choice, so nothing is deleted or restored that is not
    // highlighted.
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
    QFile excluido(arquivo);
    if (excluido.remove())
        QFile::remove(ArquivoConferencia(arquivo));  // its proof goes with it
    else
        sys::ShowMessage(QString::fromUtf8("Não foi possível excluir o arquivo ") + QFileInfo(arquivo).fileName()
                         + QStringLiteral(": ") + excluido.errorString());
    MostrarArquivos();
    return true;
}

void TfrmBackup::SpeedButton1Click()
{
    if (emTarefa_)
        return;
    // Checked before DuranteTarefa, so a refusal leaves the shared connection open.
    const QString arquivo = ArquivoSelecionado();
    if (arquivo.isEmpty())
        Recusar(QStringLiteral("Selecione um Backup para Restaurar"));
    DuranteTarefa([&] { Restaurar(arquivo); });
}

// The live database is replaced only by a copy the server restored beside it and that
// holds every record the backup was written with; the database as it was is kept in a
// backup first. Until the replacement nothing but the copy is touched; from then on the
// copy stays until the replaced database is counted whole.
void TfrmBackup::Restaurar(const QString& arquivo)
{
    const QString caminhoApp = Estado().CaminhoApp;
    const QString banco = Estado().CaminhoBanco;
    const QString copia = BancoTemporario(banco);
    if (const QString sobra = ExplicarRestauracaoInterrompida(caminhoApp, banco); !sobra.isEmpty())
        sys::ShowMessage(sobra);
    enum { Antes, BancoGuardado, Substituindo, Substituido } passo = Antes;
    RestauracaoPendente pendente{banco, copia, arquivo, {}, QStringLiteral("copia")};
    try {
        std::optional<ConferenciaBackup> conferencia;
        try {
            conferencia = LerConferencia(arquivo);
        } catch (const sys::Exception& e) {
            throw Recusa(Incompleto(arquivo) + QLatin1Char('\r') + e.message());
        }
        if (conferencia && !ArquivoConfere(arquivo, *conferencia))
            throw Recusa(Incompleto(arquivo));
        if (!ConfirmarRestauracao(arquivo, conferencia))
            return;
        RecusarSeEmUso(banco);
        pendente.seguranca = GuardarBancoAtual(banco);
        passo = BancoGuardado;
        Anotar(caminhoApp, pendente);
        const QMap<QString, qint64> registros = RestaurarCopia(arquivo, copia, conferencia);
        Anotar(caminhoApp, (pendente.etapa = QStringLiteral("conferida"), pendente));
        RecusarSeEmUso(banco);
        if (!PorRenomeacao(banco))
            Anotar(caminhoApp, (pendente.etapa = QStringLiteral("substituindo"), pendente));
        passo = Substituindo;
        Substituir(arquivo, copia, banco);
        passo = Substituido;
        AntesDaEtapa(EtapaBackup::ConferenciaDoBanco);
        if (const QStringList divergentes = TabelasDivergentes(registros, ContarRegistros(banco));
            !divergentes.isEmpty())
            throw sys::Exception(QString::fromUtf8("O banco de dados restaurado não confere com a cópia conferida: %1")
                                     .arg(divergentes.join(QStringLiteral(", "))));
        DescartarCopia(copia);
        Esquecer(caminhoApp);
        sys::ShowMessage(QString::fromUtf8("Restauração Realizada com Sucesso")
                         + (pendente.seguranca.isEmpty()
                                ? QString()
                                : QStringLiteral("\rO banco anterior foi guardado em ") + pendente.seguranca));
    } catch (const TarefaInterrompida&) {
        // The program ends. Before the replacement the database is as it was; during
        // the server's replacement the record tells the next start which file holds what.
        if (passo < Substituindo || PorRenomeacao(banco)) {
            DescartarCopia(copia);
            Esquecer(caminhoApp);
        }
    } catch (const sys::Exception& e) {
        const bool recusa = dynamic_cast<const Recusa*>(&e) != nullptr;
        QString mensagem
            = recusa ? e.message() : QString::fromUtf8("Erro na Restauração: ") + MensagensServidor::Explicar(e);
        if (passo < Substituindo || (passo == Substituindo && PorRenomeacao(banco))) {
            if (passo != Antes) {
                DescartarCopia(copia);
                Esquecer(caminhoApp);
            }
            if (!recusa)
                mensagem += QStringLiteral("\rO banco de dados %1 continua como estava.").arg(banco);
        } else if (passo == Substituido && PorRenomeacao(banco)) {
            Esquecer(caminhoApp);
            mensagem
                += QString::fromUtf8("\rO banco de dados %1 já é a cópia restaurada do backup %2.").arg(banco, arquivo)
                + FraseDaSeguranca(pendente.seguranca);
        } else {
            mensagem += QLatin1Char('\r') + ExplicarPendente(pendente);
        }
        sys::ShowMessage(mensagem);
    }
}

// Yes to the question first (No is the default); a backup without proof is named as one
// that cannot be checked.
bool TfrmBackup::ConfirmarRestauracao(const QString& arquivo, const std::optional<ConferenciaBackup>& conferencia)
{
    const QString nome = QFileInfo(arquivo).fileName();
    if (!sys::Confirm(
            Titulo,
            QString::fromUtf8("Restaurar o backup %1? O banco de dados atual será substituído por ele.").arg(nome),
            sys::ButtonNo))
        return false;
    return conferencia
        || sys::Confirm(Titulo,
                        QString::fromUtf8("O backup %1 não tem o arquivo de conferência %2, então não há como saber se "
                                          "está completo. Restaurar assim mesmo?")
                            .arg(nome, QFileInfo(ArquivoConferencia(arquivo)).fileName()),
                        sys::ButtonNo);
}

// The live database into the backup folder, with its proof; the file's path (empty
// when there is no database yet to keep).
QString TfrmBackup::GuardarBancoAtual(const QString& banco)
{
    if (ServidorNestaMaquina(Estado().ServidorIP) && !QFileInfo::exists(banco))
        return {};
    const QString caminhoApp = Estado().CaminhoApp;
    CriarPastaBackup(caminhoApp);
    // A name of its own: two restores within a second must not write over the first
    // one's safety backup, which may be the file being restored.
    const QString arquivo = ArquivoBackupNovo(caminhoApp, NomeBackupSeguranca(QDateTime::currentDateTime()));
    try {
        GravarBackup(arquivo, EtapaBackup::Seguranca);
    } catch (const TarefaInterrompida&) {
        throw;
    } catch (const sys::Exception& e) {
        throw Recusa(QString::fromUtf8("Erro na Restauração: o banco de dados atual não pôde ser guardado antes de ser "
                                       "substituído; nada foi restaurado.\r")
                     + MensagensServidor::Explicar(e));
    }
    return arquivo;
}

// Restores into `copia` and counts it: with a proof, every table as the backup wrote it
// (in the restore's own lines and in the copy); without one, a restore the server
// finished, whose every table opens and holds what the restore reported.
QMap<QString, qint64> TfrmBackup::RestaurarCopia(const QString& arquivo, const QString& copia,
                                                 const std::optional<ConferenciaBackup>& conferencia)
{
    const QStringList linhas = RestaurarEm(EtapaBackup::CopiaTemporaria, arquivo, copia);
    AntesDaEtapa(EtapaBackup::ConferenciaDaCopia);
    QMap<QString, qint64> contados;
    try {
        contados = ContarRegistros(copia);
    } catch (const sys::Exception& e) {
        throw Recusa(Incompleto(arquivo) + QLatin1Char('\r') + MensagensServidor::Explicar(e));
    }
    QMap<QString, qint64> restaurados = RegistrosRestaurados(linhas);
    for (auto tabela = contados.cbegin(); tabela != contados.cend(); ++tabela)
        if (!restaurados.contains(tabela.key()))
            restaurados.insert(tabela.key(), 0);  // the restore names no table without records
    const QMap<QString, qint64> esperados = conferencia ? conferencia->registros : restaurados;
    if (!RestauracaoTerminou(linhas) || !TabelasDivergentes(esperados, restaurados).isEmpty()
        || !TabelasDivergentes(esperados, contados).isEmpty())
        throw Recusa(Incompleto(arquivo));
    return contados;
}

// The file can change places on this machine when the program may write the folder:
// one rename, nothing attached to either file. Elsewhere the server restores again
// onto the live path.
bool TfrmBackup::PorRenomeacao(const QString& banco) const
{
    return ServidorNestaMaquina(Estado().ServidorIP) && QFileInfo(QFileInfo(banco).absolutePath()).isWritable();
}

void TfrmBackup::Substituir(const QString& arquivo, const QString& copia, const QString& banco)
{
    if (!PorRenomeacao(banco)) {
        RestaurarEm(EtapaBackup::Substituicao, arquivo, banco);
        return;
    }
    AntesDaEtapa(EtapaBackup::Substituicao);
    sys::renameOver(copia, banco);
}

QStringList TfrmBackup::RestaurarEm(EtapaBackup etapa, const QString& arquivo, const QString& banco)
{
    const fb::RestoreOptions opcoes{.replace = true, .create = true, .useAllSpace = true, .pageBuffers = 0};
    return Tarefa(etapa, QStringLiteral("Restaurando o Backup..."), [&](fb::Service& servico) {
        servico.startRestore(arquivo, banco, opcoes);
        IBRestoreAttach();
    });
}
