/*
 * Computes the rows of the entry screen from a column list, builds the window around a shared data
 * source, and turns keys into navigator commands and focus moves. CriarLabel and CriarDBMemo
 * append their editors to editores_, which Encaixar measures and FocarEditor walks. Rows,
 * AlturaBase and AlturaExtra have to be in place before the window is shown, since showEvent leads
 * to Encaixar, which sizes the window from them. Keys go to FormKeyDown first and, if not used up
 * there, to FormKeyPress. Closing runs through reject, which asks FormCloseQuery, and then through
 * the finished signal to FormClose.
 */
#include "editing/Tela_Cadastro.h"

#include "common/Janela.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dbctrls/DBEdit.h"
#include "dbctrls/DBMemo.h"
#include "dbctrls/DBNavigator.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "sys/Formats.h"
#include "sys/Guard.h"
#include "sys/KeyPreview.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>
#include <algorithm>

TFormCad* FormCad = nullptr;

namespace {

constexpr int LarguraJanela = 425;
constexpr int TopoPrimeiraLinha = 55;
constexpr int AlturaLinha = 30;
constexpr int AlturaLinhaMemo = 160;
constexpr int EsquerdaEditor = 100;  // from the caption's left
constexpr int LarguraEditor = 300;
constexpr int AlturaMemo = 150;
constexpr int AlturaBarraStatus = 20;
constexpr int AlturaNavegador = 30;
// The rows' area begins under the status bar and the navigator.
constexpr int TopoLinhas = AlturaBarraStatus + AlturaNavegador;

// Text alone: the keys are bound in FormKeyDown, so a change there needs the same change here.
const QString AvisoTeclas = QStringLiteral("Novo = Insert / Gravar = F2 / Cancelar = F3 / Excluir = F4 / Sair = Esc");
const QString AvisoSair =
    QString::fromUtf8("Registro em Modo de Inserção ou Edição\rGrave ou Cancele Antes de Sair!");

} // namespace

// Walks the columns once, keeping the next row's top. NOME, a memo OBS and CIDADE get the tops 55,
// 85 and 245, with alturaBase 175 and alturaExtra 132, 307 in all. An empty list gives no rows and
// both heights 0.
LayoutCadastro CalcularLayoutCadastro(const std::vector<std::pair<QString, bool>>& colunas)
{
    LayoutCadastro layout;
    int topo = TopoPrimeiraLinha;
    bool memoColocado = false;
    for (const auto& [campo, memorando] : colunas) {
        if (layout.PrimeiroCampo.isEmpty())
            layout.PrimeiroCampo = campo;
        layout.linhas.push_back(LinhaCadastro{campo, memorando, topo});
        if (memorando) {
            // Assigned, not added up: a second memo leaves it at 132, because topo already carries
            // the height of the memos before it.
            layout.alturaExtra = 132;
            layout.alturaBase = topo + 60;
            topo += AlturaLinhaMemo;
            memoColocado = true;
        } else {
            // After a memo, the -70 and the 132 of alturaExtra together leave 62 below this row's
            // top, close to the 60 a table without memos gets.
            layout.alturaBase = memoColocado ? topo - 70 : topo + 60;
            topo += AlturaLinha;
        }
    }
    return layout;
}

