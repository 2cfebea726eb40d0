#include "sys/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace sys {

namespace {

// Not owned: the responder created last, or null when the user is to answer.
ScriptedResponder* activeResponder = nullptr;

// The program writes line breaks as a single carriage return.
QString displayed(const QString& text)
{
    QString shown = text;
    // The pair goes first. Replacing single carriage returns before it would turn "\r\n" into two
    // line breaks.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QMessageBox::Icon qtIcon(DialogIcon icon)
{
    // Without a default label the compiler can warn when DialogIcon gains a value that has no case
    // here.
    switch (icon) {
    case DialogIcon::Information: return QMessageBox::Information;
    case DialogIcon::Warning: return QMessageBox::Warning;
    case DialogIcon::Error: return QMessageBox::Critical;
    case DialogIcon::Question: return QMessageBox::Question;
    case DialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonText {
    DialogButton button;
    QMessageBox::ButtonRole role;
    const char* text;
};

// Buttons are added in this order, and the escape answer in showMessageBox depends on it; where
// they appear is up to the roles and the platform's style. The texts are UTF-8, hence fromUtf8.
constexpr ButtonText buttonTexts[] = {
    {ButtonYes, QMessageBox::YesRole, "&Sim"},
    {ButtonNo, QMessageBox::NoRole, "&Não"},
    {ButtonOk, QMessageBox::AcceptRole, "OK"},
    {ButtonCancel, QMessageBox::RejectRole, "Cancelar"},
};

// A question's lines (the question, then what it is about) each stay on one line: the
// box grows to the widest (up to most of the screen), where Qt would wrap every line
// wider than half the screen, and cut off the lines below a short first one.
void keepLinesWhole(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    label->ensurePolished();
    int widest = 0;
    for (const QString& line : box.text().split(QLatin1Char('\n')))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    const int room = box.screen() ? box.screen()->availableGeometry().width() * 3 / 4 : 768;
    label->setMinimumWidth(std::min(widest + 1, room));
}

DialogButton showMessageBox(const DialogRecord& record)
{
    QMessageBox box(qtIcon(record.icon), record.caption, displayed(record.text), QMessageBox::NoButton,
                    dialogParent());
    if (record.icon == DialogIcon::Question)
        keepLinesWhole(box);
    DialogButton escapeAnswer = ButtonNone;
    std::vector<std::pair<QAbstractButton*, DialogButton>> made;
    for (const ButtonText& b : buttonTexts) {
        if (!(record.buttons & b.button))
            continue;
        QPushButton* pushed = box.addButton(QString::fromUtf8(b.text), b.role);
        made.emplace_back(pushed, b.button);
        if (b.button == record.defaultButton)
            box.setDefaultButton(pushed);
        if (b.button == ButtonCancel || b.button == ButtonNo || escapeAnswer == ButtonNone)
            escapeAnswer = b.button;
    }
    ExecModal(box);
    for (const auto& [widget, button] : made)
        if (box.clickedButton() == widget)
            return button;
    return escapeAnswer;
}

} // namespace

// Null when no window of the program is active; a box then opens without a parent.
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

int ExecModal(QDialog& dialog)
{
    // A window that had no keyboard yet (a question at start) gets it from its modal child.
    QPointer<QWidget> before = QApplication::activeWindow();
    if (!before && dialog.parentWidget())
        before = dialog.parentWidget()->window();
    const int result = dialog.exec();
    // exec runs an event loop in which that window may be hidden or destroyed. The QPointer is
    // null after a destruction, so the test holds in both cases.
    if (before && before->isVisible())
        before->activateWindow();
    return result;
}

DialogButton MessageDlg(const QString& caption, const QString& text, DialogIcon icon, DialogButtons buttons,
                        DialogButton defaultButton)
{
    // The record keeps the text with its carriage returns, so a test compares the program's own
    // string; displayed() is applied only on the way to the widget.
    const DialogRecord record{DialogKind::Message, icon, caption, text, buttons, defaultButton};
    if (activeResponder)
        return activeResponder->respond(record);
    return showMessageBox(record);
}

void ShowMessage(const QString& text)
{
    MessageDlg(QApplication::applicationDisplayName(), text, DialogIcon::None, ButtonOk, ButtonOk);
}

void ErrorBox(const QString& text)
{
    MessageDlg(QApplication::applicationDisplayName(), text, DialogIcon::Error, ButtonOk, ButtonOk);
}

bool Confirm(const QString& caption, const QString& text, DialogButton defaultButton)
{
    // Closing the box also gives false, since No is the escape answer of this pair.
    return MessageDlg(caption, text, DialogIcon::Question, ButtonYes | ButtonNo, defaultButton) == ButtonYes;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    const DialogRecord record{DialogKind::Input, DialogIcon::None, caption, prompt, ButtonOk | ButtonCancel,
                              ButtonOk};
    if (activeResponder)
        return activeResponder->respondInput(record, value);
    // Built by hand: the static getText labels its buttons in English.
    QInputDialog box(dialogParent());
    box.setWindowTitle(caption);
    box.setLabelText(displayed(prompt));
    box.setTextValue(value);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Cancelar"));
    const bool accepted = box.exec() == QDialog::Accepted;
    // A cancelled box leaves the caller's value as it was.
    if (accepted)
        value = box.textValue();
    return accepted;
}

void Beep()
{
    if (activeResponder) {
        activeResponder->respond(DialogRecord{DialogKind::Beep, DialogIcon::None, {}, {}, ButtonNone, ButtonNone});
        return;
    }
    QApplication::beep();
}

ScriptedResponder::ScriptedResponder() : previous_(activeResponder)
{
    activeResponder = this;
}

ScriptedResponder::~ScriptedResponder()
{
    activeResponder = previous_;
}

void ScriptedResponder::answer(DialogButton button)
{
    answers_.push_back(button);
}

void ScriptedResponder::answerInput(const QString& value)
{
    inputs_.push_back({true, value});
}

void ScriptedResponder::cancelInput()
{
    inputs_.push_back({false, {}});
}

QStringList ScriptedResponder::texts() const
{
    QStringList shown;
    for (const DialogRecord& r : records_)
        if (r.kind == DialogKind::Message)
            shown << r.text;
    return shown;
}

int ScriptedResponder::beeps() const
{
    return int(std::count_if(records_.begin(), records_.end(),
                             [](const DialogRecord& r) { return r.kind == DialogKind::Beep; }));
}

DialogButton ScriptedResponder::respond(const DialogRecord& record)
{
    records_.push_back(record);
    // Returns before the queue is touched, so a beep between two boxes does not use up the answer
    // meant for the second.
    if (record.kind == DialogKind::Beep)
        return ButtonNone;
    if (!answers_.empty()) {
        // The answer is not compared with record.buttons, so a test has to queue one the box
        // offers.
        const DialogButton next = answers_.front();
        answers_.pop_front();
        return next;
    }
    return record.defaultButton != ButtonNone ? record.defaultButton : ButtonOk;
}

bool ScriptedResponder::respondInput(const DialogRecord& record, QString& value)
{
    records_.push_back(record);
    if (inputs_.empty())
        return false;
    // A copy, because pop_front destroys the element.
    const InputAnswer next = inputs_.front();
    inputs_.pop_front();
    if (next.accepted)
        value = next.value;
    return next.accepted;
}

} // namespace sys
