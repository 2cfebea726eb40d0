#include "common/Janela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QValidator>
#include <QWidget>

#include <algorithm>
#include <vector>

void FundoBranco(QWidget& janela)
{
    QPalette cores = janela.palette();
    cores.setColor(QPalette::Window, Qt::white);
    janela.setPalette(cores);
    janela.setAutoFillBackground(true);
}

namespace {

// The frame a window manager gives this window: the one it gave a window already on
// screen, or, before any, a usual title bar and border.
QMargins Moldura(const QWidget& janela)
{
    QList<const QWidget*> vistas{janela.parentWidget() ? janela.parentWidget()->window() : nullptr};
    for (const QWidget* outra : QApplication::topLevelWidgets())
        vistas << outra;
    for (const QWidget* vista : vistas) {
        if (!vista || vista == &janela || !vista->isVisible())
            continue;
        const QRect fora = vista->frameGeometry();
        const QRect dentro = vista->geometry();
        if (fora != dentro)
            return {dentro.left() - fora.left(), dentro.top() - fora.top(), fora.right() - dentro.right(),
                    fora.bottom() - dentro.bottom()};
    }
    return {4, 30, 4, 4};
}

// Moves the items of `antigo` into a new layout of the same kind, keeping their places,
// stretches and the layout's spacing.
QLayout* MudarItens(QLayout& antigo)
{
    QLayout* novo = nullptr;
    if (auto* caixa = qobject_cast<QBoxLayout*>(&antigo)) {
        auto* nova = new QBoxLayout(caixa->direction());
        std::vector<int> fatores;
        for (int i = 0; i < caixa->count(); ++i)
            fatores.push_back(caixa->stretch(i));
        for (int fator : fatores) {
            QLayoutItem* item = caixa->takeAt(0);
            if (QLayout* sub = item->layout())
                sub->setParent(nullptr);
            nova->addItem(item);
            nova->setStretch(nova->count() - 1, fator);
        }
        novo = nova;
    } else if (auto* grade = qobject_cast<QGridLayout*>(&antigo)) {
        auto* nova = new QGridLayout;
        for (int r = 0; r < grade->rowCount(); ++r)
            nova->setRowStretch(r, grade->rowStretch(r));
        for (int c = 0; c < grade->columnCount(); ++c)
            nova->setColumnStretch(c, grade->columnStretch(c));
        nova->setHorizontalSpacing(grade->horizontalSpacing());
        nova->setVerticalSpacing(grade->verticalSpacing());
        while (grade->count() > 0) {
            int linha = 0, coluna = 0, linhas = 0, colunas = 0;
            grade->getItemPosition(0, &linha, &coluna, &linhas, &colunas);
            QLayoutItem* item = grade->takeAt(0);
            if (QLayout* sub = item->layout())
                sub->setParent(nullptr);
            nova->addItem(item, linha, coluna, linhas, colunas, item->alignment());
        }
        novo = nova;
    } else {
        return nullptr;
    }
    novo->setSpacing(antigo.spacing());
    novo->setContentsMargins(antigo.contentsMargins());
    for (int i = 0; i < novo->count(); ++i)
        if (QLayout* sub = novo->itemAt(i)->layout())
            sub->setParent(novo);
    return novo;
}

// The window's layout and its controls go into a scroll area that fills the window;
// the content keeps its layout's minimum size and scrolls within the window.
bool Rolar(QWidget& janela)
{
    QLayout* antigo = janela.layout();
    QLayout* itens = antigo ? MudarItens(*antigo) : nullptr;
    if (!itens)
        return false;
    delete antigo;
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("ConteudoRolavel"));
    conteudo->setLayout(itens);
    auto* rolagem = new QScrollArea(&janela);
    rolagem->setObjectName(QStringLiteral("RolagemDaJanela"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    rolagem->setWidget(conteudo);
    auto* layout = new QVBoxLayout(&janela);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rolagem);
    return true;
}

// The frame a window manager really gives a window is known only once it has framed it.
// A window sized to its screen on an estimate then loses what its frame still overflows,
// once, and comes within the screen.
class AcertoDaMoldura : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        auto& janela = *static_cast<QWidget*>(objeto);
        if ((evento->type() != QEvent::Move && evento->type() != QEvent::Resize)
            || janela.frameGeometry() == janela.geometry() || !janela.screen())
            return false;  // not framed yet
        janela.removeEventFilter(this);
        deleteLater();
        QMetaObject::invokeMethod(
            &janela, [&janela] { Acertar(janela); }, Qt::QueuedConnection);
        return false;
    }

private:
    static void Acertar(QWidget& janela)
    {
        const QRect area = janela.screen()->availableGeometry();
        const QRect fora = janela.frameGeometry();
        const QSize excesso(std::max(0, fora.width() - area.width()), std::max(0, fora.height() - area.height()));
        if (excesso.width() > 0 || excesso.height() > 0) {
            const QSize tamanho = janela.size() - excesso;
            const bool fixa = janela.minimumSize() == janela.maximumSize();
            janela.setMinimumSize(janela.minimumSize().boundedTo(tamanho));
            if (fixa)
                janela.setMaximumSize(tamanho);
            janela.resize(tamanho);
        }
        const QSize comMoldura = fora.size() - excesso;
        janela.move(std::clamp(fora.x(), area.left(), area.left() + area.width() - comMoldura.width()),
                    std::clamp(fora.y(), area.top(), area.top() + area.height() - comMoldura.height()));
    }
};

}  // namespace