// The data source is kept as a bare pointer and not deleted here. It must not be null and must
// outlive the screen, as Editando and FormClose dereference it.
TFormCad::TFormCad(QWidget* dono, dataset::DataSource* fonte) : QDialog(dono), fonte_(fonte)
{
    setObjectName(QStringLiteral("FormCad"));
    setWindowTitle(QStringLiteral("Cadastro"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    FundoBranco(*this);

    StatusBar1 = new QLabel(AvisoTeclas, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setAlignment(Qt::AlignCenter);
    StatusBar1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A label does not paint its own Window colour unless told to; without this the palette set
    // below would not show.
    StatusBar1->setAutoFillBackground(true);
    QPalette amarelo = StatusBar1->palette();
    amarelo.setColor(QPalette::Window, QPalette().color(QPalette::ToolTipBase));
    StatusBar1->setPalette(amarelo);
    StatusBar1->setGeometry(0, 0, LarguraJanela, AlturaBarraStatus);

    Nave = new dbctrls::DBNavigator(this);
    Nave->setObjectName(QStringLiteral("Nave"));
    Nave->setDataSource(fonte_);
    Nave->setGeometry(0, AlturaBarraStatus, LarguraJanela, AlturaNavegador);

    // A table of many columns is taller than the screen: its rows scroll.
    Rolagem = new QScrollArea(this);
    Rolagem->setObjectName(QStringLiteral("Rolagem"));
    Rolagem->setFrameShape(QFrame::NoFrame);
    Rolagem->setFocusPolicy(Qt::NoFocus);
    Rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Linhas = new QWidget;
    Linhas->setObjectName(QStringLiteral("Linhas"));
    Rolagem->setWidget(Linhas);
    // Encaixar sizes Linhas itself; a resizable widget would be resized by the scroll area
    // instead.
    Rolagem->setWidgetResizable(false);

    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    Foco = new QAction(QStringLiteral("Foco"), ActionList1);
    Foco->setObjectName(QStringLiteral("Foco"));
    connect(Foco, &QAction::triggered, this, [this] { sys::Guard([this] { FocoExecute(); }); });
    // finished comes after the dialog has been let go by reject, so FormClose does not run for a
    // refused close.
    connect(this, &QDialog::finished, this, [this] { sys::Guard([this] { FormClose(); }); });

    // The order counts: command keys are taken first, and what FormKeyDown leaves is then looked
    // at for upper-casing.
    teclas_ = std::make_unique<sys::KeyPreview>(this, [this](QObject* controle, const QKeyEvent& tecla) {
        return FormKeyDown(tecla) || FormKeyPress(controle, tecla);
    });
    FormCad = this;
}

TFormCad::~TFormCad()
{
    // Cleared only if it still points here, so that destroying an older screen does not wipe the
    // pointer to a newer one.
    if (FormCad == this)
        FormCad = nullptr;
}

// Makes the caption hidden; the caller shows it together with its editor once both are placed and
// the editor is bound.
QLabel* TFormCad::Legenda(int esquerda, int topo, const QString& nome)
{
    auto* legenda = new QLabel(nome + QLatin1Char(':'), Linhas);
    legenda->setObjectName(nome);
    legenda->hide();
    legenda->adjustSize();
    Posicionar(legenda, esquerda, topo);
    return legenda;
}

// Tops are the window's; the rows' area starts under the navigator.
void TFormCad::Posicionar(QWidget* controle, int esquerda, int topo)
{
    // Window top 55 becomes 5 inside Linhas, as TopoLinhas is 50.
    controle->move(esquerda, topo - TopoLinhas);
}

// The "db" prefix is what FocoExecute searches for with PrimeiroCampo, so the first row's `nome`
// has to be equal to that column name.
void TFormCad::CriarLabel(int esquerda, int topo, const QString& campo, dataset::DataSource* fonte,
                          const QString& nome)
{
    QLabel* legenda = Legenda(esquerda, topo, nome);
    auto* editor = new dbctrls::DBEdit(Linhas);
    editor->setObjectName(QStringLiteral("db") + nome);
    editor->hide();
    editor->setFixedSize(LarguraEditor, editor->sizeHint().height());
    Posicionar(editor, esquerda + EsquerdaEditor, topo);
    editor->setDataSource(fonte);
    editor->setDataField(campo);
    // The place in this list decides where Enter and the arrows go, so rows have to be created
    // from top to bottom.
    editores_.push_back(editor);
    legenda->show();
    editor->show();
}

// Same steps as CriarLabel, but with the prefix "M" and a fixed height of 150, which leaves 10
// free in a row of 160.
void TFormCad::CriarDBMemo(int esquerda, int topo, const QString& campo, dataset::DataSource* fonte,
                           const QString& nome)
{
    QLabel* legenda = Legenda(esquerda, topo, nome);
    auto* memo = new dbctrls::DBMemo(Linhas);
    memo->setObjectName(QStringLiteral("M") + nome);
    memo->hide();
    memo->setFixedSize(LarguraEditor, AlturaMemo);
    Posicionar(memo, esquerda + EsquerdaEditor, topo);
    memo->setDataSource(fonte);
    memo->setDataField(campo);
    editores_.push_back(memo);
    legenda->show();
    memo->show();
}

void TFormCad::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window; they must not refit and recentre it.
    if (!event->spontaneous())
        sys::Guard([this] { FormShow(); });
}

void TFormCad::FormShow()
{
    mostrada_ = true;
    Encaixar();
}

namespace {

// Widths of the window frame on its four sides. Without a native window they come from the
// difference of the two rectangles, which is zero while no frame is known.
QMargins Moldura(const QWidget& janela)
{
    if (const QWindow* nativa = janela.windowHandle())
        return nativa->frameMargins();
    const QRect fora = janela.frameGeometry();
    const QRect dentro = janela.geometry();
    return {dentro.left() - fora.left(), dentro.top() - fora.top(), fora.right() - dentro.right(),
            fora.bottom() - dentro.bottom()};
}

} // namespace

// The computed height is the window's outer height, frame included. The whole window
// stays on the screen's available area, centred over its owner as far as the area
// allows; rows that do not fit scroll.
void TFormCad::Encaixar()
{
    const QMargins moldura = Moldura(*this);
    // Remembered for changeEvent: without it every activation would refit the window and move it
    // back over its owner.
    molduraEncaixada_ = moldura;
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    const int alturaExterna = area.isValid() ? std::min(AlturaBase + AlturaExtra, area.height()) : AlturaBase + AlturaExtra;
    // setFixedSize counts the inside of the window, so the frame is taken off: 307 with a frame of
    // 30 above and 8 below leaves 269.
    setFixedSize(LarguraJanela, alturaExterna - moldura.top() - moldura.bottom());
    Rolagem->setGeometry(0, TopoLinhas, LarguraJanela, height() - TopoLinhas);
    int alturaLinhas = 0;
    // QRect::bottom() is the last pixel inside, hence the + 1 to get a height.
    for (QWidget* editor : editores_)
        alturaLinhas = std::max(alturaLinhas, editor->geometry().bottom() + 1);
    Linhas->resize(LarguraJanela, std::max(alturaLinhas, Rolagem->height()));  // scrolls only what does not fit
    if (!area.isValid())
        return;
    QRect quadro(QPoint(), QSize(width() + moldura.left() + moldura.right(), alturaExterna));
    const QWidget* dono = parentWidget() ? parentWidget()->window() : nullptr;
    quadro.moveCenter(dono ? dono->frameGeometry().center() : area.center());
    // The inner max keeps the upper bound from falling below the lower one when the frame is wider
    // than the area, which std::clamp does not allow. The vertical line needs none, as
    // alturaExterna is already limited to the area's height.
    quadro.moveLeft(std::clamp(quadro.left(), area.left(), std::max(area.left(), area.right() + 1 - quadro.width())));
    quadro.moveTop(std::clamp(quadro.top(), area.top(), area.bottom() + 1 - quadro.height()));
    move(quadro.topLeft());  // a window's position is its frame's
}

// A window manager puts its frame around the window once it is on the screen, and
// tells nothing but the frame: by the first activation it is known.
void TFormCad::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && mostrada_ && Moldura(*this) != molduraEncaixada_)
        Encaixar();
}

