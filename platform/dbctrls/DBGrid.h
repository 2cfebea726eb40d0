#pragma once

#include "dbctrls/BookmarkList.h"

#include <QTableView>

namespace dataset {
class DataSource;
class Field;
} // namespace dataset

namespace dbctrls {

class DataSetModel;

// A read-only grid over a data source's data set (see DataSetModel): column titles
// are the field names, the row indicator marks the current record, the grid's cursor
// follows the data set's and moving the grid's cursor (click, keys) moves the data
// set's. Records are edited elsewhere (the program's entry screen), never in the grid.
//
// Default column widths come from the fields' display widths when the data set
// opens (or gets other fields); widths set afterwards (setColumnWidth) stay while
// the records are read again, sorted or edited.
//
// Typed characters never move the cursor (no keyboard search): the record stays the
// one the user chose. Lines are drawn between columns only, unless row lines are asked for.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(dataset::DataSource* source);
    dataset::DataSource* dataSource() const;
    DataSetModel* dataModel() const { return model_; }

    // The grid's list of selected rows, filled by the program.
    BookmarkList& SelectedRows() { return selectedRows_; }
    // The column in which the grid's cursor stands, and its field (null when closed).
    int SelectedIndex() const { return selectedColumn_; }
    void SetSelectedIndex(int column);
    dataset::Field* SelectedField() const;

    void setRowLines(bool rowLines);
    bool rowLines() const { return rowLines_; }

signals:
    void dblClick();  // a double click on a cell
    // A key pressed in the grid, before the grid handles it. The event arrives
    // ignored; a handler that accepts it takes the key from the grid.
    void keyDown(QKeyEvent* event);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyDefaultWidths();
    void followCurrentRecord(int row);
    void moveCursorTo(int row);
    void paintColumnLines();

    DataSetModel* model_;
    BookmarkList selectedRows_;
    int selectedColumn_ = 0;
    bool following_ = false;  // the grid's cursor is being put on the data set's record
    bool rowLines_ = false;
};

} // namespace dbctrls
