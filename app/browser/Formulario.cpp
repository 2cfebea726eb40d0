#include "browser/Formulario.h"

#include "browser/Exclusao.h"
#include "browser/ExclusaoForcada.h"
#include "browser/LarguraColunas.h"
#include "common/ConfigColunas.h"
#include "common/Descarte.h"
#include "common/Formulas.h"
#include "common/Janela.h"
#include "common/Planilha.h"
#include "common/ProgressoExportacao.h"
#include "common/ProgressoLeitura.h"
#include "data/Catalogo.h"
#include "data/DataModule.h"
#include "data/Estado.h"
#include "dataset/Field.h"
#include "dataset/SqlText.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DBNavigator.h"
#include "dbctrls/DataSetModel.h"
#include "dbctrls/DecimalKeypad.h"
#include "designer/Vocabulario.h"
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
#include <limits>

EstadoNavegador& Navegador()
{
    static EstadoNavegador estado;
    return estado;
}

namespace {

const QString TipoMemorando = QStringLiteral("MEMORANDO");
constexpr int EsquerdaLegenda = 10;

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

bool CampoInteiro(const dataset::Field& campo)
{
    const dataset::FieldType tipo = campo.DataType();
    return tipo == dataset::FieldType::Smallint || tipo == dataset::FieldType::Integer
           || tipo == dataset::FieldType::Largeint;
}

} // namespace

TfrmForm::TfrmForm(QWidget* dono) : QDialog(dono)
{
    setObjectName(QStringLiteral("frmForm"));
    setWindowTitle(QString::fromUtf8("Formulário"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    FundoBranco(*this);
    setFixedSize(817, 534);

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

QToolButton* TfrmForm::Botao(QWidget* pai, const QString& nome, const QString& texto, void (TfrmForm::*handler)())
{
    auto* botao = new QToolButton(pai);
    botao->setObjectName(nome);
    botao->setText(texto);
    botao->setAutoRaise(true);
    botao->setCursor(Qt::PointingHandCursor);
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    AoSinal(botao, &QToolButton::clicked, [this, handler] { (this->*handler)(); });
    return botao;
}

void TfrmForm::CriarPainelSuperior()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);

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

    SpeedButton1 = Botao(Panel1, QStringLiteral("SpeedButton1"), QStringLiteral("&Formatar Campos"),
                         &TfrmForm::SpeedButton1Click);
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btCad = Botao(Panel1, QStringLiteral("btCad"), QStringLiteral("&Cadastrar / Editar"), &TfrmForm::btCadClick);
    btCad->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton3 = Botao(Panel1, QStringLiteral("SpeedButton3"), QStringLiteral("&Exportar"), &TfrmForm::SpeedButton3Click);
    SpeedButton3->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    CriarPopup();
    btCalc = Botao(Panel1, QStringLiteral("btCalc"), QStringLiteral("&Calculadora"), &TfrmForm::btCalcClick);
    btCalc->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));

    auto* linhaSuperior = new QHBoxLayout;
    linhaSuperior->setSpacing(2);  // flat buttons side by side, as on a tool bar
    linhaSuperior->addWidget(GroupBox1);
    linhaSuperior->addWidget(SpeedButton1);
    linhaSuperior->addWidget(btCad);
    linhaSuperior->addWidget(SpeedButton3);
    linhaSuperior->addWidget(btCalc);
    linhaSuperior->addStretch(1);

    CriarFiltro();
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
    Imprimir1 = ItemPopup(QStringLiteral("Imprimir1"), QStringLiteral("Exportar para Html"), &TfrmForm::Imprimir1Click);
    ExportarparaExcel1 = ItemPopup(QStringLiteral("ExportarparaExcel1"), QStringLiteral("Exportar para Excel"),
                                   &TfrmForm::ExportarparaExcel1Click);
    ExportarparaWord1 = ItemPopup(QStringLiteral("ExportarparaWord1"), QStringLiteral("Exportar para Word"),
                                  &TfrmForm::ExportarparaWord1Click);
    ExportarparaTXT1 = ItemPopup(QStringLiteral("ExportarparaTXT1"), QStringLiteral("Exportar para TXT"),
                                 &TfrmForm::ExportarparaTXT1Click);
    CopiarparareadeTransferncia1 =
        ItemPopup(QStringLiteral("CopiarparareadeTransferncia1"), QString::fromUtf8("Copiar para Área de Transferência"),
                  &TfrmForm::CopiarparareadeTransferncia1Click);
    ExportarparaXLSX1 = ItemPopup(QStringLiteral("ExportarparaXLSX1"), QStringLiteral("Exportar para Excel (XLSX)"),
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
            const dataset::Field* campo = DADOS->TABELA.FindField(Campo->currentText());
            return campo && campo->IsNumeric();
        });
    btE = Botao(GroupBox2, QStringLiteral("btE"), QStringLiteral("&E"), &TfrmForm::btEClick);

    LFiltro = new QListWidget(GroupBox2);
    LFiltro->setObjectName(QStringLiteral("LFiltro"));
    LFiltro->setFixedHeight(3 * LFiltro->fontMetrics().height() + 6);
    LFiltro->setMinimumWidth(220);

    BtFiltro = Botao(GroupBox2, QStringLiteral("BtFiltro"), QStringLiteral("E&xecutar Filtro"), &TfrmForm::BtFiltroClick);
    BtFiltro->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    SpeedButton5 = Botao(GroupBox2, QStringLiteral("SpeedButton5"), QStringLiteral("&Limpar Filtro"),
                         &TfrmForm::SpeedButton5Click);
    SpeedButton5->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));

    auto* botoes = new QVBoxLayout;
    botoes->addWidget(BtFiltro);
    botoes->addWidget(SpeedButton5);
    auto* grupo2 = new QHBoxLayout(GroupBox2);
    for (QWidget* controle : std::initializer_list<QWidget*>{Label1, Campo, Comboopcao, Filtro1, Label2, Filtro2, btE, LFiltro})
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
    btOrdenar = Botao(GroupBox3, QStringLiteral("btOrdenar"), QString::fromUtf8("&Limpar Ordenação"),
                      &TfrmForm::btOrdenarClick);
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

