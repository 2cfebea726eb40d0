/*
 * Builds a table definition line by line in a list box and sends it to the server, in a window
 * that also holds the pages for altering tables and for password protection. The list box itself
 * stores the statement: Linhas() reads it out, the Instrucao functions work on that copy and
 * MostrarLinhas() writes it back. Columns come first, then the key, then the command that closes
 * the text and runs it. If no connection is open, that last command first makes or finds the local
 * database. Afterwards the data module is made anew and the page is emptied.
 */
#include "designer/Criar_Tabelas.h"

#include "common/Janela.h"
#include "designer/FiltrosCampos.h"

#include "base/Configuracao.h"
#include "base/Instrucao.h"
#include "base/Vocabulario.h"
#include "data/DataModule.h"
#include "data/TarefaServidor.h"
#include "designer/Alterar_Tabela.h"
#include "designer/Proteger_Senha.h"
#include "fb/Service.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Guard.h"
#include "sys/KeyPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

// Set near the end of the constructor, before FormCreate runs, and null again once the window is
// destroyed.
TfrmTabelas* frmTabelas = nullptr;

namespace {

QFont Negrito(QFont fonte)
{
    fonte.setBold(true);
    return fonte;
}

// A failed job is reported with the server's text and the command goes on. True when the job ended well.
bool ExecutarServico(QWidget* dono, const QString& rotulo, const std::function<void(fb::Service&)>& iniciar)
{
    // Kept as a flag as well as a text: the caller uses the result to decide whether the next job
    // may start.
    std::optional<QString> falha;
    try {
        ExecutarTarefa(dono, {QStringLiteral("localhost"), QStringLiteral("Criando o Banco de Dados"), rotulo, iniciar});
    } catch (const sys::Exception& e) {
        falha = e.message();
    }
    if (falha)
        sys::ShowMessage(QStringLiteral("Erro: ") + *falha);
    return !falha;
}

QString ArquivoBanco()
{
    // The parts are joined without a separator, so CaminhoApp has to end with one.
    return Estado().CaminhoApp + QStringLiteral("BD/Base.fdb");
}

// The program's own database on this machine becomes its connection.
void GravarConexaoLocal(const QString& banco)
{
    Configuracao::GravarConexao(Estado(), QStringLiteral("NAO"), QStringLiteral("localhost"), banco);
}

QString ArquivoCopia()
{
    // The copy lies beside the database, under the same base name.
    return Estado().CaminhoApp + QStringLiteral("BD/Base.fbk");
}

} // namespace

TfrmTabelas::TfrmTabelas(QWidget* dono) : QDialog(dono)
{
    setObjectName(QStringLiteral("frmTabelas"));
    setWindowTitle(QStringLiteral("Criar Tabelas"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FundoBranco(*this);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed border
    layout->addWidget(PageControl1);
    CriarPaginaCriarTabela();
    TabSheet2 = new TAlterarTabela(*this);
    PageControl1->addTab(TabSheet2, QStringLiteral("Alterar Tabela"));
    TabSheet3 = new TPaginaProtecao(*this);
    PageControl1->addTab(TabSheet3, QStringLiteral("Proteger com Senha"));
    DefinirOrdemDeTabulacao();
    // Connected after the pages are in place, because adding the first tab already changes the
    // current page. TabSheet3 has no action of its own here.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl1->currentWidget() == TabSheet1)
            sys::Guard([this] { TabSheet1Show(); });
        else if (PageControl1->currentWidget() == TabSheet2)
            sys::Guard([this] { TabSheet2->TabSheet2Show(); });
    });

    // The window sees every key first, as well as its fields' loss of focus.
    teclas_ = std::make_unique<sys::KeyPreview>(
        this,
        [this](QObject* controle, const QKeyEvent& tecla) {
            // FormKeyDown comes first, so Escape closes the window from whichever control has the
            // focus.
            return FormKeyDown(tecla) || TeclaDoControle(controle, tecla);
        },
        [this](QObject* controle) { ControleSaiu(controle); });
    frmTabelas = this;
    sys::Guard([this] { FormCreate(); });
}

TfrmTabelas::~TfrmTabelas()
{
    frmTabelas = nullptr;
}

