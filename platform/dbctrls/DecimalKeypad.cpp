/*
 * Replaces the keypad's decimal key with a key press that carries the regional separator.
 * decimalSeparatorFor builds the replacement or returns null, and the event filter applies it to a
 * plain line edit, sending the new event and swallowing the original.
 */
#include "dbctrls/DecimalKeypad.h"

#include "sys/Formats.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace dbctrls {

namespace {

class DecimalKeypadFilter : public QObject {
public:
    DecimalKeypadFilter(QLineEdit& edit, std::function<bool()> holdsNumber)
        : QObject(&edit), edit_(edit), holdsNumber_(std::move(holdsNumber))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The cheap tests come first, so holdsNumber is asked just for key presses on this edit.
        // It must hold a callable, as calling an empty std::function throws.
        if (watched != &edit_ || event->type() != QEvent::KeyPress || !holdsNumber_())
            return false;
        const std::unique_ptr<QKeyEvent> typed = decimalSeparatorFor(*static_cast<QKeyEvent*>(event));
        if (!typed)
            return false;
        QCoreApplication::sendEvent(&edit_, typed.get());  // no keypad mark: not filtered again
        return true;
    }

private:
    QLineEdit& edit_;
    std::function<bool()> holdsNumber_;
};

} // namespace

std::unique_ptr<QKeyEvent> decimalSeparatorFor(const QKeyEvent& event)
{
    const bool decimalKey = event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma;
    if (event.type() != QEvent::KeyPress || !decimalKey || !event.modifiers().testFlag(Qt::KeypadModifier))
        return nullptr;
    // With "," as separator, a keypad "." becomes Key_Comma with the text ",". Another separator
    // is sent as Key_Period but still types its own character, because the text is what a line
    // edit inserts.
    const QChar separator = sys::formats().decimalSeparator();
    const Qt::Key key = separator == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key_Period;
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, key, event.modifiers() & ~Qt::KeypadModifier,
                                       QString(separator), event.isAutoRepeat(), ushort(event.count()));
}

void typeDecimalSeparatorOnKeypad(QLineEdit& edit, std::function<bool()> holdsNumber)
{
    // The filter is a child of the edit and is deleted with it, so its reference to the edit stays
    // valid while it can be called.
    edit.installEventFilter(new DecimalKeypadFilter(edit, std::move(holdsNumber)));
}

} // namespace dbctrls
