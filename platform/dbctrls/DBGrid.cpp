/*
 * Keeps the view's current cell and the data set's current record on the same row. A click or key
 * reaches currentChanged, which moves the data set through moveCursorTo; a move of the data set
 * arrives as currentRowChanged and goes through followCurrentRecord to setCurrentIndex. That call
 * leads back into currentChanged, where following_ stops the circle. The chosen column is
 * remembered apart from the row, so it survives moves between records.
 */
#include "dbctrls/DBGrid.h"

#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "dbctrls/DataSetModel.h"
#include "sys/Guard.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>

namespace dbctrls {

// The list keeps a reference to the model, so model_ has to be declared, and thus built, before
// selectedRows_.
DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), model_(new DataSetModel(this)), selectedRows_(*model_)
{
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setShowGrid(false);  // the column lines are ours (paintColumnLines)
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 12);

    connect(model_, &DataSetModel::fieldsReset, this, [this] {
        selectedRows_.Clear();
        applyDefaultWidths();
    });
    connect(model_, &DataSetModel::currentRowChanged, this, &DBGrid::followCurrentRecord);
    connect(this, &QAbstractItemView::doubleClicked, this, &DBGrid::dblClick);
}

void DBGrid::setDataSource(dataset::DataSource* source)
{
    model_->setDataSource(source);
}

dataset::DataSource* DBGrid::dataSource() const
{
    return model_->dataSource();
}

void DBGrid::SetSelectedIndex(int column)
{
    // The inner max keeps the upper bound at 0 when there are no columns, since std::clamp
    // requires a lower bound no greater than the upper.
    selectedColumn_ = std::clamp(column, 0, std::max(0, model_->columnCount() - 1));
    followCurrentRecord(model_->currentRow());
}

dataset::Field* DBGrid::SelectedField() const
{
    return model_->field(selectedColumn_);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    selectedColumn_ = current.column();
    // Rows set by followCurrentRecord must not be sent back to the data set as a user's move.
    if (!following_ && current.row() != model_->currentRow())
        moveCursorTo(current.row());
}

void DBGrid::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
    emit keyDown(event);
    if (event->isAccepted())
        return;
    // The handler's answer has been read, so the event gets back the accepted state in which Qt
    // delivers keys, before the base class decides for itself.
    event->accept();
    QTableView::keyPressEvent(event);
}

void DBGrid::keyboardSearch(const QString&)
{
}

void DBGrid::setRowLines(bool rowLines)
{
    rowLines_ = rowLines;
    setShowGrid(rowLines);
    viewport()->update();
}

void DBGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!rowLines_)
        paintColumnLines();
}

// The line Qt's own grid draws at each column's right edge, down to the last row.
void DBGrid::paintColumnLines()
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return;
    // Lines stop at the last row or at the viewport's edge, whichever is higher: 30 rows of 20
    // pixels, unscrolled, end at 600, so a viewport of 400 gives 400.
    const int bottom = std::min(viewport()->height(), rowViewportPosition(rows - 1) + rowHeight(rows - 1));
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color = QColor::fromRgba(uint(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter painter(viewport());
    painter.setPen(QPen(color, 0, gridStyle()));
    for (int column = 0; column < model_->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        // The last pixel inside the column: one starting at 100 and 50 wide gets its line at 149.
        const int x = columnViewportPosition(column) + columnWidth(column) - 1;
        if (x >= 0 && x < viewport()->width())
            painter.drawLine(x, 0, x, bottom - 1);
    }
}

// Width of a column before the program sizes it: its field's display width in
// digits, or its title when that is wider.
void DBGrid::applyDefaultWidths()
{
    const int digitWidth = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const QFontMetrics titleMetrics = horizontalHeader()->fontMetrics();
    for (int column = 0; column < model_->columnCount(); ++column) {
        const dataset::Field* field = model_->field(column);
        // A display width of 10 with digits 7 pixels wide gives 74; a title of 80 pixels gives 88
        // and wins.
        const int byContent = field->DisplayWidth() * digitWidth + 4;
        const int byTitle = titleMetrics.horizontalAdvance(field->FieldName()) + 8;
        setColumnWidth(column, std::max(byContent, byTitle));
    }
}

void DBGrid::followCurrentRecord(int row)
{
    if (row < 0 || model_->columnCount() == 0)
        return;
    const QScopedValueRollback marking(following_, true);
    // The remembered column may lie beyond the last one after the fields change.
    const int column = std::min(selectedColumn_, model_->columnCount() - 1);
    setCurrentIndex(model_->index(row, column));
}

void DBGrid::moveCursorTo(int row)
{
    dataset::ClientDataSet* dataSet = model_->dataSet();
    if (!dataSet)
        return;
    // Rows count from 0 and record numbers from 1, so row 0 asks for record 1.
    sys::Guard([&] { dataSet->SetRecNo(row + 1); });
    followCurrentRecord(model_->currentRow());  // back on the data set's record when the move was refused
}

} // namespace dbctrls