void TfrmForm::CriarBarraDeStatus()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const int larguras[3] = {100, 400, 300};
    for (int i = 0; i < 3; ++i) {
        Painel[i] = new QLabel(StatusBar1);
        Painel[i]->setObjectName(QStringLiteral("Painel%1").arg(i));
        Painel[i]->setFixedWidth(larguras[i]);
        Painel[i]->setFrameShape(QFrame::StyledPanel);
        StatusBar1->addWidget(Painel[i]);
    }
    Painel[0]->setAlignment(Qt::AlignCenter);
    Painel[2]->setText(QString::fromUtf8("Procurar = F1 => Selecione a colana no grid no qual deseja ralizar a busca "
                                         "/ F4 => Exclusão Forçada"));
}

void TfrmForm::DefinirOrdemDeTabulacao()
{
    const QWidget* ordem[] = {Tabela, Campo, Comboopcao, Filtro1, Filtro2, LFiltro, OrdCampos, Edit1, DBGrid1};
    for (std::size_t i = 0; i + 1 < std::size(ordem); ++i)
        setTabOrder(const_cast<QWidget*>(ordem[i]), const_cast<QWidget*>(ordem[i + 1]));
}

// Opening -------------------------------------------------------------------

void TfrmForm::FormCreate()
{
    if (!DADOS->Base.connected())
        DADOS->Conectar();
    DADOS->TABELA.Close();
}

void TfrmForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (mostrada_)
        return;
    mostrada_ = true;
    sys::Guard([this] { FormShow(); });
}

