/*
 * Drives data-bound edits and memos with simulated keys and checks what reaches the field of a
 * one-record data set. Each test opens its own table, binds an editor to a column and puts it in a
 * Screen, which gives it the focus. The typed text then reaches the field when Tab leaves the
 * editor, when the data set is posted or when it moves. Edit masks and the currency flag are set
 * on the field before the editor is bound to it.
 */
#include "DbCtrlsTest.h"
#include "dataset/Field.h"
#include "dbctrls/DBEdit.h"
#include "dbctrls/DBMemo.h"
#include "sys/Dialogs.h"
#include "sys/Exception.h"
#include "testsupport/Widgets.h"

#include <QApplication>
#include <QVBoxLayout>

using dataset::DataSetState;
using dbctrls::DBEdit;
using dbctrls::DBMemo;

namespace {

// There is only one record, so a move to the next one has nowhere to go. The phone and CPF already
// hold their masks' literals, and '(44) 1234-5678' is the value a refused or undone edit must come
// back to.
const QStringList personTable = {
    QStringLiteral("create table T (ID integer, FONE varchar(20), CPF varchar(20), NASC date, NOME varchar(30),"
                   " OBS blob sub_type text, SALDO decimal(18,2))"),
    QStringLiteral("insert into T values (1, '(44) 1234-5678', '111.444.777-35', '2010-03-05', 'ANA', 'nada', 1234.5)"),
};

// A window holding the editor under test and a plain edit after it, to leave it for.
struct Screen {
    // Becomes the Qt parent of both editors and deletes them with itself, so the editor handed in
    // must be created with new and not deleted by the test.
    QWidget window;
    QLineEdit* next = nullptr;

    // Tab order follows the order in which the widgets join the window: Tab goes from the editor
    // to `next`, and from `next` round to the editor again.
    explicit Screen(QWidget* editor)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        next = new QLineEdit(&window);
        layout->addWidget(next);
        window.show();
        // A widget gets the keyboard focus only in the active window, so activation comes before
        // setFocus(); the tests compare QApplication::focusWidget() later.
        QApplication::setActiveWindow(&window);
        editor->setFocus();
    }
};

} // namespace

// QtTest pairs a slot with its rows by name: `masks_data` fills the table and `masks` runs once
// for each row. The two names must change together.
class tst_DBEdit : public QObject {
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
    void postTakesTypedValue_data();
    void postTakesTypedValue();
    void movingAwayStoresTypedValue();
    void focusGivenByTheProgramSelects();
    void upperCase_data();
    void upperCase();
    void moneyShownUntilFocused();
    void memoKeepsItsLineEnds_data();
    void memoKeepsItsLineEnds();
    void keypadDecimalKeyTypesTheSeparator_data();
    void keypadDecimalKeyTypesTheSeparator();
};

void tst_DBEdit::masks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("stored");  // "<null>" for NULL
    QTest::addColumn<bool>("focusKept");

    // Ten digits fill the ten places in order: 1198765432 becomes 11, 9876 and 5432 between the
    // literals.
    QTest::newRow("phone") << "FONE" << "(00) 0000-0000" << "1198765432" << false << "(11) 9876-5432" << false;
    QTest::newRow("cpf") << "CPF" << "000.000.000-00" << "12345678909" << false << "123.456.789-09" << false;
    QTest::newRow("date") << "NASC" << "00/00/0000" << "31122024" << false << "31/12/2024" << false;
    QTest::newRow("with sections") << "FONE" << "(00) 0000-0000;1;_" << "1198765432" << false << "(11) 9876-5432"
                                   << false;
    // The middle section decides about the literals: 0 stores the bare digits, while 1, as in the
    // row above, stores them with the literals.
    QTest::newRow("literals not kept") << "CPF" << "000.000.000-00;0;_" << "12345678909" << false << "12345678909"
                                       << false;
    // The letters find no place in a digit position and are dropped, which leaves the same ten
    // digits as in the first row.
    QTest::newRow("letters refused") << "FONE" << "(00) 0000-0000" << "11ab98765432" << false << "(11) 9876-5432"
                                     << false;
    // Three digits fill three of ten places, which is neither complete nor blank, so the focus
    // stays and the field keeps its old value.
    QTest::newRow("incomplete held") << "FONE" << "(00) 0000-0000" << "119" << false << "(44) 1234-5678" << true;
    // Blank is not the same as incomplete: with every digit removed the focus may leave, and the
    // field becomes NULL.
    QTest::newRow("emptied is null") << "FONE" << "(00) 0000-0000" << "" << false << "<null>" << false;
    // The same three digits that held the focus above let it go here, because Esc has put the old
    // text back before Tab.
    QTest::newRow("escape restores") << "FONE" << "(00) 0000-0000" << "119" << true << "(44) 1234-5678" << false;
}