bool TFormCad::Editando() const
{
    return fonte_->DataSet() && fonte_->DataSet()->Editing();
}

bool TFormCad::MemoComFoco() const
{
    // With no focused widget the cast yields null, and the answer is false.
    return qobject_cast<const dbctrls::DBMemo*>(QApplication::focusWidget()) != nullptr;
}

bool TFormCad::FormKeyDown(const QKeyEvent& tecla)
{
    switch (tecla.key()) {
    case Qt::Key_Escape:
        // On a visible dialog close() ends in reject, so Esc is subject to FormCloseQuery too. The
        // key is used up even when closing is refused.
        close();
        return true;
    case Qt::Key_Insert:
        Nave->BtnClick(dbctrls::nbInsert);
        Foco->trigger();
        return true;
    case Qt::Key_F2:
        // Outside editing F2 is swallowed without posting.
        if (Editando())
            Nave->BtnClick(dbctrls::nbPost);
        return true;
    case Qt::Key_F3:
        Nave->BtnClick(dbctrls::nbCancel);
        return true;
    case Qt::Key_F4:
        Nave->BtnClick(dbctrls::nbDelete);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        if (MemoComFoco())
            return false;  // the memo takes it: a new line, the next line
        FocarEditor(+1);
        return true;
    case Qt::Key_Up:
        if (MemoComFoco())
            return false;
        FocarEditor(-1);
        return true;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        // While a record is edited these keys do not change record. In a memo the key is passed on
        // in either case, so the memo can scroll.
        if (!Editando())
            tecla.key() == Qt::Key_PageDown ? Nave->BtnClick(dbctrls::nbNext) : Nave->BtnClick(dbctrls::nbPrior);
        return !MemoComFoco();
    default:
        return false;
    }
}

