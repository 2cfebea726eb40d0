#include "editing/Configurar_Campos.h"

#include "base/ConfigColunas.h"
#include "base/Estado.h"
#include "base/Vocabulario.h"
#include "common/Janela.h"
#include "data/DataModule.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "ini/IniFile.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/KeyPreview.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace {

// Has to equal the word TipoCampo returns for dates, since the type box is compared with it.
const QString TipoData = QStringLiteral("DATA");
const QString MascaraDataCurta = QStringLiteral("00/00/00");

using Escolhas = std::vector<std::pair<QString, QString>>;  // mask, the example shown for it

// The masks offered per type word. Only these words store what a mask leaves in the
// value; every other word gets no choice at all.
const Escolhas& MascarasDoTipo(const QString& palavra)
{
    // The lists are static because the function returns references to them; they are built on the
    // first call and stay valid afterwards.
    static const Escolhas texto{
        {"(00) 0000-0000", "(44) 1234-5678"},         {"(0000) 0000-0000", "(0044) 1234-5678"},
        {"(00)0000-0000", "(44)1234-5678"},           {"(0000)0000-0000", "(0044)1234-5678"},
        {"00.000-000", "12.345-678"},                 {"000.000.000-00", "123.456.789-11"},
        {"00.000.000/0000-00", "12.345.678/9123-45"},
    };
    static const Escolhas valor{{"R$ ###,##0.00", "R$ 1.000,00"}};
    // The short mask must stay first: SpeedButton1Click takes index 0 to mean it.
    static const Escolhas data{{MascaraDataCurta, "01/01/09"}, {MascaraDataPadrao, "01/01/2009"}};
    static const Escolhas nenhuma;
    if (palavra == QLatin1String("TEXTO"))
        return texto;
    if (palavra == QLatin1String("VALOR"))
        return valor;
    if (palavra == TipoData)
        return data;
    return nenhuma;
}

QLabel* Rotulo(QWidget* pai, const QString& texto)
{
    return new QLabel(texto, pai);
}

QLineEdit* CaixaSomenteLeitura(QWidget* pai, const QString& nome)
{
    auto* caixa = new QLineEdit(pai);
    caixa->setObjectName(nome);
    // Read-only stops the user, not the program: setText still works and still emits textChanged,
    // which the type box relies on.
    caixa->setReadOnly(true);
    return caixa;
}

QComboBox* ListaSuspensa(QWidget* pai, const QString& nome)
{
    auto* lista = new QComboBox(pai);
    lista->setObjectName(nome);
    // Without free typing, the current text is one of the entries, or empty when none is selected.
    lista->setEditable(false);
    return lista;
}

QFont Verdana(bool negrito)
{
    QFont fonte(QStringLiteral("Verdana"), 14);
    fonte.setBold(negrito);
    return fonte;
}

} // namespace

