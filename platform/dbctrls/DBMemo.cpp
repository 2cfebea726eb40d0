#include "dbctrls/DBMemo.h"

#include "dataset/Field.h"

#include <QScopedValueRollback>

namespace dbctrls {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    link_.showValue = [this] { showFieldValue(); };
    link_.writeValue = [this] { link_.field()->SetAsString(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_)
            link_.userEdited();
    });
    updateReadOnly();
}

void DBMemo::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    updateReadOnly();
}

void DBMemo::keyPressEvent(QKeyEvent* event)
{
    if (link_.undoOnEscape(event))
        return;
    deliverKeyPress(event, charCase_, [this](QKeyEvent* e) { QPlainTextEdit::keyPressEvent(e); });
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    link_.editorLeft(this, *event);
}

void DBMemo::showFieldValue()
{
    const QScopedValueRollback marking(showing_, true);
    const dataset::Field* field = link_.field();
    setPlainText(field ? field->AsString() : QString());
    updateReadOnly();
}

void DBMemo::updateReadOnly()
{
    QPlainTextEdit::setReadOnly(readOnly_ || !link_.canModify());
}

} // namespace dbctrls