// Digits typed over a value under a mask: stored with the mask's literals, held
// while incomplete, undone by Esc.
void tst_DBEdit::masks()
{
    QFETCH(QString, column);
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(bool, escape);
    QFETCH(QString, stored);
    QFETCH(bool, focusKept);
    DBC_OPEN_TABLE(t, (personTable));
    dataset::Field& field = t->data.FieldByName(column);
    field.SetEditMask(mask);
    // Must be in place before Tab is pressed, since the message about an incomplete value is read
    // back from it.
    sys::ScriptedResponder responder;
    auto* edit = new DBEdit;
    edit->setDataSource(&t->source);
    edit->setDataField(column);
    Screen screen(edit);
    const QString before = field.AsString();

    // Clears the old value first. In the "emptied" row nothing is typed afterwards, so the
    // Backspace alone has to count as a change and bring the data set into Edit.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    QCOMPARE(t->data.State(), DataSetState::Edit);
    if (escape) {
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), before);
    }
    QTest::keyClick(edit, Qt::Key_Tab);

    QCOMPARE(QApplication::focusWidget(), focusKept ? static_cast<QWidget*>(edit) : screen.next);
    // Compares the whole list, so a held value must give its message exactly once and an accepted
    // one must give none.
    QCOMPARE(responder.texts(),
             focusKept ? QStringList{QStringLiteral("Valor incompleto para o campo ") + column} : QStringList{});
    // IsNull() is asked first, so that a NULL field matches the "<null>" row and no other.
    QCOMPARE(field.IsNull() ? QStringLiteral("<null>") : field.AsString(), stored);
}

void tst_DBEdit::postTakesTypedValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("stored");
    QTest::newRow("complete") << "1198765432" << false << "(11) 9876-5432";
    QTest::newRow("incomplete") << "119" << true << "(44) 1234-5678";
}

// Storing the record while the edit still has the focus takes its text first, and
// an incomplete value refuses the store.
void tst_DBEdit::postTakesTypedValue()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    QFETCH(QString, stored);
    DBC_OPEN_TABLE(t, (personTable));
    t->data.FieldByName(QStringLiteral("FONE")).SetEditMask(QStringLiteral("(00) 0000-0000"));
    auto* edit = new DBEdit;
    edit->setDataSource(&t->source);
    edit->setDataField(QStringLiteral("FONE"));
    Screen screen(edit);

    // The focus never leaves the edit in this test, so Post() itself has to fetch the typed text.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, typed);
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(sys::Exception, t->data.Post());
        // A refused store leaves the record in Edit, so the user can complete the value and post
        // again.
        QCOMPARE(t->data.State(), DataSetState::Edit);
    } else {
        t->data.Post();
        QCOMPARE(t->data.State(), DataSetState::Browse);
    }
    QCOMPARE(t->data.FieldByName(QStringLiteral("FONE")).AsString(), stored);
}