void TfrmForm::FormShow()
{
    // A maximised main window covers its screen's work area (also where no window
    // manager gave it that size).
    const QWidget* principal = parentWidget();
    if (principal && principal->isMaximized() && principal->screen()) {
        const QSize area = principal->screen()->availableGeometry().size();
        setFixedSize(area.width() - 10, area.height() - 95);
    }
    Centralizar(*this);
    if (!DADOS->Base.connected())
        DADOS->Conectar();
    Tabela->addItems(Catalogo::Tabelas(DADOS->Query));
    Tabela->setCurrentIndex(-1);
}

bool TfrmForm::TemTabela() const
{
    return Tabela->currentIndex() >= 0;
}

QString TfrmForm::TabelaAberta() const
{
    return Tabela->currentText().trimmed();
}

QStringList TfrmForm::ColunasDoCampo() const
{
    QStringList colunas;
    for (int i = 0; i < Campo->count(); ++i)
        colunas << Campo->itemText(i).trimmed();
    return colunas;
}

void TfrmForm::TabelaChange()
{
    ConfirmarDescarte();
    Campo->clear();
    OrdCampos->clear();
    btOrdenarClick();
    DADOS->TABELA.SetIndexFieldNames(QString());
    ReiniciarEstado();
    DADOS->TABELA.SetCommandText(QString());
    Filtro1->clear();
    Filtro2->clear();
    AbrirTabela();
    QStringList nomes;
    for (const dataset::Field* campo : DADOS->TABELA.Fields())
        nomes << campo->FieldName();
    Campo->addItems(nomes);
    OrdCampos->addItems(nomes);
    OrdCampos->setCurrentIndex(-1);
    if (QFile::exists(Estado().ArquivoConfig()))
        AplicarConfiguracoes();
    DBGrid1->viewport()->update();  // the grid shows the masks and money from now on
    Campo->setCurrentIndex(-1);
    if (Navegador().TemCalculo)
        Calcula->trigger();
    DBGrid1->setFocus(Qt::OtherFocusReason);
    AjustaColunas(DBGrid1);
}

void TfrmForm::ReiniciarEstado()
{
    EstadoNavegador& estado = Navegador();
    estado.TemAutoNumero = false;
    estado.FiltroAtual.clear();
    estado.FiltroAplicado.clear();
    LFiltro->clear();
    ListaCampos->clear();
    estado.TemDataDoDia = false;
    Painel[1]->clear();
    estado.TemValidacao = false;
    if (estado.TemCalculo) {
        estado.TemCalculo = false;
        Painel[0]->clear();
    }
    // A deletion must only ever reach the open table.
    DADOS->IBU.SetDeleteSql(QString());
}

// A table that fails to open leaves nothing of the one before: no records, no table chosen.
void TfrmForm::AbrirTabela()
{
    auto falhou = qScopeGuard([this] {
        DADOS->TABELA.Close();
        Tabela->setCurrentIndex(-1);
        indiceAberto_ = -1;
        Navegador().Tabela.clear();
    });
    fb::Query& leitura = DADOS->IBTable;
    leitura.close();
    leitura.setSql(QStringLiteral("select * from ") + dataset::sqltext::name(TabelaAberta()));
    leitura.open();
    DADOS->TABELA.Close();
    DADOS->TABELA.Open();
    falhou.dismiss();
    leitura.close();  // the records are in TABELA now: no cursor is left waiting
    indiceAberto_ = Tabela->currentIndex();
    Navegador().Tabela = TabelaAberta();
}

// Work of the open table not stored is dropped only when the user agrees; otherwise
// the command ends and the browser stays as it was, the open table still chosen.
void TfrmForm::ConfirmarDescarte()
{
    if (!PodeDescartar(DADOS->TABELA, Navegador().Tabela)) {
        Tabela->setCurrentIndex(indiceAberto_);
        sys::Abort();
    }
    DADOS->TABELA.Cancel();
}

