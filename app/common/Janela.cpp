#include "common/Janela.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QValidator>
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
