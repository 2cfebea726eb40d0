#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>

namespace testsupport {

// The control of `window` named `name`; fails the test when there is none.
template <typename T = QWidget>
T* control(QObject* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("no control named %s of the expected kind", qPrintable(name));
    return found;
}

// Types text that may hold non-ASCII letters, one key event per character.
void typeText(QWidget* widget, const QString& text);

// Runs `action` inside the next modal loop (a dialog about to be exec()-ed), once the
// dialog is active and holds the focus.
void whenModal(std::function<void(QWidget* modal)> action);

} // namespace testsupport
