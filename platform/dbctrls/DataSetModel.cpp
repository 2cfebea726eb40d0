/*
 * Presents a data set to Qt views by turning the link's notices into model signals. Opening,
 * closing and changes of the record set go through reload, which resets the model; moves and edits
 * go through recordChanged, and state changes repaint the row indicator. The counts and current
 * row are kept as members that views can ask for at any time, while cell contents are fetched from
 * the fields when data() is called. Rows here count from 0 and RecNo from 1, and dataSetRow does
 * the conversion.
 */
#include "dbctrls/DataSetModel.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"

#include <QColor>
#include <QFont>

namespace dbctrls {

namespace {

// Numbers go to the right so that their digits line up; types not listed, dates and texts among
// them, stay on the left.
Qt::Alignment alignmentOf(const dataset::Field& field)
{
    switch (field.DataType()) {
    case dataset::FieldType::Smallint:
    case dataset::FieldType::Integer:
    case dataset::FieldType::Word:
    case dataset::FieldType::AutoInc:
    case dataset::FieldType::Largeint:
    case dataset::FieldType::Float:
    case dataset::FieldType::Currency:
    case dataset::FieldType::BCD:
    case dataset::FieldType::FMTBcd:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The row indicator: the current record, marked by what is being done to it.
QString indicatorOf(dataset::DataSetState state)
{
    switch (state) {
    case dataset::DataSetState::Edit: return QStringLiteral("I");
    case dataset::DataSetState::Insert: return QStringLiteral("*");
    default: return QStringLiteral("\u25B6");  // ▶
    }
}

} // namespace

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Only this notice passes true, so listeners of fieldsReset rebuild their columns when the
    // data set opens or closes, and keep them when just the records were read anew.
    link_.OnActiveChanged = [this] { reload(true); };
    link_.OnDataSetChanged = [this] { reload(false); };
    link_.OnStateChanged = [this] { stateChanged(); };
    link_.OnDataChanged = [this](dataset::Field* field) { recordChanged(field); };
}

void DataSetModel::setDataSource(dataset::DataSource* source)
{
    link_.SetDataSource(source);  // reloads through OnActiveChanged
}

dataset::ClientDataSet* DataSetModel::dataSet() const
{
    dataset::ClientDataSet* dataSet = link_.DataSet();
    // A closed data set is reported as none, so callers need a single null check before reading
    // fields or records.
    return dataSet && dataSet->Active() ? dataSet : nullptr;
}

dataset::Field* DataSetModel::field(int column) const
{
    const dataset::ClientDataSet* open = dataSet();
    // Two upper limits apply: columns_ is what the views were last told, and the field list is
    // what exists now. The list can already be shorter before the next reload, and indexing it by
    // columns_ alone would read past its end.
    if (!open || column < 0 || column >= columns_ || column >= int(open->Fields().size()))
        return nullptr;
    return open->Fields()[std::size_t(column)];
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    // A table has no rows below a cell, so a valid parent gets 0, as Qt expects of flat models.
    return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes outside the current counts before the row is used to read a record.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const dataset::Field* f = field(index.column());
    if (!f)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return f->DisplayTextAt(index.row());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(*f));
    // A record the server has not received yet looks it, so nobody takes it for stored.
    case Qt::FontRole:
        return unsent(index.row()) ? QVariant(unsentFont()) : QVariant();
    case Qt::ForegroundRole:
        return unsent(index.row()) ? QVariant(QColor(Qt::darkRed)) : QVariant();
    case Qt::ToolTipRole:
        return unsent(index.row()) ? QVariant(QString::fromUtf8("Ainda não gravado no servidor")) : QVariant();
    default:
        return {};
    }
}

bool DataSetModel::unsent(int row) const
{
    const dataset::ClientDataSet* open = dataSet();
    return open && open->UnsentAt(row);
}

QFont DataSetModel::unsentFont()
{
    // Only the italic attribute is set here, so Qt's styled delegate takes family and size from
    // the view's own font.
    QFont italic;
    italic.setItalic(true);
    return italic;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        const dataset::Field* f = field(section);
        return f ? QVariant(f->FieldName()) : QVariant();
    }
    // An empty string, where Qt's default would be the row number, keeps the vertical header blank
    // except beside the current record.
    if (section != currentRow_ || !dataSet())
        return QString();
    return indicatorOf(dataSet()->State());
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void DataSetModel::reload(bool fieldsChanged)
{
    const dataset::ClientDataSet* open = dataSet();
    // The counts change between begin and end, so views drop their old indexes and do not use them
    // against the new size. rows_ has to be set before dataSetRow() is called, because that reads
    // it.
    beginResetModel();
    columns_ = open ? int(open->Fields().size()) : 0;
    rows_ = open ? open->RecordCount() : 0;
    currentRow_ = dataSetRow();
    endResetModel();
    if (fieldsChanged)
        emit fieldsReset();
    // Sent even when the row number is the same, since a reset makes views lose their current cell
    // and they must place it again. It comes after endResetModel, when listeners can already build
    // indexes.
    emit currentRowChanged(currentRow_);
}

// A change of one field touches one cell; any other change (a move, a record edited,
// stored or cancelled, or the summary of what happened while the controls were
// disabled) may touch any row, so every visible cell is painted again.
void DataSetModel::recordChanged(dataset::Field* field)
{
    if (field) {
        // The field's Index() serves as the column. Without a current row, or for a column the
        // views do not know yet, there is no cell to repaint.
        if (currentRow_ >= 0 && field->Index() < columns_) {
            const QModelIndex cell = index(currentRow_, field->Index());
            emit dataChanged(cell, cell, {Qt::DisplayRole});
        }
        return;
    }
    // The row is updated before the repaint, so that slots reacting to dataChanged already see the
    // new currentRow().
    setCurrentRow(dataSetRow());
    if (rows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::DisplayRole});
}

void DataSetModel::stateChanged()
{
    if (currentRow_ >= 0)
        emit headerDataChanged(Qt::Vertical, currentRow_, currentRow_);
}

int DataSetModel::dataSetRow() const
{
    const dataset::ClientDataSet* open = dataSet();
    // Record 1 becomes row 0, and an empty or closed data set gives -1 whatever RecNo says.
    return open && rows_ > 0 ? open->RecNo() - 1 : -1;
}

void DataSetModel::setCurrentRow(int row)
{
    if (row == currentRow_)
        return;
    const int previous = currentRow_;
    // Must be set before the signals: headerData compares against it, so the old row then comes
    // out blank and the new one gets the indicator.
    currentRow_ = row;
    if (previous >= 0 && previous < rows_)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (row >= 0)
        emit headerDataChanged(Qt::Vertical, row, row);
    emit currentRowChanged(row);
}

} // namespace dbctrls