// Leaving the record (a navigator or grid move) while the edit holds typed text
// stores it instead of cancelling the record as unchanged.
void tst_DBEdit::movingAwayStoresTypedValue()
{
    DBC_OPEN_TABLE(t, (personTable));
    auto* edit = new DBEdit;
    edit->setDataSource(&t->source);
    edit->setDataField(QStringLiteral("NOME"));
    Screen screen(edit);

    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("BIA"));
    // No second record exists, but the attempt to leave must still take the text and post it,
    // which the return to Browse shows.
    t->data.Next();
    QCOMPARE(t->data.State(), DataSetState::Browse);
    // Reads the record from the server again, so that BIA is known to be stored there and not just
    // held in the cache.
    t->data.Refresh();
    QCOMPARE(t->data.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("BIA"));
}

// A screen moves the focus to its next editor in code; typing then replaces the value.
void tst_DBEdit::focusGivenByTheProgramSelects()
{
    DBC_OPEN_TABLE(t, (personTable));
    t->data.FieldByName(QStringLiteral("FONE")).SetEditMask(QStringLiteral("(00) 0000-0000"));
    auto* edit = new DBEdit;
    edit->setDataSource(&t->source);
    edit->setDataField(QStringLiteral("FONE"));
    Screen screen(edit);
    // Takes the focus away first; otherwise the next call would find the edit focused already and
    // change nothing.
    screen.next->setFocus();
    // QLineEdit does not select its text by itself for OtherFocusReason, so the selection has to
    // come from DBEdit. There is no Ctrl+A below to help.
    edit->setFocus(Qt::OtherFocusReason);

    QTest::keyClicks(edit, QStringLiteral("1198765432"));
    t->data.Post();
    QCOMPARE(t->data.FieldByName(QStringLiteral("FONE")).AsString(), QStringLiteral("(11) 9876-5432"));
}

void tst_DBEdit::upperCase_data()
{
    QTest::addColumn<bool>("memo");
    QTest::newRow("edit") << false;
    QTest::newRow("memo") << true;
}

// Letters typed into an upper-casing editor, accented ones included, are stored upper case.
void tst_DBEdit::upperCase()
{
    QFETCH(bool, memo);
    DBC_OPEN_TABLE(t, (personTable));
    const QString column = memo ? QStringLiteral("OBS") : QStringLiteral("NOME");
    // The two branches set up different classes; from here on only a QWidget is needed, so both
    // kinds go through the same keys and checks.
    QWidget* editor = nullptr;
    if (memo) {
        auto* m = new DBMemo;
        m->setDataSource(&t->source);
        m->setDataField(column);
        m->setCharCase(dbctrls::CharCase::Upper);
        editor = m;
    } else {
        auto* e = new DBEdit;
        e->setDataSource(&t->source);
        e->setDataField(column);
        e->setCharCase(dbctrls::CharCase::Upper);
        editor = e;
    }
    Screen screen(editor);

    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // The accented letters lie outside ASCII, where an upper-casing limited to A to Z would leave
    // them small.
    testsupport::typeText(editor, QStringLiteral("ação é"));
    // Tab must leave the memo too. If it typed a tab character instead, both the focus check and
    // the stored text below would fail.
    QTest::keyClick(editor, Qt::Key_Tab);

    QCOMPARE(QApplication::focusWidget(), screen.next);
    QCOMPARE(t->data.FieldByName(column).AsString(), QStringLiteral("AÇÃO É"));
}

// A money field shows its money text, and the plain number while it is edited.
void tst_DBEdit::moneyShownUntilFocused()
{
    DBC_OPEN_TABLE(t, (personTable));
    t->data.FieldByName(QStringLiteral("SALDO")).SetCurrency(true);
    auto* edit = new DBEdit;
    edit->setDataSource(&t->source);
    edit->setDataField(QStringLiteral("SALDO"));
    Screen screen(edit);
    // The edit has the focus from the start, so 1234.5 appears with its two decimals but without
    // currency sign or thousands point.
    QCOMPARE(edit->text(), QStringLiteral("1234,50"));

    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->text(), QStringLiteral("R$ 1.234,50"));
    QTest::keyClick(screen.next, Qt::Key_Tab);  // round to the edit again
    QCOMPARE(edit->text(), QStringLiteral("1234,50"));
}

