#include "dbctrls/DBMemo.h"

#include "dataset/Field.h"

#include <QScopedValueRollback>

namespace dbctrls {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    link_.showValue = [this] { showFieldValue(); };
    link_.writeValue = [this] { link_.field()->SetAsString(storedText()); };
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
    const QString text = field ? field->AsString() : QString();
    lineEnd_ = lineEndOf(text);
    setPlainText(text);
    updateReadOnly();
}

// The editor keeps lines, not their ends: the text goes back with the line end it
// came with, so an edit changes only what was typed.
QString DBMemo::storedText() const
{
    QString text = document()->toRawText();  // toPlainText would also turn no-break spaces into blanks
    text.replace(QChar::ParagraphSeparator, lineEnd_);
    text.replace(QChar::LineSeparator, lineEnd_);
    return text;
}

QString DBMemo::lineEndOf(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('\n'));
    if (at > 0 && text.at(at - 1) == QLatin1Char('\r'))
        return QStringLiteral("\r\n");
    if (at >= 0)
        return QStringLiteral("\n");
    return QStringLiteral("\r\n");  // a text with one line takes the stored texts' CR LF
}

void DBMemo::updateReadOnly()
{
    QPlainTextEdit::setReadOnly(readOnly_ || !link_.canModify());
}

} // namespace dbctrls