void TfrmTabelas::CriarPaginaCriarTabela()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Criar Tabela"));
    auto* grade = new QGridLayout(TabSheet1);
    const QFont negrito = Negrito(font());

    // The label goes in the given column and the control in the next, spanning `largura` columns.
    // The grid has four: EdTabela at column 0 with width 3 fills columns 1 to 3, while row 3 holds
    // edTamanho in column 1 and EdPrecisao in column 3.
    auto campo = [&](const QString& nome, const QString& rotulo, QWidget* controle, int linha, int coluna, int largura) {
        controle->setObjectName(nome);
        auto* etiqueta = new QLabel(rotulo, TabSheet1);
        etiqueta->setBuddy(controle);
        grade->addWidget(etiqueta, linha, coluna);
        grade->addWidget(controle, linha, coluna + 1, 1, largura);
    };

    EdTabela = new QLineEdit(TabSheet1);
    EdTabela->setFont(negrito);
    LetrasMaiusculas(*EdTabela);
    campo(QStringLiteral("EdTabela"), QStringLiteral("Nome da Tabela:"), EdTabela, 0, 0, 3);

    edCampo = new QLineEdit(TabSheet1);
    edCampo->setFont(negrito);
    LetrasMaiusculas(*edCampo);
    campo(QStringLiteral("edCampo"), QStringLiteral("Nome do Campo:"), edCampo, 1, 0, 3);

    ComboTipo = new QComboBox(TabSheet1);
    ComboTipo->setFont(negrito);
    ComboTipo->addItems(PalavrasTipo());
    // Undoes the first entry that addItems selects, so that a type has to be chosen.
    ComboTipo->setCurrentIndex(-1);
    campo(QStringLiteral("ComboTipo"), QStringLiteral("Tipo de Campo:"), ComboTipo, 2, 0, 3);

    edTamanho = new QLineEdit(TabSheet1);
    SoAlgarismos(*edTamanho);
    campo(QStringLiteral("edTamanho"), QStringLiteral("Tamanho do Campo:"), edTamanho, 3, 0, 1);
    EdPrecisao = new QLineEdit(TabSheet1);
    SoAlgarismos(*EdPrecisao);
    campo(QStringLiteral("EdPrecisao"), QString::fromUtf8("Tamanho Após Virgula:"), EdPrecisao, 3, 2, 1);

    Unico = new QCheckBox(QString::fromUtf8("Campo Único"), TabSheet1);
    Unico->setObjectName(QStringLiteral("Unico"));
    grade->addWidget(Unico, 4, 0);
    Obrigatorio = new QCheckBox(QString::fromUtf8("Campo Obrigatório"), TabSheet1);
    Obrigatorio->setObjectName(QStringLiteral("Obrigatorio"));
    grade->addWidget(Obrigatorio, 4, 1);
    SpeedButton1 = NovoBotao(
        TabSheet1, QStringLiteral("SpeedButton1"), QStringLiteral("&Inserir"), [this] { SpeedButton1Click(); },
        FocoBotao::Nenhum);
    SpeedButton1->setFont(Negrito(SpeedButton1->font()));
    grade->addWidget(SpeedButton1, 4, 3, Qt::AlignRight);

    Lista = new QListWidget(TabSheet1);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setMinimumSize(460, 200);
    grade->addWidget(Lista, 5, 0, 1, 4);

    ComboChave = new QComboBox(TabSheet1);
    ComboChave->setFont(negrito);
    campo(QStringLiteral("ComboChave"), QString::fromUtf8("Chave Primária:"), ComboChave, 6, 0, 1);
    SpeedButton4 = NovoBotao(
        TabSheet1, QStringLiteral("SpeedButton4"), QStringLiteral("Inserir Chave"), [this] { SpeedButton4Click(); },
        FocoBotao::Nenhum);
    grade->addWidget(SpeedButton4, 6, 2);
    SpeedButton3 = NovoBotao(
        TabSheet1, QStringLiteral("SpeedButton3"), QStringLiteral("&Criar Tabela"), [this] { SpeedButton3Click(); },
        FocoBotao::Nenhum);
    SpeedButton3->setFont(Negrito(SpeedButton3->font()));
    grade->addWidget(SpeedButton3, 6, 3, Qt::AlignRight);
}