TfrmConfigurar::TfrmConfigurar(QWidget* dono, const QString& tabela) : QDialog(dono)
{
    setObjectName(QStringLiteral("frmConfigurar"));
    setWindowTitle(QStringLiteral("Configurar Campos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    FundoBranco(*this);
    setFixedSize(463, 255);

    auto* principal = new QHBoxLayout(this);
    principal->setContentsMargins(0, 0, 4, 4);
    // Creates LTabela and Lista, so it has to run before the table name is set below.
    principal->addWidget(CriarPainelTabela());
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(CriarPaginaMascara(), QStringLiteral("Formatar Campos"));
    PageControl1->addTab(CriarPaginaFormulas(), QStringLiteral("Criar Formulas"));
    principal->addWidget(PageControl1, 1);
    // The label is also the storage of the table name: both save commands read it back from here,
    // so its text must remain the bare name.
    LTabela->setText(tabela);

    // Needs PageControl1 and TabSheet1, so it comes after the pages are built.
    FormCreate();
    teclas_ = std::make_unique<sys::KeyPreview>(
        this, [this](QObject*, const QKeyEvent& tecla) { return FormKeyDown(tecla); });
}

// Kept out of the header because deleting teclas_ needs the complete sys::KeyPreview.
TfrmConfigurar::~TfrmConfigurar() = default;


QWidget* TfrmConfigurar::CriarPainelTabela()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(170);
    auto* rotuloTabela = Rotulo(Panel1, QStringLiteral("TABELA:"));
    rotuloTabela->setFont(Verdana(false));
    LTabela = Rotulo(Panel1, QString());
    LTabela->setObjectName(QStringLiteral("LTabela"));
    LTabela->setFont(Verdana(true));
    QPalette vermelho = LTabela->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    LTabela->setPalette(vermelho);
    Lista = new QListWidget(Panel1);
    Lista->setObjectName(QStringLiteral("Lista"));
    // The column chosen by a click (also on the chosen one again), the arrows, Home, End
    // or its first letter; the focus alone makes an item current without choosing it.
    AoSinal(Lista, &QListWidget::itemClicked, [this] { ListaClick(); });
    AoSinal(Lista, &QListWidget::itemSelectionChanged, [this] {
        if (!Lista->selectedItems().isEmpty())
            ListaClick();
    });

    auto* coluna = new QVBoxLayout(Panel1);
    coluna->addWidget(rotuloTabela);
    coluna->addWidget(LTabela);
    coluna->addWidget(Rotulo(Panel1, QStringLiteral("Campos da Tabela")));
    coluna->addWidget(Lista, 1);
    return Panel1;
}

QWidget* TfrmConfigurar::CriarPaginaMascara()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    edTipo = CaixaSomenteLeitura(TabSheet1, QStringLiteral("edTipo"));
    AoSinal(edTipo, &QLineEdit::textChanged, [this] { edTipoChange(); });
    ComboMask = ListaSuspensa(TabSheet1, QStringLiteral("ComboMask"));
    AoSinal(ComboMask, &QComboBox::currentIndexChanged, [this] { ComboMaskChange(); });
    edExemplo = CaixaSomenteLeitura(TabSheet1, QStringLiteral("edExemplo"));
    SpeedButton1 = NovoBotao(
        TabSheet1, QStringLiteral("SpeedButton1"), QString::fromUtf8("&Gravar Configuração para Este Campo"),
        [this] { SpeedButton1Click(); }, FocoBotao::Qt);

    auto* pagina = new QVBoxLayout(TabSheet1);
    pagina->addWidget(Rotulo(TabSheet1, QStringLiteral("Tipo de Campo:")));
    pagina->addWidget(edTipo);
    pagina->addWidget(Rotulo(TabSheet1, QString::fromUtf8("Opções para Formatação")));
    pagina->addWidget(ComboMask);
    pagina->addWidget(Rotulo(TabSheet1, QString::fromUtf8("Exemplo da Formatação")));
    pagina->addWidget(edExemplo);
    pagina->addWidget(SpeedButton1);
    pagina->addStretch(1);
    return TabSheet1;
}

QWidget* TfrmConfigurar::CriarPaginaFormulas()
{
    Formulas = new QWidget;
    Formulas->setObjectName(QStringLiteral("Formulas"));
    ComboFormulas = ListaSuspensa(Formulas, QStringLiteral("ComboFormulas"));
    ComboFormulas->addItems({Regra::ValidarDocumento, Regra::Calcular, Regra::AutoNumeravel, Regra::DataDoDia});
    ComboFormulas->setCurrentIndex(-1);
    SpeedButton2 = NovoBotao(
        Formulas, QStringLiteral("SpeedButton2"), QString::fromUtf8("&Gravar Fórmula"), [this] { SpeedButton2Click(); },
        FocoBotao::Qt);

    auto* pagina = new QVBoxLayout(Formulas);
    pagina->addWidget(Rotulo(Formulas, QString::fromUtf8("Selecione uma Fórmula para o Campo")));
    pagina->addWidget(ComboFormulas);
    pagina->addWidget(SpeedButton2);
    pagina->addStretch(1);
    return Formulas;
}

void TfrmConfigurar::FormCreate()
{
    PageControl1->setCurrentWidget(TabSheet1);
}

