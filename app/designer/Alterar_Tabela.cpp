/*
 * Builds the page that changes existing tables and carries out its commands. Choosing a table
 * fills the column list from the catalogue, and the commands then work on the selected table and
 * column. A drop asks first, then makes a backup, then sends its statement through Executar, which
 * commits it or gives back the refusal as text. Adding a column goes through a form laid over the
 * column list, whose fields are checked before anything is sent. After a change the lists are read
 * again from the server, except after an accepted move, where the list was already changed by
 * hand.
 */
#include "designer/Alterar_Tabela.h"

#include "base/Catalogo.h"
#include "base/Estado.h"
#include "base/Instrucao.h"
#include "base/MensagensServidor.h"
#include "base/Vocabulario.h"
#include "common/Janela.h"
#include "data/Backup_Restore.h"
#include "data/DataModule.h"
#include "data/TarefaServidor.h"
#include "designer/Criar_Tabelas.h"
#include "designer/FiltrosCampos.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Guard.h"
#include "sys/KeyPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Every drop is preceded by a backup of the whole database, which brings the table or
// the column back if the drop was a mistake.
QString BackupAntesDeExcluir(const QString& tabela)
{
    // The table name and the current time both go into the name, so two calls can give different
    // paths. Callers therefore ask once and keep the result for the question and for the backup
    // itself.
    return ArquivoBackupNovo(Estado().CaminhoApp, NomeBackupAntesDeExcluir(tabela, QDateTime::currentDateTime()));
}

QString AvisoDoBackup(const QString& backup)
{
    // Just the file name is shown, without its folder. The leading \r puts the notice on a line of
    // its own under the question.
    return QString::fromUtf8("\rAntes, o banco de dados será guardado no backup %1 da pasta Backup.")
        .arg(QFileInfo(backup).fileName());
}

// A backup that fails stops the drop, saying why.
void GuardarAntesDeExcluir(QWidget* dono, const QString& backup, const QString& naoExcluido)
{
    try {
        FazerBackup(dono, backup);
    } catch (const TarefaInterrompida&) {
        sys::Abort();  // the program ends: nothing more starts
    } catch (const sys::Exception& e) {
        // The message joins the server's reason with the caller's sentence naming what was not
        // dropped. Abort then leaves the whole command, so the statement after this call is not
        // sent.
        sys::ShowMessage(QStringLiteral("Erro no Backup: ") + MensagensServidor::Explicar(e) + QLatin1Char('\r')
                         + naoExcluido);
        sys::Abort();
    }
}

QFont Negrito(QFont fonte)
{
    fonte.setBold(true);
    return fonte;
}

// Runs one statement and commits it at once: the server checks much of a table
// change only at commit. Earlier work of the transaction is committed first, so a
// refusal undoes only the change; the connection is then renewed, since the
// server's refusal can stay in this attachment's view of the table. Gives the
// refusal in the user's words.
std::optional<QString> Executar(const QString& instrucao)
{
    fb::Query& consulta = DADOS->Query;
    fb::Transaction& transacao = DADOS->IBTransaction1;
    // This commit stands outside the try: if it fails, the exception goes to the caller and the
    // new statement is not run.
    if (transacao.inTransaction())
        transacao.commit();
    try {
        // The same query also reads the catalogue for the two lists, so it is closed before it
        // takes a new text.
        consulta.close();
        consulta.setSql(instrucao);
        consulta.execSql();
        transacao.commit();
    } catch (const sys::Exception& e) {
        // The rollback comes first, while the transaction still belongs to the old connection.
        // Callers that reload a list after a refusal read it through the renewed one.
        transacao.rollback();
        DADOS->RenovarConexao();
        return MensagensServidor::Explicar(e);
    }
    return std::nullopt;
}

// One letter under the other, read from top to bottom.
QLabel* LetrasEmColuna(const QString& palavra, QWidget* pai)
{
    // "ORDEM" becomes five lines, O, R, D, E and M, in a single label.
    QStringList letras;
    for (QChar letra : palavra)
        letras << QString(letra);
    auto* rotulo = new QLabel(letras.join(QLatin1Char('\n')), pai);
    rotulo->setFont(Negrito(rotulo->font()));
    rotulo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return rotulo;
}

