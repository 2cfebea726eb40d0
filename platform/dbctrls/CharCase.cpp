/*
 * Passes a key press to the editor, replacing it with an upper-case copy only when its text would
 * change.
 */
#include "dbctrls/CharCase.h"

#include "sys/Formats.h"

namespace dbctrls {

void deliverKeyPress(QKeyEvent* event, CharCase charCase, const std::function<void(QKeyEvent*)>& deliver)
{
    const QString upper = charCase == CharCase::Upper ? sys::formats().locale().toUpper(event->text()) : event->text();
    if (upper == event->text()) {
        deliver(event);
        return;
    }
    QKeyEvent cased(event->type(), event->key(), event->modifiers(), upper, event->isAutoRepeat(),
                    ushort(event->count()));
    deliver(&cased);
    // Acceptance was recorded on the copy; the caller looks at the original event.
    event->setAccepted(cased.isAccepted());
}

} // namespace dbctrls
