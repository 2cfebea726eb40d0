#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>
#include <stdexcept>

namespace testsupport {

// The control of `window` named `name`; fails the test when there is none.
template <typename T = QWidget>
T* control(QObject* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found) {
        // Fails the test function, not the whole executable.
        const QByteArray message = "no control named " + name.toUtf8() + " of the expected kind";
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        throw std::runtime_error(message.toStdString());
    }
    return found;
}

// Types text that may hold non-ASCII letters, one key event per character.
void typeText(QWidget* widget, const QString& text);
// Types text into the control that has the focus.
void typeIntoFocus(const QString& text);
// A key pressed where the focus is, as the user presses it; the focus moves it queues
// happen before the call returns. Fails the test when no control has the focus.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Runs `action` inside the next modal loop (a dialog about to be exec()-ed), once the
// dialog is active and holds the focus.
void whenModal(std::function<void(QWidget* modal)> action);

} // namespace testsupport