void TfrmForm::reject()
{
    bool podeFechar = false;
    sys::Guard([&] {
        podeFechar = PodeDescartar(DADOS->TABELA, Navegador().Tabela);
        if (podeFechar)
            DADOS->TABELA.Close();  // what the user gave up goes with the window
    });
    if (podeFechar)
        QDialog::reject();
}

// Masks, money display and rules of the open table's columns.
void TfrmForm::AplicarConfiguracoes()
{
    using TipoRegra = ConfigColuna::TipoRegra;
    const ini::IniFile config(Estado().ArquivoConfig());
    EstadoNavegador& estado = Navegador();
    for (dataset::Field* campo : DADOS->TABELA.Fields()) {
        const QString nome = campo->FieldName();
        const ConfigColuna lida = LerConfigColuna(config, TabelaAberta(), nome, TipoCampo(campo->DataType()));
        if (!lida.Mascara.isEmpty())
            campo->SetEditMask(lida.Mascara);
        campo->SetCurrency(lida.Dinheiro);
        switch (lida.Regra) {
        case TipoRegra::Calcular:
            estado.TemCalculo = true;
            ListaCampos->addItem(nome);
            break;
        case TipoRegra::ValidarDocumento:
            estado.TemValidacao = true;
            estado.CampoValidacao = nome;
            break;
        case TipoRegra::AutoNumeravel:
            estado.TemAutoNumero = true;
            estado.CampoAutoNumero = nome;
            break;
        case TipoRegra::DataDoDia:
            estado.TemDataDoDia = true;
            estado.CampoDataDoDia = nome;
            break;
        case TipoRegra::Nenhuma: break;
        }
    }
}

void TfrmForm::AjustaColunas(dbctrls::DBGrid* grid)
{
    const dbctrls::DataSetModel* modelo = grid->dataModel();
    dataset::ClientDataSet* dados = modelo->dataSet();
    if (!dados)
        return;
    dados->DisableControls();
    const auto reativar = qScopeGuard([dados] { dados->EnableControls(); });
    std::vector<const dataset::Field*> campos;
    for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
        campos.push_back(modelo->field(coluna));
    MedidorLargura medidor(grid->font());
    const int colunas = int(campos.size());
    const TextosDeEdicao textos(std::move(campos));
    const auto leitor = [&textos] { return TextoDeCelula(textos); };
    const std::vector<int> larguras = LargurasDasColunas(colunas, dados->RecordCount(), leitor, medidor);
    for (int coluna = 0; coluna < int(larguras.size()); ++coluna)
        if (larguras[std::size_t(coluna)] >= 0)
            grid->setColumnWidth(coluna, larguras[std::size_t(coluna)]);
    dados->First();
}

// Grid and buttons ----------------------------------------------------------

void TfrmForm::DBGrid1DblClick()
{
    btCad->click();
}

void TfrmForm::SpeedButton1Click()
{
    if (!TemTabela()) {
        sys::ShowMessage(QStringLiteral("selecione uma Tabela Primeiro"));
        sys::Abort();
    }
    // The table is read again afterwards, also when the dialog failed, so what was
    // saved takes effect at once.
    try {
        ExecutarModal<TfrmConfigurar>(this, Tabela->currentText());
    } catch (...) {
        TabelaChange();
        throw;
    }
    TabelaChange();
}

void TfrmForm::btCalcClick()
{
    sys::StartCalculator();
}

void TfrmForm::btCadClick()
{
    if (!TemTabela()) {
        sys::ShowMessage(QStringLiteral("Selecione uma Tabela Primeiro"));
        sys::Abort();
    }
    TFormCad cadastro(this, &DS);
    std::vector<std::pair<QString, bool>> colunas;
    for (const QString& nome : ColunasDoCampo())
        colunas.emplace_back(nome, TipoCampo(DADOS->TABELA.FieldByName(nome).DataType()) == TipoMemorando);
    const LayoutCadastro layout = CalcularLayoutCadastro(colunas);
    for (const LinhaCadastro& linha : layout.linhas) {
        if (linha.memorando)
            cadastro.CriarDBMemo(EsquerdaLegenda, linha.topo, linha.campo, &DS, linha.campo);
        else
            cadastro.CriarLabel(EsquerdaLegenda, linha.topo, linha.campo, &DS, linha.campo);
    }
    cadastro.PrimeiroCampo = layout.PrimeiroCampo;
    cadastro.AlturaBase = layout.alturaBase;
    cadastro.AlturaExtra = layout.alturaExtra;
    Campo->setCurrentIndex(-1);
    sys::ExecModal(cadastro);
}

