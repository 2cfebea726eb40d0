#include "sys/KeyPreview.h"

#include "sys/Guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace sys {

KeyPreview::KeyPreview(QWidget* window, KeyHandler onKey, LeaveHandler onLeave)
    : window_(window), onKey_(std::move(onKey)), onLeave_(std::move(onLeave))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

bool KeyPreview::ownControl(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && window_->isAncestorOf(widget);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The same key reaches the filter once per receiver on its way: act on the focused one.
    if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget() && ownControl(watched)) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        bool taken = false;
        if (!Guard([&] { taken = onKey_(watched, key); }))
            taken = true;
        return taken;
    }
    if (event->type() == QEvent::FocusOut && onLeave_ && ownControl(watched)) {
        // Opening a drop-down list or another window does not leave the control.
        const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            Guard([&] { onLeave_(watched); });
    }
    return false;
}

} // namespace sys
