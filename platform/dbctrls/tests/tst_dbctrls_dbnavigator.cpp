/*
 * Clicks the navigator's buttons and checks the effect on the data set bound to it, and the
 * reverse: how the data set's state and position enable the buttons. Deleting goes through a
 * question that a scripted responder answers, so the click can run to its end without a user.
 * Results are read from the data set, and after a refresh also from the server.
 */
#include "DbCtrlsTest.h"
#include "dataset/Field.h"
#include "dbctrls/DBNavigator.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QToolButton>

using dbctrls::DBNavigator;

namespace {

// Three records are the fewest that give a first, a middle and a last position, which
// buttonsFollowState steps through.
const QStringList threeNames = {
    QStringLiteral("create table T (ID integer, NOME varchar(30))"),
    QStringLiteral("insert into T values (1, 'ANA')"),
    QStringLiteral("insert into T values (2, 'BIA')"),
    QStringLiteral("insert into T values (3, 'CAIO')"),
};

// Reads by row index, from 0, instead of moving the cursor, so a check does not disturb the
// current record. RecNo() counts from 1, so row 2 here is record 3.
QStringList names(const dataset::ClientDataSet& data)
{
    QStringList values;
    for (int row = 0; row < data.RecordCount(); ++row)
        values << data.FieldByName(QStringLiteral("NOME")).AsStringAt(row);
    return values;
}

} // namespace

class tst_DBNavigator : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before the tests. The name set here is the caption deleteAsksFirst
    // expects on the question.
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("TABLARO")); }
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void buttonsFollowState();
    void cancelUndoesARefusedChange();
};

void tst_DBNavigator::deleteAsksFirst_data()
{
    QTest::addColumn<sys::DialogButton>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("ok deletes") << sys::ButtonOk << QStringList{"ANA", "CAIO"};
    QTest::newRow("cancel keeps") << sys::ButtonCancel << QStringList{"ANA", "BIA", "CAIO"};
}

// The delete button asks "Delete record?" (OK / Cancel) and deletes the current
// record, on the server too, only on OK.
void tst_DBNavigator::deleteAsksFirst()
{
    QFETCH(sys::DialogButton, answer);
    QFETCH(QStringList, left);
    DBC_OPEN_TABLE(t, (threeNames));
    DBNavigator navigator;
    navigator.setDataSource(&t->source);
    navigator.show();
    // Moves to BIA, so the test tells deleting the current record from deleting the first or last
    // one.
    t->data.Next();
    sys::ScriptedResponder responder;
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    responder.answer(answer);

    QTest::mouseClick(navigator.button(dbctrls::nbDelete), Qt::LeftButton);

    // Exactly one question; a second one, or none, fails before its text is looked at.
    QCOMPARE(responder.records().size(), std::size_t(1));
    const sys::DialogRecord& asked = responder.records().front();
    QCOMPARE(asked.caption, QStringLiteral("TABLARO"));
    QCOMPARE(asked.text, QStringLiteral("Delete record?"));
    QCOMPARE(asked.buttons, sys::DialogButtons(sys::ButtonOk | sys::ButtonCancel));
    QCOMPARE(names(t->data), left);
    t->data.Refresh();  // what the server holds
    QCOMPARE(names(t->data), left);
}

// Each button is enabled only when its command fits the data set's state and position;
// the visible subset is the one asked for.
void tst_DBNavigator::buttonsFollowState()
{
    DBC_OPEN_TABLE(t, (threeNames));
    DBNavigator navigator;
    navigator.setDataSource(&t->source);
    // Insert and Edit are left out of the visible set, yet their enabled state is still tracked
    // and read below.
    navigator.setVisibleButtons(dbctrls::nbFirst | dbctrls::nbPrior | dbctrls::nbNext | dbctrls::nbLast
                                | dbctrls::nbDelete | dbctrls::nbPost | dbctrls::nbCancel | dbctrls::nbRefresh);
    navigator.show();
    const auto enabled = [&navigator] {
        QString marks;
        // Each button is one bit, and the shift visits the ten of them from First to Refresh. The
        // order of the bits is therefore the order of the digits in the expected strings.
        for (unsigned b = dbctrls::nbFirst; b <= dbctrls::nbRefresh; b <<= 1)
            marks += navigator.button(dbctrls::NavigateButton(b))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return marks;
    };
    //                    First Prior Next Last Insert Delete Edit Post Cancel Refresh
    QCOMPARE(enabled(), QStringLiteral("0011111001"));  // on the first record
    QTest::mouseClick(navigator.button(dbctrls::nbNext), Qt::LeftButton);
    // Compared with the first record, First and Prior change from 0 to 1 and nothing else does.
    QCOMPARE(enabled(), QStringLiteral("1111111001"));  // on the second
    QTest::mouseClick(navigator.button(dbctrls::nbLast), Qt::LeftButton);
    QCOMPARE(t->data.RecNo(), 3);
    QCOMPARE(enabled(), QStringLiteral("1100111001"));  // on the last
    t->data.Edit();
    // Editing swaps the last four digits from 1001 to 0110: Edit and Refresh go off, Post and
    // Cancel come on.
    QCOMPARE(enabled(), QStringLiteral("1100110110"));  // editing it
    QTest::mouseClick(navigator.button(dbctrls::nbCancel), Qt::LeftButton);
    QCOMPARE(t->data.State(), dataset::DataSetState::Browse);
    t->data.Close();
    QCOMPARE(enabled(), QStringLiteral("0000000000"));

    // isVisible() is true only inside a shown parent, so this relies on the show() above.
    QVERIFY(navigator.button(dbctrls::nbFirst)->isVisible());
    QVERIFY(!navigator.button(dbctrls::nbInsert)->isVisible());
    QVERIFY(!navigator.button(dbctrls::nbEdit)->isVisible());
    QCOMPARE(navigator.button(dbctrls::nbDelete)->toolTip(), QStringLiteral("Excluir registro"));
}

// A change the server refused stays on screen until the cancel button undoes it.
void tst_DBNavigator::cancelUndoesARefusedChange()
{
    // The parentheses keep the preprocessor from splitting the list at its commas, which braces
    // alone do not prevent.
    DBC_OPEN_TABLE(t, ({QStringLiteral("create table T (ID integer, NOME varchar(30) check (NOME <> 'X'))"),
                        QStringLiteral("insert into T values (1, 'ANA')")}));
    DBNavigator navigator;
    navigator.setDataSource(&t->source);
    navigator.show();
    t->data.Edit();
    t->data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("X"));
    t->data.Post();  // refused by the check
    // Post() returns without throwing; the refusal is seen in the change still waiting in the
    // cache.
    QCOMPARE(t->data.ChangeCount(), 1);
    QVERIFY(navigator.button(dbctrls::nbCancel)->isEnabled());

    // In buttonsFollowState this button ends an edit in progress; here it drops a change that was
    // already posted to the cache.
    QTest::mouseClick(navigator.button(dbctrls::nbCancel), Qt::LeftButton);

    QCOMPARE(t->data.ChangeCount(), 0);
    QCOMPARE(names(t->data), QStringList{QStringLiteral("ANA")});
    QVERIFY(!navigator.button(dbctrls::nbCancel)->isEnabled());
}

QTEST_MAIN(tst_DBNavigator)
#include "tst_dbctrls_dbnavigator.moc"