// Filter --------------------------------------------------------------------

void TfrmForm::ComboopcaoChange()
{
    Navegador().OperadorFiltro = TokenOperador(Comboopcao->currentIndex());
}

void TfrmForm::ComboopcaoExit()
{
    Filtro2->setReadOnly(!UsaSegundoValor(Comboopcao->currentIndex()));
    ComboopcaoChange();
}

void TfrmForm::btEClick()
{
    if (!TemTabela() || Filtro1->text().isEmpty())
        return;
    const QString coluna = Campo->currentText();
    const QString palavra = TipoCampo(DADOS->TABELA.FieldByName(coluna).DataType());
    Navegador().FiltroAtual.push_back(
        NovaCondicao(coluna, palavra, Comboopcao->currentIndex(), Filtro1->text(), Filtro2->text()));
    LFiltro->addItem(LinhaCondicao(coluna, Comboopcao->currentText(), Filtro1->text(), Filtro2->text()));
    Filtro1->clear();
    Filtro2->clear();
    Filtro1->setFocus(Qt::OtherFocusReason);
}

void TfrmForm::BtFiltroClick()
{
    if (!TemTabela())
        return;
    ConfirmarDescarte();
    const InstrucaoFiltrada instrucao = InstrucaoFiltro(TabelaAberta(), Navegador().FiltroAtual);
    dataset::ClientDataSet& dados = DADOS->TABELA;
    if (dados.ChangeCount() > 0)
        dados.CancelUpdates();  // the user gave them up
    dados.RefreshWith(instrucao.sql, instrucao.parametros);  // a refused one leaves the filter before it
    Navegador().FiltroAplicado = Navegador().FiltroAtual;
    if (Navegador().TemCalculo)
        Calcula->trigger();
}

void TfrmForm::SpeedButton5Click()
{
    if (TemTabela())
        TabelaChange();
}

// Ordering ------------------------------------------------------------------

void TfrmForm::OrdCamposCloseUp()
{
    if (OrdCampos->currentIndex() < 0)
        return;
    const QString coluna = OrdCampos->currentText().trimmed();
    if (TipoCampo(DADOS->TABELA.FieldByName(coluna).DataType()) == TipoMemorando) {
        sys::ShowMessage(QString::fromUtf8("Campo do Tipo Memorando Não Pode Ser Usado para Ordenação"));
        OrdCampos->setCurrentIndex(-1);
        return;
    }
    if (Edit1->text().contains(coluna, Qt::CaseInsensitive))
        return;
    Edit1->setText(Edit1->text().isEmpty() ? coluna : Edit1->text() + QLatin1Char(';') + coluna);
    DADOS->TABELA.SetIndexFieldNames(Edit1->text());
    OrdCampos->setCurrentIndex(-1);
}

void TfrmForm::btOrdenarClick()
{
    DADOS->TABELA.SetIndexFieldNames(QString());
    Edit1->clear();
    OrdCampos->setCurrentIndex(-1);
}

// Save cycle ----------------------------------------------------------------

