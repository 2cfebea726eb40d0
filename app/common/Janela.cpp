#include "common/Janela.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QWidget>

void FundoBranco(QWidget& janela)
{
    QPalette cores = janela.palette();
    cores.setColor(QPalette::Window, Qt::white);
    janela.setPalette(cores);
    janela.setAutoFillBackground(true);
}

void Centralizar(QWidget& janela)
{
    if (const QScreen* tela = janela.screen())
        janela.move(tela->availableGeometry().center() - janela.rect().center());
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

} // namespace

void BotaoDeTeclado(QAbstractButton& botao)
{
    botao.setFocusPolicy(Qt::TabFocus);
    botao.installEventFilter(new EnterClica(&botao));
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
