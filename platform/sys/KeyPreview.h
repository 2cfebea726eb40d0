#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace sys {

// Lets a window see the keys typed into its controls before they do, and hear
// when one of its controls is left. Qt delivers a key to the focused control
// only, so this filters the application's events and keeps those aimed at the
// window's own focused control. Both handlers run through the handler guard; a
// key whose command failed counts as taken. The window holds it as a member, so
// that it stops listening before the window's controls are destroyed.
class KeyPreview : public QObject {
    Q_OBJECT

public:
    using KeyHandler = std::function<bool(QObject* control, const QKeyEvent& key)>;  // true: key taken
    using LeaveHandler = std::function<void(QObject* control)>;

    KeyPreview(QWidget* window, KeyHandler onKey, LeaveHandler onLeave = {});
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ownControl(QObject* watched) const;

    QWidget* window_;
    KeyHandler onKey_;
    LeaveHandler onLeave_;
};

} // namespace sys
