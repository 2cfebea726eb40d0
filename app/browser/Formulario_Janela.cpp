// The browser window's building: its controls, their layout and their order.
#include "browser/Formulario.h"

#include "base/Catalogo.h"
#include "base/ConfigColunas.h"
#include "base/Estado.h"
#include "base/Exclusao.h"
#include "base/ExclusaoForcada.h"
#include "base/Lixeira.h"
#include "base/Vocabulario.h"
#include "browser/LarguraColunas.h"
#include "common/Descarte.h"
#include "common/Formulas.h"
#include "common/Janela.h"
#include "common/Planilha.h"
#include "common/ProgressoExportacao.h"
#include "common/ProgressoLeitura.h"
#include "data/DataModule.h"
#include "dataset/Field.h"
#include "dataset/SqlText.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DBNavigator.h"
#include "dbctrls/DataSetModel.h"
#include "dbctrls/DecimalKeypad.h"
#include "editing/Configurar_Campos.h"
#include "editing/Tela_Cadastro.h"
#include "ini/IniFile.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Guard.h"
#include "sys/KeyPreview.h"
#include "sys/Processes.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// A drop-down list that says when it closed, once its choice (if any) is made.
class ListaSuspensa : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> AoFechar;

    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (AoFechar)
            QMetaObject::invokeMethod(this, AoFechar, Qt::QueuedConnection);
    }
};

QColor CorDica()
{
    return QPalette().color(QPalette::ToolTipBase);
}

void Colorir(QWidget* controle, const QColor& fundo)
{
    QPalette cores = controle->palette();
    cores.setColor(QPalette::Base, fundo);
    cores.setColor(QPalette::Button, fundo);
    controle->setPalette(cores);
}

void Negrito(QWidget* controle)
{
    QFont fonte = controle->font();
    fonte.setBold(true);
    controle->setFont(fonte);
}

ListaSuspensa* NovaLista(QWidget* pai, const QString& nome)
{
    auto* lista = new ListaSuspensa(pai);
    lista->setObjectName(nome);
    lista->setEditable(false);
    return lista;
}

QLineEdit* NovoCampoTexto(QWidget* pai, const QString& nome)
{
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(nome);
    LetrasMaiusculas(*campo);
    return campo;
}

QLabel* NovoRotulo(QWidget* pai, const QString& nome, const QString& texto)
{
    auto* rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(nome);
    return rotulo;
}

}  // namespace

