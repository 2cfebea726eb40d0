#include "testsupport/Widgets.h"

#include <QTimer>

namespace testsupport {

void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void typeIntoFocus(const QString& text)
{
    typeText(QApplication::focusWidget(), text);
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "no control has the focus");
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
}

void whenModal(std::function<void(QWidget* modal)> action)
{
    // Poll until the dialog is up: the action must run inside its own event loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        // Keys go to the focused control: wait until it is the dialog's, or a key
        // meant for the dialog would reach the window behind it.
        const bool focused =
            QTest::qWaitForWindowActive(modal)
            && QTest::qWaitFor([modal] { return modal->isAncestorOf(QApplication::focusWidget()); }, 2000);
        if (!focused)
            qWarning("the dialog %s did not take the focus", qPrintable(modal->objectName()));
        action(modal);
    });
    timer->start();
}

} // namespace testsupport
