/*
 * Lets the user type or pick a server host and database path, proves that the pair connects, then
 * stores it and moves the program over to it. The fields start from the configuration file; the
 * credentials come from the application state and are not asked for. Testing records the pair that
 * opened in parTestado_, and saving compares the fields with it, testing again when they differ. A
 * failed test aborts, so neither the store nor the reconnection through DADOS is reached.
 */
#include "data/Configurar_Conexao.h"

#include "common/Janela.h"

#include "base/Configuracao.h"
#include "base/MensagensServidor.h"
#include "data/DataModule.h"
#include "ini/IniFile.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Guard.h"
#include "sys/KeyPreview.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TfrmConexao::TfrmConexao(QWidget* dono)
    : QDialog(dono, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmConexao"));
    setWindowTitle(QString::fromUtf8("Configurar Conexão"));
    FundoBranco(*this);

    // Neither field changes what is typed: paths on the server are case-sensitive.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMinimumWidth(360);
    CheckRede = new QCheckBox(QStringLiteral("Usar em Rede"), this);
    CheckRede->setObjectName(QStringLiteral("CheckRede"));
    SpeedButton1 = NovoBotao(
        this, QStringLiteral("SpeedButton1"), QStringLiteral(">>"), [this] { SpeedButton1Click(); }, FocoBotao::Nenhum,
        QIcon());
    SpeedButton2 = NovoBotao(
        this, QStringLiteral("SpeedButton2"), QString::fromUtf8("&Testar Conexão"), [this] { SpeedButton2Click(); },
        FocoBotao::Nenhum, style()->standardIcon(QStyle::SP_BrowserReload));
    SpeedButton3 = NovoBotao(
        this, QStringLiteral("SpeedButton3"), QString::fromUtf8("&Gravar Conexão"), [this] { SpeedButton3Click(); },
        FocoBotao::Nenhum, style()->standardIcon(QStyle::SP_DialogSaveButton));

    auto* grade = new QGridLayout(this);
    auto* rotuloHost = new QLabel(QStringLiteral("IP/ Host do Servidor:"), this);
    rotuloHost->setBuddy(Edit1);
    auto* rotuloBanco = new QLabel(QString::fromUtf8("Endereço do Banco:"), this);
    rotuloBanco->setBuddy(Edit2);
    grade->addWidget(rotuloHost, 0, 0, 1, 2);
    grade->addWidget(Edit1, 1, 0);
    grade->addWidget(CheckRede, 1, 1);
    grade->addWidget(rotuloBanco, 2, 0, 1, 2);
    grade->addWidget(Edit2, 3, 0);
    grade->addWidget(SpeedButton1, 3, 1, Qt::AlignLeft);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(SpeedButton2);
    botoes->addWidget(SpeedButton3);
    grade->addLayout(botoes, 4, 0, 1, 2);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, CheckRede);

    const EstadoAplicacao& estado = Estado();
    // Set once for every later test: the tests change only the database name.
    IB.setParams({QStringLiteral("user_name=") + estado.UsuarioBanco, QStringLiteral("password=") + estado.SenhaBanco});
    teclas_ = std::make_unique<sys::KeyPreview>(
        this, [this](QObject*, const QKeyEvent& tecla) { return FormKeyDown(tecla); });
    // Comes last because it writes into widgets created above.
    sys::Guard([this] { FormCreate(); });
}

// Defined here, where sys::KeyPreview is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TfrmConexao::~TfrmConexao() = default;


void TfrmConexao::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimizing; centring
    // then would move a window the user had placed.
    if (event->spontaneous())
        return;
    Centralizar(*this);
    activateWindow();
}

void TfrmConexao::FormCreate()
{
    const ini::IniFile config(Estado().ArquivoConfig());
    // The comparison is exact: "SIM" ticks the box, while "NAO", "sim" or an empty value leaves it
    // clear.
    CheckRede->setChecked(config.ReadString(Configuracao::SecaoBase, Configuracao::ChaveRede) == QStringLiteral("SIM"));
    Edit1->setText(config.ReadString(Configuracao::SecaoBase, Configuracao::ChaveIP));
    Edit2->setText(config.ReadString(Configuracao::SecaoBase, Configuracao::ChaveTabela));
}