void TfrmConfigurar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, and FormShow appends without clearing, so a second run
    // would list each field twice.
    if (mostrada_)
        return;
    // Set before FormShow runs, so a failure there is not tried again at the next showing.
    mostrada_ = true;
    Centralizar(*this);
    // Qt does not support exceptions leaving an event handler, so the work that can fail runs
    // inside the guard.
    sys::Guard([this] { FormShow(); });
}

void TfrmConfigurar::FormShow()
{
    // The names come from the data set and not from the table named in the constructor, so TABELA
    // must already hold that same table's fields.
    for (const dataset::Field* campo : DADOS->TABELA.Fields())
        Lista->addItem(campo->FieldName());
}

bool TfrmConfigurar::FormKeyDown(const QKeyEvent& tecla)
{
    if (tecla.key() != Qt::Key_Escape)
        return false;
    close();
    return true;
}

QString TfrmConfigurar::CampoEscolhido() const
{
    const QListWidgetItem* item = Lista->currentItem();
    // A list can have a current item that is not selected, for instance one that merely has the
    // focus, so both are tested.
    if (!item || !item->isSelected()) {
        sys::ShowMessage(QStringLiteral("Selecione um Campo da Lista Primeiro"));
        // The line after the block uses item unchecked, so this call must not return. Callers get
        // a valid name or do not continue at all.
        sys::Abort();
    }
    return item->text();
}

void TfrmConfigurar::ListaClick()
{
    const QString campo = CampoEscolhido();
    // Refills the masks through edTipoChange, but only when the word differs from the one shown,
    // as textChanged is not emitted for the same text.
    edTipo->setText(TipoCampo(DADOS->TABELA.FieldByName(campo).DataType()));
    // Needed for two fields of one type clicked in a row: the masks are not refilled then, and the
    // earlier field's choice would stay selected.
    ComboMask->setCurrentIndex(-1);
    edExemplo->clear();
}

void TfrmConfigurar::edTipoChange()
{
    ComboMask->clear();
    // The example travels with its mask as the entry's user data, so ComboMaskChange needs no
    // second lookup. Words without masks, such as INTEIRO or NUMERO, leave the list empty.
    for (const auto& [mascara, exemplo] : MascarasDoTipo(edTipo->text()))
        ComboMask->addItem(mascara, exemplo);
    // The first entry added becomes current and briefly shows its example; going back to -1 also
    // clears that, through ComboMaskChange.
    ComboMask->setCurrentIndex(-1);
}

void TfrmConfigurar::ComboMaskChange()
{
    // With nothing selected the data is an invalid QVariant, whose text is empty, so the example
    // box is emptied.
    edExemplo->setText(ComboMask->currentData().toString());
}

void TfrmConfigurar::SpeedButton1Click()
{
    const QString campo = CampoEscolhido();
    QString mascara = ComboMask->currentText();
    // A date field is saved with one of two masks in any case: index 0 gives 00/00/00, while index
    // 1 and no choice (-1) both give MascaraDataPadrao. For the other types the text goes in as
    // selected, empty when nothing is.
    if (edTipo->text() == TipoData)
        mascara = ComboMask->currentIndex() == 0 ? MascaraDataCurta : MascaraDataPadrao;
    ini::IniFile config(Estado().ArquivoConfig());
    GravarMascara(config, LTabela->text(), campo, mascara);
    Gravado();
}

void TfrmConfigurar::SpeedButton2Click()
{
    // Asked for before the file is opened, so without a selected field the configuration is not
    // touched.
    const QString campo = CampoEscolhido();
    ini::IniFile config(Estado().ArquivoConfig());
    // The rule is written as the entry's own text, one of the Regra words, or empty when none is
    // selected.
    GravarRegra(config, LTabela->text(), campo, ComboFormulas->currentText());
    Gravado();
}

void TfrmConfigurar::Gravado()
{
    // Both save commands call this last, so an exception while writing skips the message.
    sys::ShowMessage(QString::fromUtf8("Configuração Salva com Sucesso"));
}