void TfrmForm::DeletarExecute()
{
    EstadoNavegador& estado = Navegador();
    DADOS->IBU.SetDeleteSql(QString());
    estado.DescricaoRegistro.clear();
    const QStringList colunas = ColunasDoCampo();
    if (colunas.isEmpty())
        return;  // no table open: no record to describe, no statement to install
    Campo->setCurrentIndex(0);
    QStringList valores;
    for (const QString& coluna : colunas)
        valores << DADOS->TABELA.FieldByName(coluna).AsString();
    DADOS->IBU.SetDeleteSql(InstrucaoExclusao(TabelaAberta(), colunas));
    estado.DescricaoRegistro = DescricaoDoRegistro(colunas, valores);
}

void TfrmForm::DSStateChange()
{
    const dataset::DataSetState estado = DS.State();
    const bool comecouInsercao =
        estado == dataset::DataSetState::Insert && estadoAnterior_ != dataset::DataSetState::Insert;
    estadoAnterior_ = estado;
    if (!DADOS->TABELA.Editing())
        documentoConferido_.clear();
    if (!comecouInsercao)
        return;
    if (Navegador().TemAutoNumero)
        sys::Guard([this] { PreencherAutoNumero(); });  // a failure is shown; the new record stays editable
    if (Navegador().TemDataDoDia)
        sys::Guard([] { DADOS->TABELA.FieldByName(Navegador().CampoDataDoDia).SetAsDate(QDate::currentDate()); });
    if (FormCad)
        FormCad->Foco->trigger();
}

// The largest stored value plus one; an empty column gives 1.
void TfrmForm::PreencherAutoNumero()
{
    const QString coluna = Navegador().CampoAutoNumero;
    fb::Query& consulta = DADOS->Query;
    consulta.close();
    consulta.setSql(QStringLiteral("select max(") + dataset::sqltext::name(coluna) + QStringLiteral(") from ")
                    + dataset::sqltext::name(TabelaAberta()));
    consulta.open();
    const auto fechar = qScopeGuard([&consulta] { consulta.close(); });
    if (!CampoInteiro(DADOS->TABELA.FieldByName(coluna)))
        throw sys::Exception(
            QString::fromUtf8("O campo %1 não é um campo inteiro e não pode ser numerado automaticamente").arg(coluna));
    consulta.next();
    const std::int64_t maior = consulta.isNull(0) ? 0 : consulta.asInt64(0);
    if (maior == std::numeric_limits<std::int64_t>::max())
        throw sys::Exception(QString::fromUtf8("O campo %1 não comporta um número maior que %2").arg(coluna).arg(maior));
    DADOS->TABELA.FieldByName(coluna).SetAsInteger(maior + 1);
}

void TfrmForm::DSUpdateData()
{
    // The sums, the value being stored included; one that cannot be computed is
    // shown and the record is stored all the same.
    sys::Guard([this] { CalculaExecute(); });
}

// Column rules ----------------------------------------------------------------

void TfrmForm::CalculaExecute()
{
    Painel[1]->clear();
    for (int i = 0; i < ListaCampos->count(); ++i) {
        const QString nome = ListaCampos->item(i)->text();
        Painel[1]->setText(Painel[1]->text().trimmed() + QStringLiteral("   ") + nome + QLatin1Char(' ')
                           + SomaColuna(nome, DS) + QLatin1Char(' '));
    }
}

void TfrmForm::DSDataChange()
{
    const dataset::ClientDataSet& dados = DADOS->TABELA;
    const bool editando = dados.Editing();
    if (!editando)
        Painel[0]->setText(QStringLiteral("Registros: ") + QString::number(dados.RecordCount()));
    if (Navegador().TemValidacao && editando)
        sys::Guard([this] { ConferirDocumento(); });  // warns only: the record can be stored all the same
}

void TfrmForm::ConferirDocumento()
{
    const QString documento = DADOS->TABELA.FieldByName(Navegador().CampoValidacao).AsString();
    if (documento.isEmpty())
        return;
    ValidaDocumento(documento);
    AvisarDocumentoRepetido(documento);
}