// The keys it uses are used up: a check box would move the focus a second time.
bool TfrmConexao::FormKeyDown(const QKeyEvent& tecla)
{
    if (tecla.key() != Qt::Key_Escape)
        return TeclaDeDialogo(*this, tecla);
    close();
    return true;
}

QString TfrmConexao::PastaInicial() const
{
    const QFileInfo digitado(Edit2->text());
    // Only the folder has to exist, and on this machine: "/dados/NOVA.FDB" starts the picker in
    // "/dados" even when that file is missing. The empty test comes first because an empty path
    // would otherwise resolve to the working directory.
    if (!Edit2->text().isEmpty() && digitado.absoluteDir().exists())
        return digitado.absolutePath();
    // Joined without a separator, so CaminhoApp must end in one: "/app/" gives "/app/BD".
    return Estado().CaminhoApp + QStringLiteral("BD");
}

void TfrmConexao::SpeedButton1Click()
{
    // Qt's own dialog: its filter ignores letter case, so BD/Base.fdb is offered too.
    QFileDialog OpenDialog1(this, QString(), PastaInicial(), QStringLiteral("Base de Dados (BASE.FDB)"));
    OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1.setOption(QFileDialog::DontUseNativeDialog);
    OpenDialog1.setFileMode(QFileDialog::ExistingFile);
    OpenDialog1.setFilter(OpenDialog1.filter() & ~QDir::CaseSensitive);
    // A cancelled picker leaves the typed path as it was.
    if (sys::ExecModal(OpenDialog1) == QDialog::Accepted && !OpenDialog1.selectedFiles().isEmpty())
        Edit2->setText(OpenDialog1.selectedFiles().constFirst());
}

QString TfrmConexao::ParDigitado() const
{
    // Host "srv" and path "/dados/BASE.FDB" give "srv:/dados/BASE.FDB". Nothing is trimmed, so an
    // added space counts as a different pair.
    return Edit1->text() + QLatin1Char(':') + Edit2->text();
}

void TfrmConexao::SpeedButton2Click()
{
    try {
        IB.close();
        // Cleared before the attempt, so a failed open cannot leave an earlier pair looking
        // tested.
        parTestado_.clear();
        IB.setDatabaseName(ParDigitado());  // an empty host keeps its colon: never the embedded engine
        IB.open();
        parTestado_ = ParDigitado();
        sys::ShowMessage(QString::fromUtf8("Conexão Realizada com Sucesso"));
    } catch (const sys::Exception& e) {
        sys::ShowMessage(QString::fromUtf8("Conexão Falhou. Erro: ") + MensagensServidor::Explicar(e));
    }
    // The failure has been shown by now; the abort is what stops SpeedButton3Click, which calls
    // this method, before it saves.
    if (!IB.connected())
        sys::Abort();
}

// Only the pair that connected is saved: a field changed since the test is tested again.
void TfrmConexao::SpeedButton3Click()
{
    if (!IB.connected() || parTestado_ != ParDigitado())
        SpeedButton2Click();
    // Filled in after the test, so an empty host is tested as ":/x.fdb" and stored as "localhost".
    // The fields then differ from parTestado_, and another press tests again.
    if (Edit1->text().isEmpty())
        Edit1->setText(QStringLiteral("localhost"));
    Configuracao::GravarConexao(Estado(), CheckRede->isChecked() ? QStringLiteral("SIM") : QStringLiteral("NAO"),
                                Edit1->text(), Edit2->text());
    sys::ShowMessage(QString::fromUtf8("Conexão Salva com Sucesso"));
    // Must follow GravarConexao, since Conectar takes the database from the application state. It
    // may ask for a login or throw, and by then the new setting is already stored.
    DADOS->Conectar();
}
