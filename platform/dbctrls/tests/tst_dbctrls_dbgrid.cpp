#include "DbCtrlsTest.h"
#include "dataset/Field.h"
#include "dbctrls/DBGrid.h"
#include "dbctrls/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QSignalSpy>

using dbctrls::DBGrid;

namespace {

const QStringList fourPeople = {
    QStringLiteral("create table T (ID integer, NOME varchar(30), SALDO decimal(18,2))"),
    QStringLiteral("insert into T values (1, 'DORA', 10.5)"),
    QStringLiteral("insert into T values (2, 'ANA', null)"),
    QStringLiteral("insert into T values (3, 'CAIO', 7)"),
    QStringLiteral("insert into T values (4, 'BIA', 1234.56)"),
};

const QString indicator = QStringLiteral("\u25B6");

// The row the indicator marks, or -1.
int markedRow(const QAbstractItemModel& model)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (!model.headerData(row, Qt::Vertical).toString().isEmpty())
            return row;
    return -1;
}

} // namespace

class tst_DBGrid : public QObject {
    Q_OBJECT
private slots:
    void modelFollowsDataSet();
    void clickMovesCursor();
    void cursorFollowsDataSet();
    void widthsSurviveReload();
    void hooks();
    void selectedRowsSurviveEnableControls();
    void typedLettersLeaveTheRecord();
    void linesBetweenColumnsOnly_data();
    void linesBetweenColumnsOnly();
    void selectAllKeepsCursorAndPositionsFollowOrder();
    void unsentRecordsLookUnsent();
};

// The model stays consistent (checked by QAbstractItemModelTester) through what the
// browser does to its data set, and shows the records in the data set's order.
void tst_DBGrid::modelFollowsDataSet()
{
    DBC_OPEN_TABLE(t, (fourPeople));
    dbctrls::DataSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setDataSource(&t->source);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOME"));
    QCOMPARE(model.index(3, 2).data().toString(), QStringLiteral("1234,56"));
    QCOMPARE(model.index(1, 2).data().toString(), QString());
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsSelectable);
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));

    t->data.SetIndexFieldNames(QStringLiteral("NOME"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("ANA"));
    QCOMPARE(model.index(3, 1).data().toString(), QStringLiteral("DORA"));
    t->data.Insert();
    QCOMPARE(model.rowCount(), 5);
    t->data.Cancel();
    QCOMPARE(model.rowCount(), 4);
    t->database.exec(QStringLiteral("delete from T where ID = 3"));
    t->data.Refresh();
    QCOMPARE(model.rowCount(), 3);
    t->data.First();
    t->data.DisableControls();
    t->data.Last();
    QCOMPARE(markedRow(model), 0);  // nothing reaches the grid while controls are disabled
    t->data.EnableControls();
    QCOMPARE(markedRow(model), 2);
    t->data.Close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    t->data.Open();
    QCOMPARE(model.rowCount(), 3);
}

// A record stored in the cache but not yet on the server is shown apart until it is sent.
void tst_DBGrid::unsentRecordsLookUnsent()
{
    DBC_OPEN_TABLE(t, (fourPeople));
    t->data.SetAfterPost([](dataset::ClientDataSet&) {});  // nothing goes to the server
    dbctrls::DataSetModel model;
    model.setDataSource(&t->source);
    const auto italic = [&](int row) { return model.index(row, 1).data(Qt::FontRole).value<QFont>().italic(); };
    t->data.SetIndexFieldNames(QStringLiteral("NOME"));
    t->data.Last();
    t->data.Edit();
    t->data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("ZELIA"));
    t->data.Post();

    QVERIFY(italic(3));
    QVERIFY(!italic(0) && !italic(1) && !italic(2));
    QCOMPARE(model.index(3, 0).data(Qt::ToolTipRole).toString(), QString::fromUtf8("Ainda não gravado no servidor"));
    QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole), QVariant());
    QCOMPARE(t->data.ApplyUpdates(0), 0);
    t->cached.transaction.commit();
    QVERIFY(!italic(3));
}

// Clicking a row makes its record the data set's current one.
void tst_DBGrid::clickMovesCursor()
{
    DBC_OPEN_TABLE(t, (fourPeople));
    DBGrid grid;
    grid.resize(500, 300);
    grid.setDataSource(&t->source);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    const QRect cell = grid.visualRect(grid.model()->index(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());

    QCOMPARE(t->data.RecNo(), 3);
    QCOMPARE(t->data.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("CAIO"));
    QCOMPARE(grid.SelectedIndex(), 1);
    QCOMPARE(grid.SelectedField()->FieldName(), QStringLiteral("NOME"));
    QCOMPARE(markedRow(*grid.model()), 2);
}

// The grid's cursor and the row indicator follow the data set's record.
void tst_DBGrid::cursorFollowsDataSet()
{
    DBC_OPEN_TABLE(t, (fourPeople));
    DBGrid grid;
    grid.setDataSource(&t->source);
    grid.show();
    QCOMPARE(markedRow(*grid.model()), 0);
    QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toString(), indicator);

    t->data.Next();
    QCOMPARE(markedRow(*grid.model()), 1);
    QCOMPARE(grid.currentIndex().row(), 1);
    t->data.Last();
    QCOMPARE(markedRow(*grid.model()), 3);
    QCOMPARE(grid.currentIndex().row(), 3);
}