TfrmForm::TfrmForm(QWidget* dono) : QDialog(dono)
{
    setObjectName(QStringLiteral("frmForm"));
    setWindowTitle(QString::fromUtf8("Formulário"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    FundoBranco(*this);

    DS.SetDataSet(&DADOS->TABELA);
    DS.SetOnStateChange([this] { DSStateChange(); });
    DS.SetOnUpdateData([this] { DSUpdateData(); });
    DS.SetOnDataChange([this](dataset::Field*) { DSDataChange(); });

    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    Calcula = new QAction(QStringLiteral("Calcula"), ActionList1);
    Calcula->setObjectName(QStringLiteral("Calcula"));
    AoSinal(Calcula, &QAction::triggered, [this] { CalculaExecute(); });
    Deletar = new QAction(QStringLiteral("Deletar"), ActionList1);
    Deletar->setObjectName(QStringLiteral("Deletar"));
    connect(Deletar, &QAction::triggered, this, [this] { sys::Guard([this] { DeletarExecute(); }); });

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(2);
    CriarPainelSuperior();
    CriarOrdenacao();
    CriarGrade();
    CriarBarraDeStatus();
    principal->addWidget(Panel1);
    principal->addWidget(GroupBox3);
    principal->addWidget(DBNavigator1);
    principal->addWidget(DBGrid1, 1);
    principal->addWidget(StatusBar1);
    DefinirOrdemDeTabulacao();
    // Its classic size, or what its controls need in this desktop's fonts, if more.
    setFixedSize(QSize(817, 534).expandedTo(principal->totalMinimumSize()));

    FormCreate();
    teclas_ = std::make_unique<sys::KeyPreview>(
        this,
        [this](QObject* controle, const QKeyEvent& tecla) {
            return FormKeyDown(tecla) || TeclaDoControle(controle, tecla);
        },
        [this](QObject* controle) { ControleSaiu(controle); });
    new TProgressoLeitura(DADOS->TABELA, this);  // a large table shows its reading and can be cancelled
}

TfrmForm::~TfrmForm() = default;

void TfrmForm::CriarPainelSuperior()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The filter is made first: of the two Alt+E, the first press reaches its "&E", beside
    // the value just typed, and the second "&Exportar".
    CriarFiltro();

    GroupBox1 = new QGroupBox(QStringLiteral("Selecione Uma Tabela"), Panel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ListaSuspensa* tabela = NovaLista(GroupBox1, QStringLiteral("Tabela"));
    Tabela = tabela;
    Negrito(Tabela);
    Colorir(Tabela, CorDica());
    Tabela->setMinimumWidth(220);
    connect(Tabela, &QComboBox::activated, this, [this] { sys::Guard([this] { TabelaChange(); }); });
    auto* grupo1 = new QHBoxLayout(GroupBox1);
    grupo1->addWidget(Tabela);

    SpeedButton1 = NovoBotao(
        Panel1, QStringLiteral("SpeedButton1"), QStringLiteral("&Formatar Campos"), [this] { SpeedButton1Click(); },
        FocoBotao::Teclado);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btCad = NovoBotao(
        Panel1, QStringLiteral("btCad"), QStringLiteral("&Cadastrar / Editar"), [this] { btCadClick(); },
        FocoBotao::Teclado);
    btCad->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton3 = NovoBotao(
        Panel1, QStringLiteral("SpeedButton3"), QStringLiteral("&Exportar"), [this] { SpeedButton3Click(); },
        FocoBotao::Teclado);
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    CriarPopup();
    btCalc = NovoBotao(
        Panel1, QStringLiteral("btCalc"), QStringLiteral("&Calculadora"), [this] { btCalcClick(); },
        FocoBotao::Teclado);
    btCalc->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));

    auto* linhaSuperior = new QHBoxLayout;
    linhaSuperior->setSpacing(2);  // flat buttons side by side, as on a tool bar
    linhaSuperior->addWidget(GroupBox1);
    linhaSuperior->addWidget(SpeedButton1);
    linhaSuperior->addWidget(btCad);
    linhaSuperior->addWidget(SpeedButton3);
    linhaSuperior->addWidget(btCalc);
    linhaSuperior->addStretch(1);

    auto* painel = new QVBoxLayout(Panel1);
    painel->setContentsMargins(4, 4, 4, 4);
    painel->addLayout(linhaSuperior);
    painel->addWidget(GroupBox2);

    ListaCampos = new QListWidget(this);
    ListaCampos->setObjectName(QStringLiteral("ListaCampos"));
    ListaCampos->hide();
}

// The export menu, also the context menu of "&Exportar" (which opens it without the table check).
void TfrmForm::CriarPopup()
{
    Popup = new QMenu(this);
    Popup->setObjectName(QStringLiteral("Popup"));
    Imprimir1
        = ItemPopup(QStringLiteral("Imprimir1"), QStringLiteral("Exportar para &Html"), &TfrmForm::Imprimir1Click);
    ExportarparaExcel1 = ItemPopup(QStringLiteral("ExportarparaExcel1"), QStringLiteral("Exportar para &Excel"),
                                   &TfrmForm::ExportarparaExcel1Click);
    ExportarparaWord1 = ItemPopup(QStringLiteral("ExportarparaWord1"), QStringLiteral("Exportar para &Word"),
                                  &TfrmForm::ExportarparaWord1Click);
    ExportarparaTXT1 = ItemPopup(QStringLiteral("ExportarparaTXT1"), QStringLiteral("Exportar para &TXT"),
                                 &TfrmForm::ExportarparaTXT1Click);
    CopiarparareadeTransferncia1 = ItemPopup(QStringLiteral("CopiarparareadeTransferncia1"),
                                             QString::fromUtf8("&Copiar para Área de Transferência"),
                                             &TfrmForm::CopiarparareadeTransferncia1Click);
    ExportarparaXLSX1 = ItemPopup(QStringLiteral("ExportarparaXLSX1"), QStringLiteral("Exportar para Excel (&XLSX)"),
                                  &TfrmForm::ExportarparaXLSX1Click);
    SpeedButton3->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SpeedButton3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { Popup->popup(SpeedButton3->mapToGlobal(ponto)); });
}

