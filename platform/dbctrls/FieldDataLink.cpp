/*
 * Carries values between an editor and its field, with modified_ marking text not yet written.
 * Typing arrives at userEdited, which starts the edit; leaving the editor or the link's
 * OnUpdateData leads to updateRecord, which writes the text. In the other direction, data notices
 * lead to reset, which drops the pending text and shows the field.
 */
#include "dbctrls/FieldDataLink.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "sys/Guard.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QWidget>

namespace dbctrls {

namespace {

// Whether losing the focus for `reason` leaves the editor for another place in the
// window. Window switches and popups (a message box among them) return by themselves.
bool focusLeavesEditor(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

FieldDataLink::FieldDataLink()
{
    link_.OnActiveChanged = [this] { bindField(); };
    link_.OnDataChanged = [this](dataset::Field* field) { dataChanged(field); };
    link_.OnUpdateData = [this] { updateRecord(); };
}

void FieldDataLink::setDataSource(dataset::DataSource* source)
{
    link_.SetDataSource(source);  // rebinds through OnActiveChanged
}

void FieldDataLink::setFieldName(const QString& name)
{
    fieldName_ = name;
    bindField();
}

bool FieldDataLink::editing() const
{
    const dataset::ClientDataSet* dataSet = link_.DataSet();
    return dataSet && dataSet->Editing();
}

void FieldDataLink::userEdited()
{
    if (!field_)
        return;
    modified_ = true;
    // A record already in Edit or Insert state needs no further call. If Edit() fails, reset also
    // clears the mark set above, so the refused text is not written later.
    if (!editing() && !sys::Guard([this] { startEditing(); }))
        reset();
}

void FieldDataLink::startEditing()
{
    // Edit() can send a data notice while it runs, and dataChanged would then overwrite what was
    // just typed. The flag is restored even when Edit() throws.
    const QScopedValueRollback keepEditorText(startingEdit_, true);
    field_->DataSet().Edit();
}

void FieldDataLink::reset()
{
    modified_ = false;
    if (showValue)
        showValue();
}

bool FieldDataLink::undoOnEscape(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || !modified_)
        return false;
    reset();
    event->accept();
    return true;
}

void FieldDataLink::updateRecord()
{
    if (!modified_ || !field_)
        return;
    if (writeValue)
        writeValue();
    // Reached only when the writer did not throw, so a refused text stays pending and is tried
    // again at the next store or exit.
    modified_ = false;
}

bool FieldDataLink::editorLeft(QWidget* editor, const QFocusEvent& event)
{
    // An editor being hidden loses the focus too, and pulling it back there would make no sense.
    if (!focusLeavesEditor(event.reason()) || !editor->isVisible())
        return false;
    if (!sys::Guard([this] { updateRecord(); })) {
        editor->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void FieldDataLink::bindField()
{
    const dataset::ClientDataSet* dataSet = link_.DataSet();
    // The pointer is looked up again at each activation change, because fields of a closed data
    // set must not be used.
    field_ = dataSet && dataSet->Active() && !fieldName_.isEmpty() ? dataSet->FindField(fieldName_) : nullptr;
    reset();
}

void FieldDataLink::dataChanged(dataset::Field* field)
{
    if (startingEdit_)
        return;
    // A null field stands for the whole record; a change of some other field leaves the pending
    // text alone.
    if (field == nullptr || field == field_)
        reset();
}

} // namespace dbctrls
