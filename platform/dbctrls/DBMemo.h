#pragma once

#include "dbctrls/CharCase.h"
#include "dbctrls/FieldDataLink.h"

#include <QPlainTextEdit>

namespace dataset {
class DataSource;
class Field;
} // namespace dataset

namespace dbctrls {

// A multi-line text editor bound to one (memo) field of a data source. Same rules
// as DBEdit: typing puts the record into Edit state, the text reaches the field
// when the memo is left or the record is stored, Esc forgets the change, an empty
// memo stores NULL. Tab moves the focus on; Enter starts a new line. The text keeps
// its own line ends (CR LF stays CR LF, LF stays LF); in a text of one line, typed
// line breaks become CR LF.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setDataSource(dataset::DataSource* source) { link_.setDataSource(source); }
    dataset::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(const QString& fieldName) { link_.setFieldName(fieldName); }
    const QString& dataField() const { return link_.fieldName(); }
    dataset::Field* field() const { return link_.field(); }

    void setCharCase(CharCase charCase) { charCase_ = charCase; }
    CharCase charCase() const { return charCase_; }
    // Hides QPlainTextEdit::setReadOnly: the memo is also read-only while it has no field.
    void setReadOnly(bool readOnly);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showFieldValue();
    void updateReadOnly();
    QString storedText() const;
    // The first line end of `text`; CR LF for a text without one.
    static QString lineEndOf(const QString& text);

    FieldDataLink link_;
    CharCase charCase_ = CharCase::Normal;
    QString lineEnd_ = QStringLiteral("\r\n");  // of the text shown
    bool readOnly_ = false;
    bool showing_ = false;  // the text is being set from the field
};

} // namespace dbctrls