QAction* TfrmForm::ItemPopup(const QString& nome, const QString& texto, void (TfrmForm::*handler)())
{
    QAction* item = Popup->addAction(texto);
    item->setObjectName(nome);
    AoSinal(item, &QAction::triggered, [this, handler] { (this->*handler)(); });
    return item;
}

void TfrmForm::CriarFiltro()
{
    GroupBox2 = new QGroupBox(QStringLiteral("Filtrar Campos"), Panel1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Label1 = NovoRotulo(GroupBox2, QStringLiteral("Label1"), QStringLiteral("Campo:"));

    ListaSuspensa* campo = NovaLista(GroupBox2, QStringLiteral("Campo"));
    campo->AoFechar = [this] { Comboopcao->setFocus(Qt::OtherFocusReason); };
    Campo = campo;
    Negrito(Campo);
    Colorir(Campo, QColor(Qt::lightGray));
    Campo->setMinimumWidth(140);

    ListaSuspensa* opcao = NovaLista(GroupBox2, QStringLiteral("Comboopcao"));
    opcao->AoFechar = [this] { Filtro1->setFocus(Qt::OtherFocusReason); };
    Comboopcao = opcao;
    Comboopcao->addItems(ItensOperador());
    Comboopcao->setCurrentIndex(Operador::Igual);
    connect(Comboopcao, &QComboBox::currentIndexChanged, this, [this] { sys::Guard([this] { ComboopcaoChange(); }); });
    ComboopcaoChange();

    Filtro1 = NovoCampoTexto(GroupBox2, QStringLiteral("Filtro1"));
    Negrito(Filtro1);
    Label2 = NovoRotulo(GroupBox2, QStringLiteral("Label2"), QStringLiteral("e, ou"));
    Filtro2 = NovoCampoTexto(GroupBox2, QStringLiteral("Filtro2"));
    Negrito(Filtro2);
    Filtro2->setReadOnly(true);
    for (QLineEdit* valor : {Filtro1, Filtro2})
        dbctrls::typeDecimalSeparatorOnKeypad(*valor, [this] {
            const dataset::Field* escolhido = DADOS->TABELA.FindField(Campo->currentText());
            return escolhido && escolhido->IsNumeric();
        });
    btE = NovoBotao(
        GroupBox2, QStringLiteral("btE"), QStringLiteral("&E"), [this] { btEClick(); }, FocoBotao::Teclado);

    LFiltro = new QListWidget(GroupBox2);
    LFiltro->setObjectName(QStringLiteral("LFiltro"));
    LFiltro->setFixedHeight(3 * LFiltro->fontMetrics().height() + 6);
    LFiltro->setMinimumWidth(220);

    BtFiltro = NovoBotao(
        GroupBox2, QStringLiteral("BtFiltro"), QStringLiteral("E&xecutar Filtro"), [this] { BtFiltroClick(); },
        FocoBotao::Teclado);
    BtFiltro->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpeedButton5 = NovoBotao(
        GroupBox2, QStringLiteral("SpeedButton5"), QStringLiteral("&Limpar Filtro"), [this] { SpeedButton5Click(); },
        FocoBotao::Teclado);
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));

    auto* botoes = new QVBoxLayout;
    botoes->addWidget(BtFiltro);
    botoes->addWidget(SpeedButton5);
    auto* grupo2 = new QHBoxLayout(GroupBox2);
    for (QWidget* controle :
         std::initializer_list<QWidget*>{Label1, Campo, Comboopcao, Filtro1, Label2, Filtro2, btE, LFiltro})
        grupo2->addWidget(controle);
    grupo2->addLayout(botoes);
    grupo2->addStretch(1);
}