// Widths the program gives the columns stay when the records are read again or sorted.
void tst_DBGrid::widthsSurviveReload()
{
    DBC_OPEN_TABLE(t, (fourPeople));
    DBGrid grid;
    grid.setDataSource(&t->source);
    const int nameDefault = grid.columnWidth(1);
    QVERIFY(nameDefault > grid.columnWidth(0));  // 30 characters against an integer's width
    grid.setColumnWidth(1, 321);

    t->data.Refresh();
    t->data.SetIndexFieldNames(QStringLiteral("NOME"));
    QCOMPARE(grid.columnWidth(1), 321);
    t->data.Close();
    t->data.Open();
    QCOMPARE(grid.columnWidth(1), nameDefault);
}

// A double click and the keys reach the program; a key its handler takes does nothing more.
void tst_DBGrid::hooks()
{
    DBC_OPEN_TABLE(t, (fourPeople));
    DBGrid grid;
    grid.resize(500, 300);
    grid.setDataSource(&t->source);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy doubleClicks(&grid, &DBGrid::dblClick);
    QList<int> keys;
    connect(&grid, &DBGrid::keyDown, this, [&keys](QKeyEvent* event) {
        keys << event->key();
        if (event->key() == Qt::Key_Up)
            event->accept();
    });

    const QPoint cell = grid.visualRect(grid.model()->index(1, 0)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell);  // a double click begins as a click
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QCOMPARE(doubleClicks.count(), 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(t->data.RecNo(), 3);
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(t->data.RecNo(), 3);  // taken by the handler
    QCOMPARE(keys, (QList<int>{Qt::Key_Down, Qt::Key_Up}));
}

// The program marks every record with the controls disabled; the list stays when
// they are enabled again, in the data set's order.
void tst_DBGrid::selectedRowsSurviveEnableControls()
{
    DBC_OPEN_TABLE(t, (fourPeople));
    DBGrid grid;
    grid.setDataSource(&t->source);
    dbctrls::BookmarkList& selected = grid.SelectedRows();

    t->data.DisableControls();
    for (t->data.First(); !t->data.Eof(); t->data.Next())
        selected.SetCurrentRowSelected(true);
    selected.SetCurrentRowSelected(true);  // marking twice keeps one entry
    t->data.EnableControls();

    QCOMPARE(selected.Count(), 4);
    QVERIFY(selected.CurrentRowSelected());
    QStringList names;
    for (const dataset::Bookmark& bookmark : selected) {
        t->data.GotoBookmark(bookmark);
        names << t->data.FieldByName(QStringLiteral("NOME")).AsString();
    }
    QCOMPARE(names, (QStringList{"DORA", "ANA", "CAIO", "BIA"}));
    t->data.Close();
    QCOMPARE(selected.Count(), 0);
}

// A typed letter is no search: the record stays the one the user chose.
void tst_DBGrid::typedLettersLeaveTheRecord()
{
    DBC_OPEN_TABLE(t, (fourPeople));
    DBGrid grid;
    grid.resize(500, 300);
    grid.setDataSource(&t->source);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetSelectedIndex(1);
    grid.setFocus();

    QTest::keyClicks(&grid, QStringLiteral("CB"));

    QCOMPARE(t->data.RecNo(), 1);
    QCOMPARE(grid.currentIndex().row(), 0);
}

void tst_DBGrid::linesBetweenColumnsOnly_data()
{
    QTest::addColumn<bool>("rowLines");
    QTest::newRow("column lines") << false;
    QTest::newRow("column and row lines") << true;
}

// Between two rows of one column the grid draws no line unless asked to; between two
// columns it always does.
void tst_DBGrid::linesBetweenColumnsOnly()
{
    QFETCH(bool, rowLines);
    DBC_OPEN_TABLE(t, (fourPeople));
    DBGrid grid;
    grid.resize(500, 300);
    grid.setDataSource(&t->source);
    grid.setRowLines(rowLines);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    t->data.Last();  // the current cell's focus frame away from where we look
    const QImage image = grid.viewport()->grab().toImage();
    const QColor background = image.pixelColor(grid.visualRect(grid.model()->index(1, 0)).center() + QPoint(20, 0));

    // Qt's grid draws its lines on the last pixel of each cell.
    const QRect secondRow = grid.visualRect(grid.model()->index(1, 1));
    const QColor betweenColumns = image.pixelColor(grid.columnViewportPosition(1) - 1, secondRow.center().y());
    const QColor betweenRows = image.pixelColor(secondRow.center().x(), grid.rowViewportPosition(2) - 1);

    QVERIFY(betweenColumns != background);
    QCOMPARE(betweenRows != background, rowLines);
}

// Marking every record leaves the cursor where it was; the positions of the marked
// records follow a later ordering and skip a deleted record.
void tst_DBGrid::selectAllKeepsCursorAndPositionsFollowOrder()
{
    DBC_OPEN_TABLE(t, (fourPeople));
    DBGrid grid;
    grid.setDataSource(&t->source);
    dbctrls::BookmarkList& selected = grid.SelectedRows();
    t->data.SetRecNo(2);

    selected.SelectAll();
    QCOMPARE(selected.Count(), 4);
    QCOMPARE(t->data.RecNo(), 2);
    QCOMPARE(selected.Positions(), (std::vector<int>{0, 1, 2, 3}));

    t->data.SetIndexFieldNames(QStringLiteral("NOME"));  // ANA, BIA, CAIO, DORA
    QCOMPARE(selected.Positions(), (std::vector<int>{3, 0, 2, 1}));
    t->data.SetRecNo(3);  // CAIO
    t->data.Delete();
    QCOMPARE(selected.Positions(), (std::vector<int>{2, 0, -1, 1}));
}

QTEST_MAIN(tst_DBGrid)
#include "tst_dbctrls_dbgrid.moc"