void TfrmTabelas::DefinirOrdemDeTabulacao()
{
    // Starts at the tab bar, so the keyboard can go from the page tabs into the fields. The loop
    // links neighbours: ten widgets, nine calls.
    QWidget* const ordem[] = {PageControl1->tabBar(), EdTabela, edCampo, ComboTipo, edTamanho,
                              EdPrecisao, Unico, Obrigatorio, Lista, ComboChave};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

void TfrmTabelas::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window returns. They
    // must not centre the window again or go back to the first page.
    if (event->spontaneous())
        return;
    Centralizar(*this);
    activateWindow();  // takes the keyboard as it appears, with or without a window manager
    sys::Guard([this] { FormShow(); });
    // If the first page was already in front, FormShow changed nothing and no currentChanged was
    // sent, so the focus has to be set here.
    if (PageControl1->currentWidget() == TabSheet1)
        sys::Guard([this] { TabSheet1Show(); });
}

void TfrmTabelas::ControleSaiu(QObject* controle)
{
    if (controle == EdTabela)
        EdTabelaExit();
    else if (controle == edCampo)
        edCampoExit();
    else if (controle == ComboTipo)
        ComboTipoExit();
}

bool TfrmTabelas::TeclaDoControle(QObject* controle, const QKeyEvent& tecla)
{
    if (controle == EdTabela)
        return EdTabelaKeyDown(tecla);
    if (controle == edCampo)
        return edCampoKeyDown(tecla);
    if (controle == ComboTipo)
        return ComboTipoKeyDown(tecla);
    // The digit filter sees just the keys that the KeyDown handler did not use up.
    if (controle == edTamanho)
        return edTamanhoKeyDown(tecla) || edTamanhoKeyPress(tecla);
    if (controle == EdPrecisao)
        return EdPrecisaoKeyDown(tecla) || edTamanhoKeyPress(tecla);
    if (controle == Lista)
        return ListaKeyDown(tecla);
    return false;
}

// The focus moves once the key has been processed.
void TfrmTabelas::FormCreate()
{
    PageControl1->setCurrentWidget(TabSheet1);
}

void TfrmTabelas::FormShow()
{
    PageControl1->setCurrentWidget(TabSheet1);
}

void TfrmTabelas::TabSheet1Show()
{
    EdTabela->setFocus();
}

bool TfrmTabelas::FormKeyDown(const QKeyEvent& tecla)
{
    if (tecla.key() != Qt::Key_Escape)
        return false;
    close();
    return true;
}

bool TfrmTabelas::EdTabelaKeyDown(const QKeyEvent& tecla)
{
    return TeclaDeDialogo(*this, tecla);
}

bool TfrmTabelas::edCampoKeyDown(const QKeyEvent& tecla)
{
    return EdTabelaKeyDown(tecla);
}

bool TfrmTabelas::ComboTipoKeyDown(const QKeyEvent& tecla)
{
    // Keys other than Enter are left to the combo box for choosing a type. Enter moves the focus
    // on, and the loss of focus then runs ComboTipoExit.
    if (!Enter(tecla))
        return false;
    MoverFoco(*this, true);
    return true;
}

bool TfrmTabelas::edTamanhoKeyDown(const QKeyEvent& tecla)
{
    return EdTabelaKeyDown(tecla);
}

// Enter goes back to the size field.
bool TfrmTabelas::EdPrecisaoKeyDown(const QKeyEvent& tecla)
{
    if (Enter(tecla)) {
        MoverFoco(*this, false);
        return true;
    }
    return EdTabelaKeyDown(tecla);
}

bool TfrmTabelas::ListaKeyDown(const QKeyEvent& tecla)
{
    if (tecla.key() != Qt::Key_Delete)
        return false;
    // Deleting an item also takes it out of its list widget. The Delete key counts as used up even
    // when no line is selected.
    if (QListWidgetItem* escolhida = Lista->currentItem(); escolhida && escolhida->isSelected())
        delete escolhida;
    return true;
}

bool TfrmTabelas::edTamanhoKeyPress(const QKeyEvent& tecla)
{
    return RecusarTeclaTamanho(tecla);
}