void TfrmForm::AvisarDocumentoRepetido(const QString& documento)
{
    if (documento == documentoConferido_)
        return;  // the records are looked through once per value
    documentoConferido_ = documento;
    const dataset::ClientDataSet& dados = DADOS->TABELA;
    const dataset::Field& campo = dados.FieldByName(Navegador().CampoValidacao);
    const int outro = RegistroComDocumento(campo, documento, dados.RecNo() - 1);
    if (outro < 0)
        return;
    QStringList colunas, valores;
    for (const dataset::Field* coluna : dados.Fields()) {
        colunas << coluna->FieldName();
        valores << coluna->AsStringAt(outro);
    }
    sys::MessageDlg(QApplication::applicationDisplayName(),
                    QString::fromUtf8("Já existe um registro com este documento: ") + DescricaoDoRegistro(colunas, valores),
                    sys::DialogIcon::Warning, sys::ButtonOk, sys::ButtonOk);
}

// Export and clipboard ------------------------------------------------------

namespace {

ProgressoRelatorio Aviso(TProgressoExportacao& progresso)
{
    return [&progresso](int feitos, int total) { return progresso.Avancar(feitos, total); };
}

const QString TituloExportacao = QStringLiteral("Exportando os Registros");

} // namespace

void TfrmForm::SpeedButton3Click()
{
    if (!TemTabela()) {
        sys::ShowMessage(QStringLiteral("Selecione Primeiro uma Tabela"));
        sys::Abort();
    }
    Popup->popup(SpeedButton3->mapToGlobal(QPoint(0, SpeedButton3->height())));
}

void TfrmForm::ExportarHtmlComo(const QString& extensao)
{
    TProgressoExportacao progresso(this, TituloExportacao);
    ExportarHtml(*DS.DataSet(), TabelaAberta(), extensao, Aviso(progresso));
}

void TfrmForm::Imprimir1Click() { ExportarHtmlComo(QStringLiteral("html")); }
void TfrmForm::ExportarparaExcel1Click() { ExportarHtmlComo(QStringLiteral("xls")); }
void TfrmForm::ExportarparaWord1Click() { ExportarHtmlComo(QStringLiteral("doc")); }

void TfrmForm::ExportarparaTXT1Click()
{
    const QString arquivo = ArquivoRelatorio(TabelaAberta(), QStringLiteral("txt"));
    TProgressoExportacao progresso(this, TituloExportacao);
    ExportarTxt(*DS.DataSet(), arquivo, Aviso(progresso));
    sys::OpenDocument(arquivo);
}

void TfrmForm::CopiarparareadeTransferncia1Click()
{
    DS.DataSet()->CheckActive();
    DBGrid1->SelectedRows().SelectAll();
    CopyGrid(DBGrid1, true);
}

void TfrmForm::ExportarparaXLSX1Click()
{
    std::vector<int> larguras;
    for (int coluna = 0; coluna < DBGrid1->dataModel()->columnCount(); ++coluna)
        larguras.push_back(DBGrid1->columnWidth(coluna));
    TProgressoExportacao progresso(this, TituloExportacao);
    ExportarXlsx(*DS.DataSet(), TabelaAberta(), larguras, Aviso(progresso));
}

void TfrmForm::CopyGrid(dbctrls::DBGrid* grid, bool titulos)
{
    const dbctrls::BookmarkList& marcados = grid->SelectedRows();
    const dbctrls::DataSetModel* modelo = grid->dataModel();
    dataset::ClientDataSet* dados = modelo->dataSet();
    if (marcados.Count() == 0 || !dados)
        return;
    std::vector<const dataset::Field*> campos;
    for (int coluna = 0; coluna < modelo->columnCount(); ++coluna)
        campos.push_back(modelo->field(coluna));
    dados->DisableControls();
    const auto religar = qScopeGuard([dados] { dados->EnableControls(); });
    TProgressoExportacao progresso(this, QStringLiteral("Copiando os Registros"));
    sys::SetClipboardText(TextoAreaTransferencia(campos, marcados.Positions(), titulos, Aviso(progresso)));
}