// A whole number no greater than `limite`; the field holds digits only, so a number
// too long to convert is over the limit too.
bool CabeNoLimite(const QString& numero, int limite)
{
    bool inteiro = false;
    // The conversion clears the flag for an empty text and for a number beyond 64 bits. With a
    // limit of 18, "18" passes, "19" fails on the comparison and a text of thirty nines fails on
    // the flag.
    const qlonglong valor = numero.toLongLong(&inteiro);
    return inteiro && valor <= limite;
}

QString Selecionado(const QListWidget* lista)
{
    // A list can have a current item that is not selected, for instance the one that merely holds
    // the keyboard focus, so both are required. Callers take the empty string as "nothing chosen".
    const QListWidgetItem* item = lista->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

} // namespace

TAlterarTabela::TAlterarTabela(TfrmTabelas& janela) : janela_(janela)
{
    // The helpers come before the layout lines that use their widgets: CriarTabelas makes
    // GroupBox1 and BitBtn1, CriarCampos makes GroupBox2 and the two column buttons. The tab order
    // comes after both, as it needs the fields of both groups.
    setObjectName(QStringLiteral("TabSheet2"));
    auto* pagina = new QVBoxLayout(this);
    CriarTabelas();
    pagina->addWidget(GroupBox1, 2);
    auto* barraTabelas = new QHBoxLayout;
    barraTabelas->addStretch();
    barraTabelas->addWidget(BitBtn1);
    pagina->addLayout(barraTabelas);
    CriarCampos();
    pagina->addWidget(GroupBox2, 3);
    auto* barraCampos = new QHBoxLayout;
    barraCampos->addStretch();
    barraCampos->addWidget(SpeedButton2);
    barraCampos->addWidget(SpeedButton6);
    pagina->addLayout(barraCampos);
    DefinirOrdemDeTabulacao();

    // The first function answers true when it used the key up, the second runs when a control
    // loses the focus. Both reach the controls through this page, so they are set up once the
    // controls exist.
    teclas_ = std::make_unique<sys::KeyPreview>(
        this, [this](QObject* controle, const QKeyEvent& tecla) { return TeclaDoControle(controle, tecla); },
        [this](QObject* controle) { ControleSaiu(controle); });
}

// Defined here and not in the header, where sys::KeyPreview is only declared: the unique_ptr needs
// the complete type to delete it.
TAlterarTabela::~TAlterarTabela() = default;