void TfrmTabelas::EdTabelaExit()
{
    EdTabela->setText(LimparNome(EdTabela->text()));
}

void TfrmTabelas::edCampoExit()
{
    edCampo->setText(LimparNome(edCampo->text()));
}

void TfrmTabelas::ComboTipoExit()
{
    // Runs on leaving the combo box, not at each change of choice, so the size fields follow the
    // type that was finally chosen.
    AjustarCamposTamanho(ComboTipo->currentIndex(), *edTamanho, *EdPrecisao);
}

void TfrmTabelas::Mensagem(const QString& titulo, const QString& pergunta)
{
    // No is the default button, and anything but Yes aborts, so a caller goes on only after a
    // clear Yes. TAlterarTabela relies on this before its drops. Titles are cut to 79 characters
    // and questions to 200.
    if (sys::MessageDlg(titulo.left(79), pergunta.left(200), sys::DialogIcon::Question,
                        sys::ButtonYes | sys::ButtonNo, sys::ButtonNo) != sys::ButtonYes)
        sys::Abort();
}

void TfrmTabelas::Recusar(const QString& mensagem)
{
    sys::ShowMessage(mensagem);
    // Does not return to the caller. The checks that call Recusar have no return of their own and
    // count on this.
    sys::Abort();
}

void TfrmTabelas::SpeedButton1Click()
{
    // The button takes no focus: the names are cleaned here as on leaving their fields.
    EdTabelaExit();
    edCampoExit();
    // The checks stand before the first change to the list, so a refused column leaves the
    // statement and the key choices untouched.
    const QString nome = edCampo->text();
    const auto tipo = Tipo::Indice(ComboTipo->currentIndex());
    if (nome.isEmpty())
        Recusar(QStringLiteral("Informe um Nome para o Campo"));
    if (tipo == Tipo::Nenhum)
        Recusar(QStringLiteral("Selecione um Tipo de Campo para :") + nome);
    if ((tipo == Tipo::TEXTO || tipo == Tipo::MEMORANDO) && edTamanho->text().isEmpty())
        Recusar(QStringLiteral("Informe o Tamanho do Campo para :") + nome);
    // The comparison uses the cleaned name, the same one that goes into the column line.
    if (Instrucao::TemColuna(Linhas(), nome))
        Recusar(QString::fromUtf8("Já Contém um Campo com Este Nome, Mude o Nome do Campo"));

    const QString coluna = Instrucao::Coluna(nome, TextoTipoColuna(tipo, edTamanho->text(), EdPrecisao->text())
                                                       + Modificadores(Obrigatorio->isChecked(), Unico->isChecked()));
    AcrescentarChaveNaLista(nome);
    // The first column adds two lines, the header with the table name and its own; the second
    // column finds the header and adds one.
    if (!Instrucao::TemCabecalho(Linhas()))
        Lista->addItem(Instrucao::Cabecalho(EdTabela->text()));
    Lista->addItem(coluna);
    LimparCampo();
    EdTabela->setFocus();
}

void TfrmTabelas::SpeedButton4Click()
{
    if (ComboChave->currentIndex() < 0) {
        sys::ShowMessage(QStringLiteral("Selecione um Campo para Chave"));
        // Opens the choices straight away, so the user can pick a column and click again.
        ComboChave->showPopup();
        sys::Abort();
    }
    const QString chave = ComboChave->currentText();
    // The key is added to a copy of the lines, which goes back to the list box in one step at the
    // end.
    QStringList linhas = Linhas();
    if (Instrucao::JaEChave(linhas, chave))
        Recusar(QString::fromUtf8("Já Existe esta Chave Primária"));
    Instrucao::AcrescentarChave(linhas, chave);
    MostrarLinhas(linhas);
}

void TfrmTabelas::SpeedButton3Click()
{
    if (Lista->count() == 0)
        Recusar(QStringLiteral("Insira ao menos um campo antes de criar a tabela."));
    QStringList linhas = Linhas();
    // Closes the copy before the connection is opened, so the list box already shows the finished
    // statement while the server works.
    Instrucao::Fechar(linhas, !CriandoProtecao);
    MostrarLinhas(linhas);
    AbrirConexao();
    if (DADOS->Base.connected())
        DADOS->CreateTabela(Instrucao::Texto(linhas));
    else
        sys::ShowMessage(QString::fromUtf8("Falha na Conexão com o Banco"));
    // A new data module commits the table and reconnects.
    DestruirDADOS();
    // The old object is gone at this point, so no reference into DADOS may be carried across these
    // lines. They run as well when the connection had failed.
    CriarDADOS();
    DADOS->Conectar();
    LimparPagina();
}