void TfrmForm::CriarOrdenacao()
{
    GroupBox3 = new QGroupBox(QStringLiteral("Ordenar Campos"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    Label3 = NovoRotulo(GroupBox3, QStringLiteral("Label3"), QStringLiteral("Ordenar por:"));
    ListaSuspensa* ordem = NovaLista(GroupBox3, QStringLiteral("OrdCampos"));
    ordem->AoFechar = [this] { sys::Guard([this] { OrdCamposCloseUp(); }); };
    OrdCampos = ordem;
    Negrito(OrdCampos);
    Colorir(OrdCampos, CorDica());
    OrdCampos->setMinimumWidth(140);
    btOrdenar = NovoBotao(
        GroupBox3, QStringLiteral("btOrdenar"), QString::fromUtf8("&Limpar Ordenação"), [this] { btOrdenarClick(); },
        FocoBotao::Teclado);
    Edit1 = NovoCampoTexto(GroupBox3, QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Colorir(Edit1, CorDica());
    Edit1->setMinimumWidth(300);

    auto* grupo3 = new QHBoxLayout(GroupBox3);
    for (QWidget* controle : std::initializer_list<QWidget*>{Label3, OrdCampos, btOrdenar, Edit1})
        grupo3->addWidget(controle);
    grupo3->addStretch(1);
}

void TfrmForm::CriarGrade()
{
    using namespace dbctrls;
    DBNavigator1 = new DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setVisibleButtons(nbFirst | nbPrior | nbNext | nbLast | nbDelete | nbPost | nbCancel | nbRefresh);
    DBNavigator1->setCursor(Qt::PointingHandCursor);
    DBNavigator1->setFixedHeight(25);
    DBNavigator1->setDataSource(&DS);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFrameShape(QFrame::NoFrame);
    DBGrid1->setTabKeyNavigation(true);
    for (QHeaderView* cabecalho : {DBGrid1->horizontalHeader(), DBGrid1->verticalHeader()}) {
        QPalette cores = cabecalho->palette();
        cores.setColor(QPalette::Button, CorDica());
        cabecalho->setPalette(cores);
    }
    DBGrid1->setDataSource(&DS);
    connect(DBGrid1, &DBGrid::dblClick, this, [this] { sys::Guard([this] { DBGrid1DblClick(); }); });
}

// The record count and the keys' hint as wide as their texts: the sums take what is
// left.
void TfrmForm::CriarBarraDeStatus()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        Painel[i] = new QLabel(StatusBar1);
        Painel[i]->setObjectName(QStringLiteral("Painel%1").arg(i));
        Painel[i]->setFrameShape(QFrame::StyledPanel);
    }
    // 100 wide, wider when the count needs it: "Registros: 10000000" is read whole.
    Painel[0]->setMinimumWidth(100);
    Painel[0]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    Painel[0]->setAlignment(Qt::AlignCenter);
    Painel[1]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Painel[2]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);  // its text's width, in any font
    Painel[2]->setText(QString::fromUtf8("Procurar = F1 => Selecione a colana no grid no qual deseja ralizar a busca "
                                         "/ F4 => Exclusão Forçada"));
    StatusBar1->addWidget(Painel[0]);
    StatusBar1->addWidget(Painel[1], 1);
    StatusBar1->addWidget(Painel[2]);
}

void TfrmForm::DefinirOrdemDeTabulacao()
{
    // As the controls are seen: the top row, the filter, the ordering, the grid.
    const QWidget* ordem[]
        = {Tabela, SpeedButton1, btCad,    SpeedButton3, btCalc,    Campo,     Comboopcao, Filtro1, Filtro2,
           btE,    LFiltro,      BtFiltro, SpeedButton5, OrdCampos, btOrdenar, Edit1,      DBGrid1};
    for (std::size_t i = 0; i + 1 < std::size(ordem); ++i)
        setTabOrder(const_cast<QWidget*>(ordem[i]), const_cast<QWidget*>(ordem[i + 1]));
}

// Opening -------------------------------------------------------------------
