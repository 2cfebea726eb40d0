#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class QDialog;
class QWidget;

// Every box of the program goes through these functions, so that tests can
// answer them with a ScriptedResponder and read what was shown.
namespace sys {

enum class DialogIcon { None, Information, Warning, Error, Question };

enum DialogButton : unsigned {
    ButtonNone = 0,
    ButtonOk = 1u << 0,
    ButtonCancel = 1u << 1,
    ButtonYes = 1u << 2,
    ButtonNo = 1u << 3,
};
using DialogButtons = unsigned;  // an OR of DialogButton

enum class DialogKind { Message, Input, Beep };

// What one box showed (kept by the responder).
struct DialogRecord {
    DialogKind kind = DialogKind::Message;
    DialogIcon icon = DialogIcon::None;
    QString caption;
    QString text;  // the message, or the input box's prompt
    DialogButtons buttons = ButtonNone;
    DialogButton defaultButton = ButtonNone;
};

// A general message box. `text` uses "\r" for line breaks, as every message of the program.
DialogButton MessageDlg(const QString& caption, const QString& text, DialogIcon icon,
                        DialogButtons buttons, DialogButton defaultButton);
// Information box with the application title as caption and an Ok button.
void ShowMessage(const QString& text);
// The application's default error box.
void ErrorBox(const QString& text);
// Yes/No question; true on Yes.
bool Confirm(const QString& caption, const QString& text, DialogButton defaultButton = ButtonYes);
// Input box; true when accepted, with `value` holding the text.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
// The warning beep.
void Beep();

// The parent new boxes are shown over (the active window by default).
QWidget* dialogParent();

// Runs a modal window, then gives the keyboard back to the window that had it, or to
// its owner when none had it (a window manager does that; without one nothing would).
int ExecModal(QDialog& dialog);

// Answers the boxes instead of the user while it exists; records each one.
// Queued answers are used in order; when the queue is empty a message box takes
// its default button (Ok when it has none) and an input box is cancelled.
class ScriptedResponder {
public:
    ScriptedResponder();
    ~ScriptedResponder();
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    void answer(DialogButton button);
    void answerInput(const QString& value);  // accepted with this text
    void cancelInput();

    const std::vector<DialogRecord>& records() const { return records_; }
    QStringList texts() const;  // the text of each message box, in order
    int beeps() const;
    void clear() { records_.clear(); }

    // Used by the dialog functions.
    DialogButton respond(const DialogRecord& record);
    bool respondInput(const DialogRecord& record, QString& value);

private:
    struct InputAnswer {
        bool accepted;
        QString value;
    };
    std::vector<DialogRecord> records_;
    std::deque<DialogButton> answers_;
    std::deque<InputAnswer> inputs_;
    ScriptedResponder* previous_;
};

} // namespace sys
