#pragma once

#include "dataset/DataLink.h"

#include <QAbstractTableModel>

namespace dataset {
class ClientDataSet;
class DataSource;
class Field;
} // namespace dataset

namespace dbctrls {

// The records of a data source's data set as a read-only table: one row per record
// in the data set's current order, one column per field. Cells are read on demand
// by position, without moving the cursor, so the size of the data set costs nothing
// until rows are painted.
//
// The row and column counts and the current row are taken when the data set says
// they changed, never while a paint asks, so a data set walked with its controls
// disabled is not seen half-way; cells are read only from fields the data set holds.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject* parent = nullptr);

    void setDataSource(dataset::DataSource* source);
    dataset::DataSource* dataSource() const { return link_.GetDataSource(); }
    dataset::ClientDataSet* dataSet() const;  // null while closed
    dataset::Field* field(int column) const;  // null out of range

    int currentRow() const { return currentRow_; }  // -1 when there is no record

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void fieldsReset();                // the data set opened, closed or got other fields
    void currentRowChanged(int row);   // the cursor moved (or the rows were read anew)

private:
    void reload(bool fieldsChanged);
    void recordChanged(dataset::Field* field);
    void stateChanged();
    int dataSetRow() const;
    void setCurrentRow(int row);
    bool unsent(int row) const;
    static QFont unsentFont();

    dataset::DataLink link_;
    int rows_ = 0;
    int columns_ = 0;
    int currentRow_ = -1;
};

} // namespace dbctrls
