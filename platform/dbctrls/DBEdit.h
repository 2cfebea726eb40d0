#pragma once

#include "dbctrls/CharCase.h"
#include "dbctrls/EditMask.h"
#include "dbctrls/FieldDataLink.h"

#include <QLineEdit>

namespace dataset {
class DataSource;
class Field;
} // namespace dataset

namespace dbctrls {

// A line edit bound to one field of a data source.
//
// It shows the field's display text ("R$ 1.234,50"), and its edit text ("1234,50")
// while it has the focus or the field has an edit mask. Typing puts the record into
// Edit state; the typed text reaches the field when the edit is left or the record is
// stored. Esc forgets the change. In a number's edit the keypad's decimal key types the
// decimal separator. The field's edit mask (see EditMask) becomes the
// edit's input mask: a value begun under a mask cannot be left until every digit is
// typed, and an edit emptied of its digits stores NULL. However a masked edit gets the
// focus, and whenever it shows another value while focused, its value is selected.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(dataset::DataSource* source) { link_.setDataSource(source); }
    dataset::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(const QString& fieldName) { link_.setFieldName(fieldName); }
    const QString& dataField() const { return link_.fieldName(); }
    dataset::Field* field() const { return link_.field(); }

    void setCharCase(CharCase charCase) { charCase_ = charCase; }
    CharCase charCase() const { return charCase_; }
    // Hides QLineEdit::setReadOnly: the edit is also read-only while it has no field.
    void setReadOnly(bool readOnly);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool holdsNumber() const;
    void showFieldValue();
    void applyMask(const QString& programMask);
    void updateReadOnly();
    void writeValue();
    QString incompleteMessage() const;

    FieldDataLink link_;
    EditMask mask_;
    QString programMask_;
    CharCase charCase_ = CharCase::Normal;
    bool readOnly_ = false;
    bool showing_ = false;  // the text is being set from the field
    bool selectOnRelease_ = false;  // a click gave a masked edit the focus
};

} // namespace dbctrls