void tst_DBEdit::memoKeepsItsLineEnds_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");  // after Ctrl+End, "X", Enter, "Y"
    // QTextDocument::toPlainText() turns U+00A0 into a plain space, so this character shows
    // whether the memo's text survives unaltered.
    const QString nbsp(QChar(0x00A0));
    // A new line takes the kind of line end the text already has: CR LF here, LF in the next row.
    // Text with no line end to follow, or no text at all, gets CR LF.
    QTest::newRow("CR LF") << "um\r\ndois\r\n\r\ntr" + nbsp + "s" << "um\r\ndois\r\n\r\ntr" + nbsp + "sX\r\nY";
    QTest::newRow("LF") << "um\ndois" << "um\ndoisX\nY";
    QTest::newRow("one line") << "um" << "umX\r\nY";
    QTest::newRow("empty") << "" << "X\r\nY";
}

// A memo's text comes back as it was but for what was typed.
void tst_DBEdit::memoKeepsItsLineEnds()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    DBC_OPEN_TABLE(t, (personTable));
    // Stores the starting text and returns to Browse before the memo is bound, so that the edit
    // under test begins from a posted record.
    t->data.Edit();
    t->data.FieldByName(QStringLiteral("OBS")).SetAsString(stored);
    t->data.Post();
    auto* memo = new DBMemo;
    memo->setDataSource(&t->source);
    memo->setDataField(QStringLiteral("OBS"));
    Screen screen(memo);

    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, 'X');
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, 'Y');
    QTest::keyClick(memo, Qt::Key_Tab);
    t->data.Post();

    QCOMPARE(QApplication::focusWidget(), screen.next);
    QCOMPARE(t->data.FieldByName(QStringLiteral("OBS")).AsString(), expected);
    // Asks the database directly as well, so the line ends are checked beyond the data set's own
    // copy.
    QCOMPARE(t->database.rows(QStringLiteral("SELECT OBS FROM T")), QStringList{expected});
}

void tst_DBEdit::keypadDecimalKeyTypesTheSeparator_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("key");  // as the keyboard layout gives the keypad's decimal key
    QTest::addColumn<QString>("stored");
    // The main point is that both layouts give 1,5: the field's type decides the separator, not
    // the key code received.
    QTest::newRow("money, layout sends a point") << "SALDO" << int(Qt::Key_Period) << "1,5";
    QTest::newRow("money, layout sends a comma") << "SALDO" << int(Qt::Key_Comma) << "1,5";
    QTest::newRow("text keeps the point") << "NOME" << int(Qt::Key_Period) << "1.5";
}

// The keypad's decimal key types the decimal comma in a number's edit, as spreadsheets do.
void tst_DBEdit::keypadDecimalKeyTypesTheSeparator()
{
    QFETCH(QString, column);
    QFETCH(int, key);
    QFETCH(QString, stored);
    DBC_OPEN_TABLE(t, (personTable));
    auto* edit = new DBEdit;
    edit->setDataSource(&t->source);
    edit->setDataField(column);
    Screen screen(edit);

    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_1, Qt::KeypadModifier);
    // The keypad modifier marks this as the keypad's decimal key. The code travels through the
    // table as an int and is turned back into a key here.
    QTest::keyClick(edit, Qt::Key(key), Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClick(edit, Qt::Key_Tab);

    QCOMPARE(QApplication::focusWidget(), screen.next);
    QCOMPARE(t->data.FieldByName(column).AsString(), stored);
}

// Creates the QApplication that widgets and focus handling need.
QTEST_MAIN(tst_DBEdit)
#include "tst_dbctrls_dbedit.moc"
