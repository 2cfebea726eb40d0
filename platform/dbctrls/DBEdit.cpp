#include "dbctrls/DBEdit.h"

#include "dataset/Field.h"
#include "dbctrls/DecimalKeypad.h"
#include "sys/Exception.h"

#include <QScopedValueRollback>
#include <utility>

namespace dbctrls {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent)
{
    link_.showValue = [this] { showFieldValue(); };
    link_.writeValue = [this] { writeValue(); };
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!showing_)
            link_.userEdited();
    });
    updateReadOnly();
}

void DBEdit::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    updateReadOnly();
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    if (link_.undoOnEscape(event))
        return;
    if (const std::unique_ptr<QKeyEvent> typed = holdsNumber() ? decimalSeparatorFor(*event) : nullptr) {
        QLineEdit::keyPressEvent(typed.get());
        event->setAccepted(typed->isAccepted());
        return;
    }
    deliverKeyPress(event, charCase_, [this](QKeyEvent* e) { QLineEdit::keyPressEvent(e); });
}

bool DBEdit::holdsNumber() const
{
    const dataset::Field* field = link_.field();
    return field && field->IsNumeric();
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    if (!link_.isModified())
        showFieldValue();  // the edit text in place of the display text
    QLineEdit::focusInEvent(event);  // then selects or places the cursor as usual
    // A masked edit selects its value however it got the focus, so typing replaces it:
    // a cursor left after the mask's blanks would lose what is typed. Focus given by
    // the program selects an unmasked value too.
    if (!mask_.isEmpty() || event->reason() == Qt::OtherFocusReason)
        selectAll();
    // A click places the cursor once the focus is in: select again when it is released.
    selectOnRelease_ = !mask_.isEmpty() && event->reason() == Qt::MouseFocusReason;
}

void DBEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (std::exchange(selectOnRelease_, false) && !hasSelectedText())
        selectAll();
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (link_.editorLeft(this, *event))
        showFieldValue();  // the display text again
}

void DBEdit::showFieldValue()
{
    const QScopedValueRollback marking(showing_, true);
    const dataset::Field* field = link_.field();
    applyMask(field ? field->EditMask() : QString());
    if (!field)
        setText(QString());
    else if (hasFocus() || !mask_.isEmpty())  // under a mask the edit text is what fits it
        setText(field->EditText());
    else
        setText(field->DisplayText());
    if (hasFocus() && !mask_.isEmpty())
        selectAll();  // another record's value under the focus: typing replaces it too
    updateReadOnly();
}

void DBEdit::applyMask(const QString& programMask)
{
    if (programMask == programMask_)
        return;
    programMask_ = programMask;
    mask_ = EditMask(programMask);
    setInputMask(mask_.qtInputMask());
}

void DBEdit::updateReadOnly()
{
    QLineEdit::setReadOnly(readOnly_ || !link_.canModify());
}

void DBEdit::writeValue()
{
    dataset::Field* field = link_.field();
    if (mask_.isEmpty()) {
        field->SetAsString(text());
        return;
    }
    if (mask_.isPartial(displayText()))
        throw sys::Exception(incompleteMessage());
    if (mask_.isBlank(displayText()))
        field->Clear();
    else
        field->SetAsString(mask_.storedText(displayText()));
}

QString DBEdit::incompleteMessage() const
{
    return QStringLiteral("Valor incompleto para o campo %1").arg(link_.fieldName());
}

} // namespace dbctrls