void CaberNaTela(QWidget& janela)
{
    const QScreen* tela = janela.screen();
    if (!tela || janela.findChild<QScrollArea*>(QStringLiteral("RolagemDaJanela"), Qt::FindDirectChildrenOnly))
        return;
    const QSize area = tela->availableGeometry().size().shrunkBy(Moldura(janela));
    QLayout* layout = janela.layout();
    const QSize minimo = layout ? layout->totalMinimumSize() : janela.minimumSizeHint();
    // A window of a fixed size keeps it where it fits; any other takes what its layout asks.
    const bool fixa = janela.minimumSize() == janela.maximumSize();
    const QSize pedido
        = fixa ? janela.size() : (layout ? layout->totalSizeHint() : janela.sizeHint()).expandedTo(minimo);
    const QSize naTela = pedido.boundedTo(area);
    if (minimo.width() <= naTela.width() && minimo.height() <= naTela.height()) {
        if (naTela != pedido) {  // a size fixed larger than the screen, over a layout that fits it
            if (layout)
                layout->setSizeConstraint(QLayout::SetDefaultConstraint);  // or it fixes the size again
            janela.setFixedSize(naTela);
            janela.installEventFilter(new AcertoDaMoldura(&janela));
        }
        return;
    }
    if (!Rolar(janela))
        return;
    QSize tamanho = naTela;
    if (!fixa) {
        // Room for the scroll bar of the direction that scrolls.
        const int barra = janela.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (minimo.height() > area.height())
            tamanho.rwidth() += barra;
        if (minimo.width() > area.width())
            tamanho.rheight() += barra;
        tamanho = tamanho.boundedTo(area);
    }
    janela.setMinimumSize(0, 0);
    janela.setMaximumSize(fixa ? tamanho : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    janela.resize(tamanho);
    janela.installEventFilter(new AcertoDaMoldura(&janela));
}

void Centralizar(QWidget& janela)
{
    CaberNaTela(janela);
    const QScreen* tela = janela.screen();
    if (!tela)
        return;
    // A window's position is its frame's.
    const QSize comMoldura = janela.size().grownBy(Moldura(janela));
    const QRect area = tela->availableGeometry();
    janela.move(area.x() + std::max(0, (area.width() - comMoldura.width()) / 2),
                area.y() + std::max(0, (area.height() - comMoldura.height()) / 2));
}

namespace {

// Enter on a focused button runs it, as Space does (a dialog's Enter is otherwise
// only its default push button's).
class EnterClica : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress || !Enter(*static_cast<QKeyEvent*>(evento)))
            return false;
        static_cast<QAbstractButton*>(objeto)->click();
        return true;
    }
};

}  // namespace

void BotaoDeTeclado(QAbstractButton& botao)
{
    botao.setFocusPolicy(Qt::TabFocus);
    botao.installEventFilter(new EnterClica(&botao));
}

QToolButton* NovoBotao(QWidget* pai, const QString& nome, const QString& texto, std::function<void()> comando,
                       FocoBotao foco, const QIcon& icone)
{
    auto* botao = new QToolButton(pai);
    botao->setObjectName(nome);
    botao->setText(texto);
    botao->setIcon(icone);
    botao->setToolButtonStyle(icone.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    botao->setAutoRaise(true);
    botao->setCursor(Qt::PointingHandCursor);
    if (foco == FocoBotao::Nenhum)
        botao->setFocusPolicy(Qt::NoFocus);
    else if (foco == FocoBotao::Teclado)
        BotaoDeTeclado(*botao);
    AoSinal(botao, &QToolButton::clicked, std::move(comando));
    return botao;
}

bool Enter(const QKeyEvent& tecla)
{
    return tecla.key() == Qt::Key_Return || tecla.key() == Qt::Key_Enter;
}

namespace {

// Qt's own Tab step (focus proxies, disabled and hidden controls) is protected in
// QWidget; a derived name reaches it for any widget.
struct PassoDeTab : QWidget {
    static bool Dar(QWidget& janela, bool adiante) { return (janela.*(&PassoDeTab::focusNextPrevChild))(adiante); }
};

} // namespace

void MoverFoco(QWidget& janela, bool adiante)
{
    // Queued: the key that asked for it is handled first, wherever the focus is then.
    QMetaObject::invokeMethod(&janela, [&janela, adiante] { PassoDeTab::Dar(janela, adiante); }, Qt::QueuedConnection);
}

bool TeclaDeDialogo(QWidget& janela, const QKeyEvent& tecla)
{
    if (Enter(tecla) || tecla.key() == Qt::Key_Down) {
        MoverFoco(janela, true);
        return true;
    }
    if (tecla.key() == Qt::Key_Up) {
        MoverFoco(janela, false);
        return true;
    }
    return false;
}

namespace {

// Upper-cases each typed letter in place, so the text keeps its length and the cursor its place.
class Maiusculas : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& texto, int&) const override
    {
        for (QChar& c : texto)
            c = c.toUpper();
        return Acceptable;
    }
};

}  // namespace

void LetrasMaiusculas(QLineEdit& campo)
{
    campo.setValidator(new Maiusculas(&campo));
}