// Search and forced deletion --------------------------------------------------

void TfrmForm::Procurar()
{
    const dataset::Field* campo = DBGrid1->SelectedField();
    if (!TemTabela() || !campo)
        return;
    const QString nome = campo->FieldName();
    QString texto;
    const bool aceito = sys::InputQuery(QStringLiteral("Localizar"),
                                        QStringLiteral("Digite Aqui sua Busca por: [ ") + nome + QStringLiteral(" ]"), texto);
    if (texto.isEmpty())
        texto = QStringLiteral("0");
    if (!aceito)
        return;
    if (!DADOS->TABELA.Locate(nome, {texto.toUpper()}, dataset::CaseInsensitive | dataset::PartialKey))
        sys::ShowMessage(QStringLiteral("[ ") + nome + QStringLiteral(" ] \" ") + texto
                         + QString::fromUtf8(" \" Não Localizado"));
}

void TfrmForm::ExcluirPelaPosicao()
{
    dataset::ClientDataSet& dados = DADOS->TABELA;
    if (!TemTabela() || !dados.Active())
        return;
    if (dados.ChangeCount() > 0 || dados.Editing()) {
        sys::ShowMessage(QString::fromUtf8("Há alterações ainda não enviadas ao servidor: grave-as ou cancele-as "
                                           "antes da exclusão forçada. Nada foi excluído."));
        sys::Abort();
    }
    DeletarExecute();
    Confirma(QStringLiteral("Deseja Excluir este Registro: "), Navegador().DescricaoRegistro);
    const int posicao = dados.RecNo();
    QStringList devolvidas;
    std::vector<fb::Value> atual;
    for (const dataset::Field* campo : dados.Fields()) {
        if (campo->DataType() == dataset::FieldType::Memo || campo->DataType() == dataset::FieldType::Blob)
            continue;  // blobs are not compared
        devolvidas << campo->FieldName();
        atual.push_back(campo->Value());
    }
    const InstrucaoFiltrada instrucao =
        InstrucaoExclusaoPosicional(TabelaAberta(), Edit1->text(), Navegador().FiltroAplicado, posicao, devolvidas);
    if (!ExcluirSeForOAtual(DADOS->Query, instrucao, atual)) {
        sys::ShowMessage(OutroRegistroNaPosicao(posicao));
        sys::Abort();
    }
    DADOS->IBTable.close();
    DADOS->IBTable.open();
    dados.Refresh();
    if (DADOS->IBTransaction1.inTransaction())
        DADOS->IBTransaction1.commit();
    Campo->setCurrentIndex(-1);
}

// Keys ----------------------------------------------------------------------

bool TfrmForm::FormKeyDown(const QKeyEvent& tecla)
{
    switch (tecla.key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Insert:
        btCad->click();
        return false;
    case Qt::Key_F1:
        Procurar();
        return false;
    case Qt::Key_F4:
        ExcluirPelaPosicao();
        return false;
    default:
        return false;
    }
}

bool TfrmForm::TeclaDoControle(QObject* controle, const QKeyEvent& tecla)
{
    if ((controle == Campo || controle == Comboopcao) && Enter(tecla)) {
        (controle == Campo ? static_cast<QWidget*>(Comboopcao) : Filtro1)->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (controle != Filtro1 && controle != Filtro2)
        return false;
    switch (tecla.key()) {
    case Qt::Key_Up: return focusNextPrevChild(false);
    case Qt::Key_Down: return focusNextPrevChild(true);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (controle == Filtro1)
            Filtro2->setFocus(Qt::OtherFocusReason);
        else
            btE->click();
        return true;
    default: return false;
    }
}

void TfrmForm::ControleSaiu(QObject* controle)
{
    if (controle == Campo)  // the column is followed by its operator, whatever took the focus
        Comboopcao->setFocus(Qt::OtherFocusReason);
    else if (controle == Comboopcao)
        ComboopcaoExit();
}