void TfrmTabelas::AbrirConexao()
{
    // An open connection is used as it is. Otherwise there are three cases: no local file, so the
    // database is created and recorded; a file without usable settings, so it is just recorded; or
    // both present, so the settings stand. Connecting comes last, as it needs the settings written
    // here.
    if (DADOS->Base.connected())
        return;
    if (!QFile::exists(ArquivoBanco()))
        CriarPrimeiroBanco();
    else if (!QFile::exists(Estado().ArquivoConfig()) || Estado().CaminhoBanco.isEmpty())
        GravarConexaoLocal(ArquivoBanco());  // the settings went or name no database; the database stayed
    DADOS->Conectar();
}

// The database file, rebuilt once by the server from its own backup, then recorded
// as the program's connection. The restore has ended before anything opens the file.
void TfrmTabelas::CriarPrimeiroBanco()
{
    const QString banco = ArquivoBanco();
    const QString copia = ArquivoCopia();
    DADOS->CreateDataBase(banco);
    // ExecutarServico reports a failure itself, so the result is needed only to decide about the
    // restore.
    const bool copiado =
        ExecutarServico(this, QString::fromUtf8("Gerando a cópia de segurança do novo banco de dados..."),
                        [&](fb::Service& servico) { servico.startBackup(banco, copia); });
    // Replacing drops the database first, so it is rebuilt only from the copy just made.
    const fb::RestoreOptions opcoes{.replace = true, .create = true, .useAllSpace = true, .pageBuffers = 0};
    if (copiado)
        ExecutarServico(this, QStringLiteral("Restaurando o novo banco de dados..."),
                        [&](fb::Service& servico) { servico.startRestore(copia, banco, opcoes); });
    // Follows in each case: when the backup failed, the restore was skipped and the database made
    // by CreateDataBase is the one recorded.
    GravarConexaoLocal(banco);
}

QStringList TfrmTabelas::Linhas() const
{
    // Gives a copy: changes to it show in the window only after MostrarLinhas.
    QStringList linhas;
    for (int i = 0; i < Lista->count(); ++i)
        linhas << Lista->item(i)->text();
    return linhas;
}

// Each line keeps its place; new lines go at the end.
void TfrmTabelas::MostrarLinhas(const QStringList& linhas)
{
    // With three lines shown and four given, three are rewritten and one is added. With three
    // shown and two given, the loop below removes the last.
    for (int i = 0; i < linhas.size(); ++i) {
        if (i < Lista->count())
            Lista->item(i)->setText(linhas[i]);
        else
            Lista->addItem(linhas[i]);
    }
    // takeItem hands the item over to the caller, who has to delete it.
    while (Lista->count() > linhas.size())
        delete Lista->takeItem(Lista->count() - 1);
}

// A new name is offered for the key, not chosen.
void TfrmTabelas::AcrescentarChaveNaLista(const QString& nome)
{
    // An empty combo box selects the first item it receives. Putting the index back, -1 at first,
    // keeps the key unchosen, so SpeedButton4Click still asks for it.
    const int escolhida = ComboChave->currentIndex();
    ComboChave->addItem(nome);
    ComboChave->setCurrentIndex(escolhida);
}

void TfrmTabelas::LimparCampo()
{
    // The table name is left alone, because the next column usually belongs to the same table.
    edCampo->clear();
    edTamanho->clear();
    EdPrecisao->clear();
    Unico->setChecked(false);
    Obrigatorio->setChecked(false);
    ComboTipo->setCurrentIndex(-1);
}

void TfrmTabelas::LimparPagina()
{
    Lista->clear();
    EdTabela->clear();
    // The key choices go together with the column lines they were taken from; the combo box is
    // then back at -1.
    ComboChave->clear();
    LimparCampo();
}