void TAlterarTabela::CriarTabelas()
{
    GroupBox1 = new QGroupBox(QStringLiteral("Tabelas Gravadas"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ListaTabelas = new QListWidget(GroupBox1);
    ListaTabelas->setObjectName(QStringLiteral("ListaTabelas"));
    (new QVBoxLayout(GroupBox1))->addWidget(ListaTabelas);
    // A click or an arrow key chooses a table; emptying the list chooses none.
    AoSinal(ListaTabelas, &QListWidget::itemSelectionChanged, [this] {
        if (!Selecionado(ListaTabelas).isEmpty())
            ListaTabelasClick();
    });
    BitBtn1 = NovoBotao(
        this, QStringLiteral("BitBtn1"), QStringLiteral("Excluir Tabela"), [this] { BitBtn1Click(); },
        FocoBotao::Nenhum);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    BitBtn1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TAlterarTabela::CriarCampos()
{
    GroupBox2 = new QGroupBox(QStringLiteral("Campos da Tabela"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    ListaCampos = new QListWidget(GroupBox2);
    ListaCampos->setObjectName(QStringLiteral("ListaCampos"));
    // Must run before the stacked layout is filled, because it creates PainelOpcao. The list goes
    // in first, so it is the page in view at the start.
    CriarFormulario();
    // The add-column form lies over the column list while it is open.
    campos_ = new QStackedLayout;
    campos_->addWidget(ListaCampos);
    campos_->addWidget(PainelOpcao);
    auto* caixa = new QHBoxLayout(GroupBox2);
    caixa->addLayout(campos_, 1);
    caixa->addWidget(CriarPainelOrdem());
    SpeedButton2 = NovoBotao(
        this, QStringLiteral("SpeedButton2"), QStringLiteral("Excluir Campo"), [this] { SpeedButton2Click(); },
        FocoBotao::Nenhum);
    SpeedButton6 = NovoBotao(
        this, QStringLiteral("SpeedButton6"), QStringLiteral("Incluir Campo"), [this] { SpeedButton6Click(); },
        FocoBotao::Nenhum);
}

void TAlterarTabela::CriarFormulario()
{
    PainelOpcao = new QFrame(GroupBox2);
    PainelOpcao->setObjectName(QStringLiteral("PainelOpcao"));
    TELA = new QStackedWidget(PainelOpcao);
    TELA->setObjectName(QStringLiteral("TELA"));
    (new QVBoxLayout(PainelOpcao))->addWidget(TELA);
    ALT = new QWidget(TELA);
    ALT->setObjectName(QStringLiteral("ALT"));
    AD = new QWidget(TELA);
    AD->setObjectName(QStringLiteral("AD"));
    TELA->addWidget(ALT);
    TELA->addWidget(AD);

    const QFont negrito = Negrito(font());
    auto* formulario = new QFormLayout(AD);
    adCampo = new QLineEdit(AD);
    adCampo->setObjectName(QStringLiteral("adCampo"));
    adCampo->setFont(negrito);
    LetrasMaiusculas(*adCampo);
    formulario->addRow(QStringLiteral("CAMPO:"), adCampo);
    adTipo = new QComboBox(AD);
    adTipo->setObjectName(QStringLiteral("adTipo"));
    adTipo->setFont(negrito);
    adTipo->addItems(PalavrasTipo());
    // Adding words to an empty combo box selects the first one; -1 takes that back, so the user
    // has to choose a type.
    adTipo->setCurrentIndex(-1);
    formulario->addRow(QStringLiteral("Tipo:"), adTipo);
    adTamanho = new QLineEdit(AD);
    adTamanho->setObjectName(QStringLiteral("adTamanho"));
    // Both size fields start locked. They are handed to AjustarCamposTamanho, with the chosen
    // type, when the focus leaves adTipo.
    adTamanho->setReadOnly(true);
    SoAlgarismos(*adTamanho);
    formulario->addRow(QStringLiteral("Tamanho:"), adTamanho);
    adPrecisao = new QLineEdit(AD);
    adPrecisao->setObjectName(QStringLiteral("adPrecisao"));
    adPrecisao->setReadOnly(true);
    SoAlgarismos(*adPrecisao);
    formulario->addRow(QString::fromUtf8("Precisão:"), adPrecisao);
    adNull = new QCheckBox(QString::fromUtf8("Campo Obrigatório"), AD);
    adNull->setObjectName(QStringLiteral("adNull"));
    adUnique = new QCheckBox(QString::fromUtf8("Campo Único"), AD);
    adUnique->setObjectName(QStringLiteral("adUnique"));
    auto* marcas = new QHBoxLayout;  // each box as wide as its caption, where a click ticks it
    marcas->addWidget(adNull);
    marcas->addWidget(adUnique);
    marcas->addStretch();
    formulario->addRow(marcas);
    SpeedButton7 = NovoBotao(
        this, QStringLiteral("SpeedButton7"), QStringLiteral("Incluir"), [this] { SpeedButton7Click(); },
        FocoBotao::Nenhum);
    SpeedButton8 = NovoBotao(
        this, QStringLiteral("SpeedButton8"), QStringLiteral("&Voltar"), [this] { SpeedButton8Click(); },
        FocoBotao::Nenhum);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(SpeedButton7);
    botoes->addWidget(SpeedButton8);
    formulario->addRow(botoes);
    // The empty page stays in front until MostrarFormulario opens the form and brings AD forward.
    TELA->setCurrentWidget(ALT);
}

QWidget* TAlterarTabela::CriarPainelOrdem()
{
    PainelOrdem = new QFrame(GroupBox2);
    PainelOrdem->setObjectName(QStringLiteral("PainelOrdem"));
    Acima = NovoBotao(
        this, QStringLiteral("Acima"), QString(), [this] { AcimaClick(); }, FocoBotao::Nenhum);
    Acima->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    Abaixo = NovoBotao(
        this, QStringLiteral("Abaixo"), QString(), [this] { AbaixoClick(); }, FocoBotao::Nenhum);
    Abaixo->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* coluna = new QVBoxLayout(PainelOrdem);
    coluna->setContentsMargins(0, 0, 0, 0);
    // Adding the buttons to this layout makes them children of PainelOrdem, though they were
    // created with the page as parent. Hiding the panel therefore hides them as well.
    coluna->addWidget(Acima, 0, Qt::AlignHCenter);
    coluna->addWidget(Abaixo, 0, Qt::AlignHCenter);
    auto* letras = new QHBoxLayout;
    letras->addWidget(LetrasEmColuna(QStringLiteral("ALTERAR"), PainelOrdem), 0, Qt::AlignTop);
    letras->addWidget(LetrasEmColuna(QStringLiteral("ORDEM"), PainelOrdem), 0, Qt::AlignTop);
    coluna->addLayout(letras);
    coluna->addStretch();
    return PainelOrdem;
}


void TAlterarTabela::DefinirOrdemDeTabulacao()
{
    // setTabOrder links two widgets at a time, so the loop goes through neighbouring pairs: eight
    // controls give seven calls. A new field has to be put in this array at its place in the
    // order.
    QWidget* const ordem[] = {ListaTabelas, ListaCampos, adCampo, adTipo, adTamanho, adPrecisao, adNull, adUnique};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

bool TAlterarTabela::TeclaDoControle(QObject* controle, const QKeyEvent& tecla)
{
    if (controle == adCampo)
        return adCampoKeyDown(tecla);
    if (controle == adTipo)
        return adTipoKeyDown(tecla);
    // The key goes to the KeyDown handler first; one that is used up there does not reach the
    // digit filter, because || stops at the first true.
    if (controle == adTamanho)
        return adTamanhoKeyDown(tecla) || adTamanhoKeyPress(tecla);
    if (controle == adPrecisao)
        return adPrecisaoKeyDown(tecla) || adTamanhoKeyPress(tecla);
    return false;
}

void TAlterarTabela::ControleSaiu(QObject* controle)
{
    if (controle == adCampo)
        adCampoExit();
    else if (controle == adTipo)
        adTipoExit();
}

bool TAlterarTabela::adCampoKeyDown(const QKeyEvent& tecla)
{
    // The focus moves within the whole window, not just this page, so the helper gets window().
    return TeclaDeDialogo(*window(), tecla);
}

bool TAlterarTabela::adTipoKeyDown(const QKeyEvent& tecla)
{
    // Enter is the one key handled here; the rest stay with the combo box, which needs the arrows
    // and letters to pick a type.
    if (!Enter(tecla))
        return false;
    // Moving on makes the combo box lose the focus, which leads through ControleSaiu to adTipoExit
    // and so to the size fields.
    MoverFoco(*window(), true);
    return true;
}

bool TAlterarTabela::adTamanhoKeyDown(const QKeyEvent& tecla)
{
    return adCampoKeyDown(tecla);
}

bool TAlterarTabela::adPrecisaoKeyDown(const QKeyEvent& tecla)
{
    return adCampoKeyDown(tecla);
}

bool TAlterarTabela::adTamanhoKeyPress(const QKeyEvent& tecla)
{
    return RecusarTeclaTamanho(tecla);
}

void TAlterarTabela::adCampoExit()
{
    adCampo->setText(LimparNome(adCampo->text()));
}

void TAlterarTabela::adTipoExit()
{
    AjustarCamposTamanho(adTipo->currentIndex(), *adTamanho, *adPrecisao);
}

QString TAlterarTabela::Tabela() const
{
    return Selecionado(ListaTabelas).trimmed();
}

QString TAlterarTabela::Campo() const
{
    return Selecionado(ListaCampos).trimmed();
}

void TAlterarTabela::TabSheet2Show()
{
    // Without a connection there is no catalogue to read, so the command ends here and the lists
    // stay as they were.
    if (!DADOS->Base.connected()) {
        sys::ShowMessage(QString::fromUtf8("Configure uma Conexão ou Crie Primeiro uma Tabela"));
        sys::Abort();
    }
    ListarTabelas();
    // Closes a form left open on an earlier visit, since the fresh table list has no table
    // selected for it.
    SpeedButton8Click();
}

void TAlterarTabela::ListarTabelas()
{
    // Clearing drops the selection, so Tabela() is empty until a table is chosen again. The
    // selection signal sent here does not reload the columns.
    ListaTabelas->clear();
    ListaTabelas->addItems(Catalogo::TabelasDoUsuario(DADOS->Query));
}

// The columns of the clicked table in their order; a table that cannot be read
// leaves the list as it was.
void TAlterarTabela::ListaTabelasClick()
{
    const QString tabela = Tabela();
    // The names are gathered apart from the widget, so an error halfway through the catalogue
    // leaves the shown list whole.
    QStringList campos;
    try {
        for (const Catalogo::Coluna& coluna : Catalogo::Colunas(DADOS->Query, tabela))
            campos << coluna.nome;
    } catch (const sys::Exception&) {
        return;
    }
    ListaCampos->clear();
    ListaCampos->addItems(campos);
}

void TAlterarTabela::BitBtn1Click()
{
    const QString tabela = Tabela();
    if (tabela.isEmpty())
        return;
    // Asked for once: the file named in the question is the file written afterwards.
    const QString backup = BackupAntesDeExcluir(tabela);
    // Returns only on Yes; any other answer aborts, before the backup and before the drop.
    janela_.Mensagem(QStringLiteral("Excluir Tabela"),
                     QStringLiteral("Excluir Tabela: [ ") + tabela + QStringLiteral(" ]") + AvisoDoBackup(backup));
    GuardarAntesDeExcluir(&janela_, backup, QString::fromUtf8("A tabela %1 não foi excluída.").arg(tabela));
    DADOS->LiberarTabelas();
    const std::optional<QString> recusa = Executar(Instrucao::ExcluirTabela(tabela));
    if (recusa)
        sys::ErrorBox(*recusa);
    // The tables are read again whether the drop went through or was refused, so the list shows
    // what the server holds.
    ListarTabelas();
    SpeedButton8Click();
    // The selection handler ignores an emptied table list, so the columns of the former table have
    // to be cleared by hand.
    ListaCampos->clear();
}

void TAlterarTabela::SpeedButton2Click()
{
    const QString tabela = Tabela();
    const QString campo = Campo();
    // Both are needed: the statement names the table and the column.
    if (tabela.isEmpty() || campo.isEmpty())
        return;
    // The backup is named after the table, not the column, as it holds the whole database either
    // way.
    const QString backup = BackupAntesDeExcluir(tabela);
    janela_.Mensagem(QStringLiteral("Excluir Campo"),
                     QStringLiteral("Excluir Campo: [ ") + campo + QStringLiteral(" ]") + AvisoDoBackup(backup));
    GuardarAntesDeExcluir(&janela_, backup, QString::fromUtf8("O campo %1 não foi excluído.").arg(campo));
    const std::optional<QString> recusa = Executar(Instrucao::ExcluirCampo(tabela, campo));
    if (recusa)
        sys::ErrorBox(*recusa);
    // The table is still selected, so this reads its columns again, after a refusal too.
    ListaTabelasClick();
}

void TAlterarTabela::SpeedButton6Click()
{
    // Going back with SpeedButton8 merely hides the form, so what was typed then is cleared at the
    // next opening.
    LimparFormulario();
    MostrarFormulario(true);
    adCampo->setFocus();
}

void TAlterarTabela::SpeedButton8Click()
{
    MostrarFormulario(false);
}

// While the form is open the table cannot change and the order buttons are away.
void TAlterarTabela::MostrarFormulario(bool mostrar)
{
    // Set on opening alone: on closing, PainelOpcao goes out of view with whatever page it holds.
    if (mostrar)
        TELA->setCurrentWidget(AD);
    campos_->setCurrentWidget(mostrar ? static_cast<QWidget*>(PainelOpcao) : ListaCampos);
    // A disabled list keeps its selection, so Tabela() still names the table that receives the new
    // column.
    ListaTabelas->setEnabled(!mostrar);
    PainelOrdem->setVisible(!mostrar);
}

// The read-only states of the size fields stay as they were.
void TAlterarTabela::LimparFormulario()
{
    adCampo->clear();
    adTipo->setCurrentIndex(-1);
    adTamanho->clear();
    adPrecisao->clear();
    adNull->setChecked(false);
    adUnique->setChecked(false);
}

// Each failing check shows its message and ends the command, the form as it is.
void TAlterarTabela::ConferirFormulario() const
{
    // Abort does not return, so the checks below can rely on the ones above having passed.
    const auto recusar = [](const QString& mensagem) {
        sys::ShowMessage(mensagem);
        sys::Abort();
    };
    const auto tipo = Tipo::Indice(adTipo->currentIndex());
    if (adCampo->text().isEmpty() || tipo == Tipo::Nenhum)
        recusar(QString::fromUtf8("Preencha os Campos Obrigatórios"));
    // For the other types the size is not asked for. A TEXTO field with a size passes here and
    // ends at the next test, with no upper limit checked.
    const bool temTamanho = tipo == Tipo::TEXTO || tipo == Tipo::MEMORANDO || tipo == Tipo::NUMERICO;
    if (temTamanho && adTamanho->text().isEmpty())
        recusar(QStringLiteral("Informe o Tamanho do Campo"));
    if (tipo != Tipo::NUMERICO)
        return;
    if (adPrecisao->text().isEmpty())
        recusar(QString::fromUtf8("Informe o Precisão do Campo"));
    // The limits hold for NUMERICO alone: size 18 with precision 3 passes, while 19 or a precision
    // of 4 is refused.
    if (!CabeNoLimite(adTamanho->text(), 18))
        recusar(QString::fromUtf8("Tamanho Máximo Permitido é 18"));
    if (!CabeNoLimite(adPrecisao->text(), 3))
        recusar(QString::fromUtf8("Precisão Máxima Permitida é 3"));
}

void TAlterarTabela::SpeedButton7Click()
{
    adCampoExit();  // the button takes no focus: the name is cleaned here as on leaving its field
    ConferirFormulario();
    const auto tipo = Tipo::Indice(adTipo->currentIndex());
    const QString definicao = TextoTipoColuna(tipo, adTamanho->text(), adPrecisao->text())
                              + Modificadores(adNull->isChecked(), adUnique->isChecked());
    const QString tabela = Tabela();
    // A missing table is treated like a refusal from the server, with the same message path, but
    // nothing is sent.
    const std::optional<QString> recusa = tabela.isEmpty()
                                              ? std::optional(QStringLiteral("Nenhuma Tabela Selecionada"))
                                              : Executar(Instrucao::IncluirCampo(tabela, adCampo->text(), definicao));
    if (recusa) {
        sys::ShowMessage(QStringLiteral("Erro ao Incluir Campo. Erro: ") + *recusa);
    } else {
        sys::ShowMessage(QStringLiteral("Campo Incluso com Sucesso"));
        // The form stays open and empty for the next column. After a refusal the entries are kept,
        // so they can be corrected.
        LimparFormulario();
        adCampo->setFocus();
    }
    // The list under the form is reloaded after success and refusal alike, so it is up to date
    // when the form closes.
    if (!tabela.isEmpty())
        ListaTabelasClick();
}

void TAlterarTabela::AcimaClick()
{
    Mover(-1);
}

void TAlterarTabela::AbaixoClick()
{
    Mover(+1);
}

// One place up or down, at once in the list; the ends send nothing. A refused move
// reloads the list, so it shows the table's real order.
void TAlterarTabela::Mover(int deslocamento)
{
    const QString tabela = Tabela();
    const QString campo = Campo();
    const int origem = ListaCampos->currentRow();
    const int destino = origem + deslocamento;
    if (tabela.isEmpty() || campo.isEmpty() || destino < 0 || destino >= ListaCampos->count())
        return;
    // The item is taken out before the insertion, so destino is its final index in both
    // directions. With A, B, C and A moved down, origem is 0 and destino 1: taking A leaves B, C,
    // and inserting at 1 gives B, A, C.
    ListaCampos->insertItem(destino, ListaCampos->takeItem(origem));
    // Taking the item out moved the selection to another row. Choosing the column again lets the
    // next click move the same one.
    EscolherCampo(campo);
    // The list counts from 0 and the statement from 1: row 1 is sent as position 2.
    const std::optional<QString> recusa = Executar(Instrucao::MoverCampo(tabela, campo, destino + 1));
    if (!recusa)
        return;
    sys::ShowMessage(QStringLiteral("Erro: ") + *recusa);
    ListaTabelasClick();
    EscolherCampo(campo);
}

void TAlterarTabela::EscolherCampo(const QString& nome)
{
    // A name that is not in the list leaves the selection as it is.
    const QList<QListWidgetItem*> itens = ListaCampos->findItems(nome, Qt::MatchExactly);
    if (!itens.isEmpty())
        ListaCampos->setCurrentItem(itens.front());
}