// Typed letters reach the editors in upper case, accented ones included.
bool TFormCad::FormKeyPress(QObject* objeto, const QKeyEvent& tecla)
{
    const QString maiusculas = sys::formats().locale().toUpper(tecla.text());
    // Text without a change of case goes on untouched. This also ends the matter if the replaced
    // event comes through here again, since its text is already upper case.
    if (tecla.text().isEmpty() || maiusculas == tecla.text())
        return false;
    QKeyEvent emMaiusculas(QEvent::KeyPress, tecla.key(), tecla.modifiers(), maiusculas, tecla.isAutoRepeat(),
                           ushort(tecla.count()));
    QApplication::sendEvent(objeto, &emMaiusculas);
    return true;
}

// Enter and the arrows go from editor to editor in the order the rows were made,
// from the last back to the first.
void TFormCad::FocarEditor(int deslocamento)
{
    // An empty list would make the remainder below a division by zero.
    if (editores_.empty())
        return;
    const auto atual = std::find(editores_.begin(), editores_.end(), QApplication::focusWidget());
    const int n = int(editores_.size());
    // Focus outside the editors counts as the first one. Adding n keeps the remainder from going
    // negative: with three editors, -1 from position 0 gives 2, and +1 from position 2 gives 0.
    const int posicao = atual == editores_.end() ? 0 : int(atual - editores_.begin());
    Focar(editores_[std::size_t((posicao + deslocamento + n) % n)]);
}

void TFormCad::Focar(QWidget* editor)
{
    editor->setFocus(Qt::TabFocusReason);
    Rolagem->ensureWidgetVisible(editor);
}

void TFormCad::FocoExecute()
{
    // The first column may be a plain editor or a memo, so both prefixes are tried. A disabled or
    // hidden editor leaves the focus where it is.
    QWidget* editor = Linhas->findChild<QWidget*>(QStringLiteral("db") + PrimeiroCampo);
    if (!editor)
        editor = Linhas->findChild<QWidget*>(QStringLiteral("M") + PrimeiroCampo);
    if (editor && editor->isEnabled() && editor->isVisible())
        Focar(editor);
}

bool TFormCad::FormCloseQuery()
{
    if (!Editando())
        return true;
    sys::ShowMessage(AvisoSair);
    return false;
}

// QDialog sends Esc and the title bar's close button here. podeFechar starts false, so a query
// that fails before answering keeps the window open.
void TFormCad::reject()
{
    bool podeFechar = false;
    sys::Guard([&] { podeFechar = FormCloseQuery(); });
    if (podeFechar)
        QDialog::reject();
}

void TFormCad::FormClose()
{
    // A change the server refused stays for the user to mend or undo: closing keeps it.
    if (fonte_->DataSet() && fonte_->DataSet()->HasPendingChanges())
        return;
    try {
        // A sys::Exception is swallowed below; other exception types go on to the Guard around the
        // finished handler.
        Nave->BtnClick(dbctrls::nbRefresh);
    } catch (const sys::Exception&) {
        // The screen closes all the same (the server out of reach, say): the browser
        // keeps the records it shows.
    }
}
