#pragma once

#include "dataset/DataLink.h"

#include <QString>
#include <functional>

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace dataset {
class DataSource;
class Field;
} // namespace dataset

namespace dbctrls {

// A bound editor's tie to one field of a data source, shared by DBEdit and DBMemo.
//
// It finds the field by name whenever the data set opens, asks the editor to show
// the field's value again whenever the record or that field changes, puts the data
// set into Edit state when the user starts changing the editor's text, and asks the
// editor to write its change into the field before the record is stored.
class FieldDataLink {
public:
    FieldDataLink();
    FieldDataLink(const FieldDataLink&) = delete;
    FieldDataLink& operator=(const FieldDataLink&) = delete;

    void setDataSource(dataset::DataSource* source);
    dataset::DataSource* dataSource() const { return link_.GetDataSource(); }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return fieldName_; }

    dataset::Field* field() const { return field_; }  // null when absent or closed
    bool canModify() const { return field_ != nullptr; }

    // The user changed the editor's text: the record enters Edit state, the editor
    // keeping its text. When the data set refuses, its error is shown and the editor
    // shows the field's value again.
    void userEdited();
    bool isModified() const { return modified_; }
    // Forgets the editor's change; the editor shows the field's value again.
    void reset();
    // Esc over a changed editor forgets the change and takes the key; true then.
    bool undoOnEscape(QKeyEvent* event);
    // Writes a pending change through the editor's writer (which may throw).
    void updateRecord();
    // The editor lost the focus. When the user went elsewhere in the window, its change
    // goes into the field; a refused change (an incomplete mask, a text that is no value
    // of the field's type) is shown and the focus goes back to the editor. True when
    // the editor was left with its change taken.
    bool editorLeft(QWidget* editor, const QFocusEvent& event);

    // Set by the editor.
    std::function<void()> showValue;   // show field() (nothing when null); read-only follows canModify()
    std::function<void()> writeValue;  // put the editor's text into field()

private:
    bool editing() const;  // the record is in Edit or Insert state
    void startEditing();
    void bindField();
    void dataChanged(dataset::Field* field);

    dataset::DataLink link_;
    QString fieldName_;
    dataset::Field* field_ = nullptr;
    bool modified_ = false;
    bool startingEdit_ = false;  // our own Edit() call: keep the editor's text
};

} // namespace dbctrls
