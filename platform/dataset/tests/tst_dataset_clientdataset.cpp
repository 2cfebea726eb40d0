// The cached data set over a real table: types, texts, order, search,
// bookmarks, refresh, memo reading, cancelled opening and notifications.

#include "DataSetTest.h"
#include "dataset/DataSource.h"
#include "sys/Exception.h"

#include <ibase.h>

using dataset::ClientDataSet;
using dataset::FieldType;
using testsupport::column;

// Makes the type known to the meta type system, so that addColumn and QFETCH can carry it through
// a test's data table. The macro belongs outside any namespace.
Q_DECLARE_METATYPE(dataset::FieldType)

namespace {

// No column is a key or required, so tests can leave values out, and one that needs a duplicate
// refused adds its own constraint. OBS is the fourth column; the memo test relies on that and
// looks it up by index 3.
const QString kPeople = QStringLiteral("CREATE TABLE PESSOAS (ID INTEGER, NOME VARCHAR(30), CIDADE VARCHAR(20), "
                                       "OBS BLOB SUB_TYPE TEXT)");
const QString kAllPeople = QStringLiteral("SELECT * FROM PESSOAS");

// Each entry is pasted as the SQL value list of one row, quotes included, and OBS stays null. The
// tests that read the table without an ORDER BY expect the rows in the order given here.
void addPeople(const testsupport::TestDatabase& db, const QStringList& values)
{
    db.exec(kPeople);
    for (const QString& row : values)
        db.exec(QStringLiteral("INSERT INTO PESSOAS (ID, NOME, CIDADE) VALUES (%1)").arg(row));
}

// The message of the sys::Exception that `action` throws; empty when none.
QString errorOf(const std::function<void()>& action)
{
    // Only sys::Exception is turned into a message. Anything else passes through and fails the
    // test that called.
    try {
        action();
    } catch (const sys::Exception& e) {
        return e.message();
    }
    return {};
}

} // namespace

// QtTest runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. Each test creates a database of its
// own, so none depends on what another left behind.
class TestClientDataSet : public QObject {
    Q_OBJECT

private slots:
    void everyColumnType_data();
    void everyColumnType();
    void moneyIsExact();
    void cachedLatin1Bytes();
    void setAsString_data();
    void setAsString();
    void sortByTwoColumnsAndBack();
    void portugueseOrder();
    void indexFieldRefused_data();
    void indexFieldRefused();
    void locateInCurrentOrder_data();
    void locateInCurrentOrder();
    void locateRefused_data();
    void locateRefused();
    void bookmarkSurvivesSort();
    void refreshReadsAgainButNotOverPendingChanges();
    void singleByteDatabasesKeepTheirCharacters_data();
    void singleByteDatabasesKeepTheirCharacters();
    void memoInlineOrAsBlob_data();
    void memoInlineOrAsBlob();
    void memoGrownSinceTheLastReadingIsReadWhole();
    void cancelledOpenLeavesItClosed();
    void notificationsReachTheDataSource();
    void insertGoesBeforeCurrentAndCancelRemovesIt();
    void defaultsOfANewRecordAreNoChange();
    void errorOfAfterPostReachesTheCaller();
    void cursorStaysWhileTheRecordIsStored();
    void textBytesOfStoredAndEditedRecords();
};

// Each row gives a column definition, a value, and what the field must report for it. The expected
// texts follow Brazilian habits, with a decimal comma and the day first. Size is the declared
// length for the String rows, the number of decimals for the BCD and FMTBcd rows, and 0 for the
// others.
void TestClientDataSet::everyColumnType_data()
{
    QTest::addColumn<QString>("definition");
    // Goes into the INSERT as it stands, so texts and dates carry their own SQL quotes.
    QTest::addColumn<QString>("literal");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");

    QTest::newRow("INTEGER") << "INTEGER" << "12" << FieldType::Integer << "12" << 0;
    QTest::newRow("SMALLINT") << "SMALLINT" << "-3" << FieldType::Smallint << "-3" << 0;
    QTest::newRow("BIGINT") << "BIGINT" << "9000000000" << FieldType::Largeint << "9000000000" << 0;
    QTest::newRow("NUMERIC(4,0)") << "NUMERIC(4,0)" << "12" << FieldType::Smallint << "12" << 0;
    QTest::newRow("NUMERIC(9,0)") << "NUMERIC(9,0)" << "123456789" << FieldType::Integer << "123456789" << 0;
    QTest::newRow("NUMERIC(10,0)") << "NUMERIC(10,0)" << "1234567890" << FieldType::Largeint << "1234567890" << 0;
    // Differs from NUMERIC(4,0) above although both hold four digits: Firebird stores a short
    // NUMERIC as SMALLINT but a short DECIMAL as INTEGER.
    QTest::newRow("DECIMAL(4,0)") << "DECIMAL(4,0)" << "12" << FieldType::Integer << "12" << 0;
    QTest::newRow("NUMERIC(10,2)") << "NUMERIC(10,2)" << "1234.5" << FieldType::BCD << "1234,5" << 2;
    QTest::newRow("DECIMAL(18,2)") << "DECIMAL(18,2)" << "-0.5" << FieldType::BCD << "-0,5" << 2;
    QTest::newRow("NUMERIC(18,4)") << "NUMERIC(18,4)" << "1.2345" << FieldType::BCD << "1,2345" << 4;
    // Four decimals still give BCD and six give FMTBcd; no row here settles what five give.
    QTest::newRow("NUMERIC(18,6)") << "NUMERIC(18,6)" << "1.5" << FieldType::FMTBcd << "1,5" << 6;
    // 2.5 and 0.25 are exact in binary, so the comparison of texts meets no rounding.
    QTest::newRow("DOUBLE PRECISION") << "DOUBLE PRECISION" << "2.5" << FieldType::Float << "2,5" << 0;
    QTest::newRow("FLOAT") << "FLOAT" << "0.25" << FieldType::Float << "0,25" << 0;
    QTest::newRow("DATE") << "DATE" << "'2010-03-05'" << FieldType::Date << "05/03/2010" << 0;
    QTest::newRow("TIMESTAMP") << "TIMESTAMP" << "'2010-03-05 14:05:09'" << FieldType::DateTime
                               << "05/03/2010 14:05:09" << 0;
    QTest::newRow("TIME") << "TIME" << "'14:05:09'" << FieldType::Time << "14:05:09" << 0;
    // The server pads a CHAR to its length with blanks; the expected text has none, although the
    // size stays 10.
    QTest::newRow("CHAR(10)") << "CHAR(10)" << "'ção'" << FieldType::String << "ção" << 10;
    QTest::newRow("VARCHAR(50)") << "VARCHAR(50)" << "'AÇÃO É'" << FieldType::String << "AÇÃO É" << 50;
    QTest::newRow("BLOB SUB_TYPE TEXT") << "BLOB SUB_TYPE TEXT" << "'memo ç'" << FieldType::Memo << "memo ç" << 0;
    QTest::newRow("BLOB SUB_TYPE 0") << "BLOB SUB_TYPE 0" << "'ab'" << FieldType::Blob << "ab" << 0;
    QTest::newRow("BOOLEAN") << "BOOLEAN" << "TRUE" << FieldType::Boolean << "Verdadeiro" << 0;
}

void TestClientDataSet::everyColumnType()
{
    QFETCH(QString, definition);
    QFETCH(QString, literal);
    QFETCH(FieldType, type);
    QFETCH(QString, text);
    QFETCH(int, size);
    testsupport::TestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T (C %1)").arg(definition));
    db.exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(literal));
    // The null row checks that each type tells "no value" from a value; column() shows it as
    // <null>.
    db.exec(QStringLiteral("INSERT INTO T VALUES (NULL)"));
    testsupport::CachedTable w(db);
    w.open(QStringLiteral("SELECT * FROM T"));

    const dataset::Field& field = w.data.FieldByName(QStringLiteral("C"));
    QCOMPARE(field.DataType(), type);
    QCOMPARE(field.Size(), size);
    QCOMPARE(column(w.data, QStringLiteral("C")), (QStringList{text, QStringLiteral("<null>")}));
    // Opening leaves the cursor on the first record, so this reads the literal's row and not the
    // null one.
    QCOMPARE(field.AsString(), text);
    // The byte form of both texts, for writers of bytes: the same characters, nothing for a null.
    for (int row : {0, 1}) {
        // Both buffers start with a byte already in them, to show that the calls add to what is
        // there and do not replace it. For the null in row 1 they still return true and leave just
        // the "x".
        QByteArray bytes("x"), editBytes("x");
        QVERIFY(field.AppendStringAt(row, bytes));
        QVERIFY(field.AppendEditTextAt(row, editBytes));
        QCOMPARE(bytes, "x" + field.AsStringAt(row).toLatin1());
        QCOMPARE(editBytes, "x" + field.EditTextAt(row).toLatin1());
    }
}

void TestClientDataSet::moneyIsExact()
{
    // 0.1 + 0.2 - 0.3 leaves a remainder in binary floating point. In whole hundredths the sum is
    // 123450 + 10 + 20 - 30 = 123450, with nothing lost.
    testsupport::TestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T (VALOR DECIMAL(18,2))"));
    for (const char* value : {"1234.5", "0.1", "0.2", "-0.3"})
        db.exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(QLatin1String(value)));
    testsupport::CachedTable w(db);
    w.open(QStringLiteral("SELECT * FROM T"));
    dataset::Field& valor = w.data.FieldByName(QStringLiteral("VALOR"));

    std::int64_t total = 0;
    for (int row = 0; row < w.data.RecordCount(); ++row)
        total += valor.AsUnitsAt(row, 2);
    QCOMPARE(total, std::int64_t(123450));
    QCOMPARE(valor.Digits(), 2);
    // The editing text keeps both decimals of the column, while the plain display text drops the
    // closing zero. Setting currency brings the symbol, the thousands separator and both decimals.
    QCOMPARE(valor.EditText(), QStringLiteral("1234,50"));
    QCOMPARE(valor.DisplayText(), QStringLiteral("1234,5"));
    valor.SetCurrency(true);
    QCOMPARE(valor.DisplayText(), QStringLiteral("R$ 1.234,50"));
    // Rows are counted from 0 here, so 3 is the fourth record, -0.3; RecNo below counts from 1.
    QCOMPARE(valor.DisplayTextAt(3), QStringLiteral("-R$ 0,30"));
    QCOMPARE(w.data.RecNo(), 1);  // reading by row moved nothing

    // Many records a call, at other decimals, the record being edited with its new value.
    w.data.Next();
    w.data.Edit();
    valor.SetAsString(QStringLiteral("-5,55"));
    // Reads three records from row 1 on, at one decimal. Row 1 is still being edited and gives its
    // new value: -5,55 is -55.5 tenths and is rounded to -56, not cut to -55. The two stored
    // records after it give 2 and -3.
    std::array<std::int64_t, 3> tenths{};
    valor.AsUnitsAt(1, tenths, 1);
    QCOMPARE(tenths, (std::array<std::int64_t, 3>{-56, 2, -3}));
}

// Scans read the cached bytes of Latin-1 texts; everything else is left to the values.
void TestClientDataSet::cachedLatin1Bytes()
{
    testsupport::TestDatabase db;
    // The column has its own UTF8 set so that it can hold the omega, which has no place in
    // Latin-1.
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME VARCHAR(20) CHARACTER SET UTF8)"));
    db.exec(QString::fromUtf8("EXECUTE BLOCK AS BEGIN INSERT INTO T VALUES (1, 'JOÃO'); "
                              "INSERT INTO T VALUES (2, NULL); INSERT INTO T VALUES (3, 'ΩMEGA'); END"));
    testsupport::CachedTable w(db);
    w.open(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    const dataset::Field& nome = w.data.FieldByName(QStringLiteral("NOME"));
    // A cell without Latin-1 bytes and an empty one both come out empty here, so the checks for
    // "no bytes" below ask Latin1At directly.
    const auto bytes = [&](int row) {
        const std::string_view kept = nome.Latin1At(row).value_or(std::string_view());
        return QByteArray(kept.data(), qsizetype(kept.size()));
    };

    // Four bytes, one per character, where UTF-8 would need five.
    QCOMPARE(bytes(0), QString::fromUtf8("JOÃO").toLatin1());
    QVERIFY(!nome.Latin1At(1));  // null
    QVERIFY(!nome.Latin1At(2));  // beyond Latin-1
    // A number column has no text bytes to lend.
    QVERIFY(!w.data.FieldByName(QStringLiteral("ID")).Latin1At(0));
    // There are three records, so row 3 is past the end and gives nothing instead of an error.
    QVERIFY(!nome.Latin1At(3));
    w.data.Edit();
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("ANA"));
    QVERIFY(!nome.Latin1At(0));  // the record being edited
    w.data.Post();
    // Once posted, the new text is in the cache and its bytes can be read again.
    QCOMPARE(bytes(0), QByteArray("ANA"));
}

void TestClientDataSet::setAsString_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("stored");  // AsString afterwards, "<null>", or the error message

    // The message repeats the text as it was typed; each refused row fills it in with its own
    // input.
    const QString invalid = QStringLiteral("'%1' não é um valor válido para o campo C");
    // The dot is taken as the thousands separator and the comma as the decimal one. The text read
    // back has no separator and no closing zero.
    QTest::newRow("money with separators") << "DECIMAL(18,2)" << "1.234,5" << "1234,5";
    QTest::newRow("money, not a number") << "DECIMAL(18,2)" << "abc" << invalid.arg("abc");
    QTest::newRow("integer with decimals") << "INTEGER" << "1,5" << invalid.arg("1,5");
    // A SMALLINT ends at 32767.
    QTest::newRow("too large for SMALLINT") << "SMALLINT" << "40000" << invalid.arg("40000");
    QTest::newRow("date") << "DATE" << "05/03/2010" << "05/03/2010";
    // Well formed, but February has no day 31; the date must not roll over into March.
    QTest::newRow("no such date") << "DATE" << "31/02/2010" << invalid.arg("31/02/2010");
    QTest::newRow("date and time") << "TIMESTAMP" << "05/03/2010 14:05" << "05/03/2010 14:05:00";
    // Typing nothing into a text column stores a null, not an empty string.
    QTest::newRow("empty text") << "VARCHAR(20)" << "" << "<null>";
    // A "." is no decimal point: the text is refused, not stored ten times larger.
    QTest::newRow("money 1.5") << "DECIMAL(18,2)" << "1.5" << invalid.arg("1.5");
    QTest::newRow("money -1.234,50") << "DECIMAL(18,2)" << "-1.234,50" << "-1234,5";
    QTest::newRow("four decimals 1.5") << "NUMERIC(18,4)" << "1.5" << invalid.arg("1.5");
    QTest::newRow("four decimals 1,5") << "NUMERIC(18,4)" << "1,5" << "1,5";
    QTest::newRow("double 1.5") << "DOUBLE PRECISION" << "1.5" << invalid.arg("1.5");
    QTest::newRow("double 1.234,5") << "DOUBLE PRECISION" << "1.234,5" << "1234,5";
}

void TestClientDataSet::setAsString()
{
    QFETCH(QString, definition);
    QFETCH(QString, input);
    QFETCH(QString, stored);
    testsupport::TestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T (C %1)").arg(definition));
    // The record starts as null, so a value seen afterwards can come only from SetAsString.
    db.exec(QStringLiteral("INSERT INTO T VALUES (NULL)"));
    testsupport::CachedTable w(db);
    w.open(QStringLiteral("SELECT * FROM T"));
    dataset::Field& c = w.data.FieldByName(QStringLiteral("C"));
    w.data.Edit();

    const QString error = errorOf([&] { c.SetAsString(input); });

    // The expected column serves both outcomes: the message when the call threw, otherwise the
    // text of the only record. Nothing is posted, so this text comes from the record while it is
    // still being edited.
    QCOMPARE(error.isEmpty() ? column(w.data, QStringLiteral("C")).value(0) : error, stored);
}

void TestClientDataSet::sortByTwoColumnsAndBack()
{
    testsupport::TestDatabase db;
    // By city and then name, RJ gives ANA (2), ANA (5), CAIO (3) and SP gives ANA (4), BIA (1).
    // Records 2 and 5 are equal in both columns and must keep the order in which they were read.
    addPeople(db, {"1, 'BIA', 'SP'", "2, 'ANA', 'RJ'", "3, 'CAIO', 'RJ'", "4, 'ANA', 'SP'", "5, 'ANA', 'RJ'"});
    testsupport::CachedTable w(db);
    w.open(kAllPeople);

    w.data.SetIndexFieldNames(QStringLiteral("CIDADE;NOME"));
    QCOMPARE(column(w.data, QStringLiteral("ID")), (QStringList{"2", "5", "3", "4", "1"}));  // 2 and 5 tie

    // A stored record takes its place in the order, and the cursor goes with it.
    w.data.Last();
    w.data.Edit();
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("AAA"));
    w.data.Post();
    QCOMPARE(column(w.data, QStringLiteral("ID")), (QStringList{"2", "5", "3", "1", "4"}));
    QCOMPARE(w.data.RecNo(), 4);

    // An empty list of names returns to the order in which the records were read.
    w.data.SetIndexFieldNames(QString());
    QCOMPARE(column(w.data, QStringLiteral("ID")), (QStringList{"1", "2", "3", "4", "5"}));
}

void TestClientDataSet::portugueseOrder()
{
    testsupport::TestDatabase db;
    // By character code Á and É would come after Z. Here they sort as A and E, so the second
    // letter decides: ÁGUA before ANA by G and N, ÉDEN before EVA by D and V.
    addPeople(db, {"1, 'ZÉ', ''", "2, 'EVA', ''", "3, 'ÁGUA', ''", "4, 'ÉDEN', ''", "5, 'ANA', ''"});
    testsupport::CachedTable w(db);
    w.open(kAllPeople);

    w.data.SetIndexFieldNames(QStringLiteral("NOME"));

    QCOMPARE(column(w.data, QStringLiteral("NOME")), (QStringList{"ÁGUA", "ANA", "ÉDEN", "EVA", "ZÉ"}));
}

void TestClientDataSet::indexFieldRefused_data()
{
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("named");
    QTest::newRow("memo") << "OBS" << "OBS";
    // The first name is acceptable, so this row shows that a list is taken whole or not at all.
    QTest::newRow("memo after a good one") << "NOME;OBS" << "OBS";
    QTest::newRow("unknown column") << "NADA" << "NADA";
}

void TestClientDataSet::indexFieldRefused()
{
    QFETCH(QString, names);
    QFETCH(QString, named);
    testsupport::TestDatabase db;
    // Stored with ID 2 first, so that the order by ID can be told from the order of reading.
    addPeople(db, {"2, 'B', ''", "1, 'A', ''"});
    testsupport::CachedTable w(db);
    w.open(kAllPeople);
    w.data.SetIndexFieldNames(QStringLiteral("ID"));

    const QString error = errorOf([&] { w.data.SetIndexFieldNames(names); });

    QVERIFY2(error.contains(named), qPrintable(error));
    // A refused list leaves both the previous index names and the previous order of the records in
    // place.
    QCOMPARE(w.data.IndexFieldNames(), QStringLiteral("ID"));
    QCOMPARE(column(w.data, QStringLiteral("ID")), (QStringList{"1", "2"}));
}

void TestClientDataSet::locateInCurrentOrder_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<unsigned>("options");
    QTest::addColumn<QString>("found");  // the ID, or empty when nothing matches

    const unsigned anyStart = dataset::CaseInsensitive | dataset::PartialKey;
    QTest::newRow("start, any case") << "" << "NOME" << QStringList{"JO"} << anyStart << "1";
    // The same search as the row before finds another record, because the first match is taken in
    // the current order. By name the records run Jo (4), joana (2), JOSE (1), MARIA (3).
    QTest::newRow("start, any case, by name") << "NOME" << "NOME" << QStringList{"JO"} << anyStart << "4";
    QTest::newRow("whole text, any case") << "" << "NOME" << QStringList{"JOANA"} << unsigned(dataset::CaseInsensitive) << "2";
    QTest::newRow("whole text, its case") << "" << "NOME" << QStringList{"JOANA"} << 0u << "";
    // JOSE contains OSE but does not begin with it, so a partial search finds nothing.
    QTest::newRow("start only") << "" << "NOME" << QStringList{"OSE"} << anyStart << "";
    QTest::newRow("integer") << "" << "ID" << QStringList{"3"} << 0u << "3";
    // Both fields must match the same record: RJ leaves 2 and 4, and 2 is read first.
    QTest::newRow("two fields") << "" << "CIDADE;NOME" << QStringList{"RJ", "JO"} << anyStart << "2";
    QTest::newRow("two fields, by name") << "NOME" << "CIDADE;NOME" << QStringList{"RJ", "JO"} << anyStart << "4";
}

void TestClientDataSet::locateInCurrentOrder()
{
    QFETCH(QString, index);
    QFETCH(QString, fields);
    QFETCH(QStringList, values);
    QFETCH(unsigned, options);
    QFETCH(QString, found);
    testsupport::TestDatabase db;
    addPeople(db, {"1, 'JOSE', 'SP'", "2, 'joana', 'RJ'", "3, 'MARIA', 'SP'", "4, 'Jo', 'RJ'"});
    testsupport::CachedTable w(db);
    w.open(kAllPeople);
    w.data.SetIndexFieldNames(index);
    // Puts the cursor on ID 3, behind the other matches in either order. Finding one of them shows
    // that Locate searches from the first record and not from the cursor.
    w.data.Locate(QStringLiteral("ID"), {QStringLiteral("3")});  // start after the first matches

    const bool located = w.data.Locate(fields, values, options);

    QCOMPARE(located, !found.isEmpty());
    // When nothing matches, the cursor must still be on ID 3.
    QCOMPARE(w.data.FieldByName(QStringLiteral("ID")).AsString(), found.isEmpty() ? QStringLiteral("3") : found);
}

void TestClientDataSet::locateRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("memo") << "OBS" << "X" << "O campo OBS é do tipo memorando e não pode ser usado na busca";
    QTest::newRow("not a number") << "ID" << "abc" << "'abc' não é um valor válido para o campo ID";
}

void TestClientDataSet::locateRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    testsupport::TestDatabase db;
    addPeople(db, {"1, 'A', ''", "2, 'B', ''"});
    testsupport::CachedTable w(db);
    w.open(kAllPeople);
    // Moves off the first record, so that a cursor reset by the failed search would show as RecNo
    // 1.
    w.data.Last();

    QCOMPARE(errorOf([&] { w.data.Locate(field, {value}); }), message);
    QCOMPARE(w.data.RecNo(), 2);
}

void TestClientDataSet::bookmarkSurvivesSort()
{
    testsupport::TestDatabase db;
    addPeople(db, {"1, 'D', ''", "2, 'C', ''", "3, 'B', ''", "4, 'A', ''"});
    testsupport::CachedTable w(db);
    w.open(kAllPeople);
    // The second record is ID 2, named C. Sorted by name the records become A, B, C, D, which puts
    // it third.
    w.data.SetRecNo(2);
    const dataset::Bookmark mark = w.data.GetBookmark();

    w.data.SetIndexFieldNames(QStringLiteral("NOME"));
    QCOMPARE(w.data.RecNo(), 3);  // the cursor stays on its record
    w.data.First();
    // The bookmark has to lead to the same record, not to the second place where it was taken.
    w.data.GotoBookmark(mark);

    QCOMPARE(w.data.FieldByName(QStringLiteral("ID")).AsString(), QStringLiteral("2"));
    QVERIFY(w.data.BookmarkValid(mark));
    // Refresh reads the records anew, so a bookmark taken before it no longer counts as valid,
    // although the row is still in the table.
    w.data.Refresh();
    QVERIFY(!w.data.BookmarkValid(mark));
}

void TestClientDataSet::refreshReadsAgainButNotOverPendingChanges()
{
    testsupport::TestDatabase db;
    db.exec(kPeople);
    // Gives the server a reason to refuse the second record with ID 1 further down.
    db.exec(QStringLiteral("ALTER TABLE PESSOAS ADD CONSTRAINT UQ_ID UNIQUE (ID)"));
    db.exec(QStringLiteral("INSERT INTO PESSOAS (ID, NOME) VALUES (2, 'B')"));
    testsupport::CachedTable w(db);
    w.sendEachChange();
    w.open(kAllPeople);
    w.data.SetIndexFieldNames(QStringLiteral("NOME"));
    // Keeps the address, to check that Refresh reuses the field objects. Code holding a reference
    // to a field depends on that.
    const dataset::Field* nome = &w.data.FieldByName(QStringLiteral("NOME"));
    // Added through the test database while the data set is open, so only a new reading can show
    // it. It must then come before B, as the order by name still applies.
    db.exec(QStringLiteral("INSERT INTO PESSOAS (ID, NOME) VALUES (1, 'A')"));

    w.data.Refresh();
    QCOMPARE(column(w.data, QStringLiteral("NOME")), (QStringList{"A", "B"}));
    QCOMPARE(&w.data.FieldByName(QStringLiteral("NOME")), nome);  // fields kept

    w.data.Insert();
    w.data.FieldByName(QStringLiteral("ID")).SetAsInteger(1);
    w.data.Post();  // refused: duplicate
    // The refused record stays in the cache as a pending change, which is what makes Refresh
    // decline.
    QCOMPARE(w.data.ChangeCount(), 1);
    QCOMPARE(errorOf([&] { w.data.Refresh(); }),
             QStringLiteral("Existem alterações pendentes; grave-as ou cancele-as antes de atualizar"));
    // A, B and the refused insert: the failed Refresh has dropped nothing.
    QCOMPARE(w.data.RecordCount(), 3);
}

void TestClientDataSet::memoInlineOrAsBlob_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("inlined");
    QTest::newRow("fits a VARCHAR") << 2000 << true;
    QTest::newRow("longer than a message") << 20000 << false;
}

void TestClientDataSet::memoInlineOrAsBlob()
{
    QFETCH(int, length);
    QFETCH(bool, inlined);
    testsupport::TestDatabase db;
    db.exec(kPeople);
    testsupport::CachedTable w(db);
    // The repeated piece has five characters, so 400 or 4000 copies give exactly the length asked
    // for. Its accented letters would show a mistake in the conversion.
    const QString memo = QStringLiteral("AÇÃO ").repeated(length / 5);
    {
        fb::Query insert(&w.database, &w.transaction);
        insert.setSql(QStringLiteral("INSERT INTO PESSOAS (ID, OBS) VALUES (:ID, :OBS)"));
        insert.prepare();
        insert.setParam(QStringLiteral("ID"), std::int64_t(1));
        insert.setParam(QStringLiteral("OBS"), memo);
        insert.execSql();
        // The second record has a null memo, to see that it stays null on either way of reading.
        insert.setParam(QStringLiteral("ID"), std::int64_t(2));
        insert.setParam(QStringLiteral("OBS"), fb::Value{});
        insert.execSql();
        w.transaction.commit();
    }
    w.table.setSql(kAllPeople);

    // Opens the provider directly, because the data set does not show how the memo travels.
    const dataset::ReadCursor cursor = w.provider.Open(QString(), {});
    // The query's own column tells whether the memo comes inline as a VARCHAR. The cursor's
    // description says blob in both cases, so the field remains a Memo whichever way was used.
    QCOMPARE(cursor.query->columns()[3].type == SQL_VARYING, inlined);
    QCOMPARE(cursor.columns[3].type, unsigned(SQL_BLOB));

    w.data.Open();
    QCOMPARE(w.data.FieldByName(QStringLiteral("OBS")).DataType(), FieldType::Memo);
    QCOMPARE(w.data.FieldByName(QStringLiteral("OBS")).AsStringAt(0), memo);
    QVERIFY(w.data.FieldByName(QStringLiteral("OBS")).IsNullAt(1));
}

// The second reading of a statement reuses the memo widths of the first; a memo
// another connection made longer in between still comes whole.
void TestClientDataSet::memoGrownSinceTheLastReadingIsReadWhole()
{
    testsupport::TestDatabase db;
    db.exec(kPeople);
    db.exec(QStringLiteral("INSERT INTO PESSOAS (ID, OBS) VALUES (1, 'curto')"));
    testsupport::CachedTable w(db);
    w.table.setSql(kAllPeople);
    // The first reading finds out how wide the memos are; the check below makes sure that another
    // one takes that width over. Without it the rest of the test would prove nothing.
    w.data.Open();
    w.data.Close();
    QVERIFY(w.provider.Open(QString(), {}).widthsRemembered);

    // 330 characters, against the five of the memo that the remembered width was found with.
    const QString longo = QString::fromUtf8("ação longa ").repeated(30);
    db.exec(QStringLiteral("UPDATE PESSOAS SET OBS = '%1'").arg(longo));
    w.transaction.commit();  // a new snapshot sees the change
    w.data.Open();

    // The whole text must arrive, not a piece cut to the old width.
    QCOMPARE(w.data.FieldByName(QStringLiteral("OBS")).AsStringAt(0), longo);
    w.data.Close();
    w.data.Open();  // widths found again and remembered
    QCOMPARE(w.data.FieldByName(QStringLiteral("OBS")).AsStringAt(0), longo);
}

void TestClientDataSet::cancelledOpenLeavesItClosed()
{
    testsupport::TestDatabase db;
    db.exec(kPeople);
    // Crossing the system table with itself supplies enough rows for a single INSERT to make 5000
    // records.
    db.exec(QStringLiteral("INSERT INTO PESSOAS (ID, NOME) SELECT FIRST 5000 ROW_NUMBER() OVER (), 'N' "
                           "FROM RDB$FIELDS A CROSS JOIN RDB$FIELDS B"));
    testsupport::CachedTable w(db);
    w.table.setSql(kAllPeople);
    std::vector<std::int64_t> reported;
    bool cancel = true;
    // Returning false asks for the reading to stop. The flag is captured by reference, so the test
    // can change the answer later without installing another handler.
    w.data.SetOnFetchProgress([&](std::int64_t rows) {
        reported.push_back(rows);
        return !cancel;
    });

    // Stopping is reported as EAbort and leaves the data set as if it had never been opened:
    // inactive, without fields or records.
    QVERIFY_THROWS_EXCEPTION(sys::EAbort, w.data.Open());
    QVERIFY(!w.data.Active());
    QVERIFY(w.data.Fields().empty());
    QCOMPARE(w.data.RecordCount(), 0);
    // One report, made partway through, shows that the reading ended at the first refusal and did
    // not run on to the last record.
    QCOMPARE(reported.size(), std::size_t(1));
    QVERIFY(reported.front() > 0 && reported.front() < 5000);

    cancel = false;
    w.data.Open();
    QCOMPARE(w.data.RecordCount(), 5000);
    cancel = true;
    // A cancelled Refresh also closes the data set, even though it had been fully read before.
    QVERIFY_THROWS_EXCEPTION(sys::EAbort, w.data.Refresh());
    QVERIFY(!w.data.Active());
}

void TestClientDataSet::notificationsReachTheDataSource()
{
    testsupport::TestDatabase db;
    addPeople(db, {"1, 'A', ''", "2, 'B', ''", "3, 'C', ''"});
    testsupport::CachedTable w(db);
    w.table.setSql(kAllPeople);
    dataset::DataSource ds(&w.data);
    QStringList seen;
    ds.SetOnStateChange([&] { seen << QStringLiteral("state"); });
    ds.SetOnDataChange([&](dataset::Field* f) { seen << (f ? QStringLiteral("data ") + f->FieldName() : QStringLiteral("data")); });
    // Reads the field inside the handler: "update X" shows that the new value is already in place
    // when a Post asks for the last changes.
    ds.SetOnUpdateData([&] { seen << QStringLiteral("update ") + w.data.FieldByName(QStringLiteral("NOME")).AsString(); });

    w.data.Open();
    w.data.Edit();
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("X"));
    w.data.Post();
    // Open gives state and data, and Edit the same pair. Setting the field gives "data NOME", and
    // Post gives the update, then state and data. The update must come before the state change,
    // while the record can still take values.
    QCOMPARE(seen, (QStringList{"state", "data", "state", "data", "data NOME", "update X", "state", "data"}));

    seen.clear();
    w.data.DisableControls();
    w.data.Next();
    w.data.Next();
    // The two moves are held back while controls are disabled, and enabling them again sends a
    // single notification for both.
    QCOMPARE(seen, QStringList());
    w.data.EnableControls();
    QCOMPARE(seen, QStringList{"data"});
}

void TestClientDataSet::insertGoesBeforeCurrentAndCancelRemovesIt()
{
    testsupport::TestDatabase db;
    addPeople(db, {"1, 'A', ''", "2, 'B', ''"});
    testsupport::CachedTable w(db);
    w.open(kAllPeople);
    w.data.Last();

    w.data.Insert();
    // The new record takes the place of the current one, the second, and pushes B to the third.
    QCOMPARE(w.data.RecNo(), 2);
    QCOMPARE(w.data.RecordCount(), 3);
    QVERIFY(w.data.FieldByName(QStringLiteral("ID")).IsNull());
    w.data.Cancel();

    QCOMPARE(column(w.data, QStringLiteral("ID")), (QStringList{"1", "2"}));
    // Cancelling takes the empty record out and puts the cursor back on B, with nothing left to
    // send.
    QCOMPARE(w.data.RecNo(), 2);
    QCOMPARE(w.data.ChangeCount(), 0);

    w.data.Insert();
    w.data.FieldByName(QStringLiteral("ID")).SetAsInteger(9);
    w.data.Post();
    QCOMPARE(w.data.ChangeCount(), 1);
    w.data.Delete();  // an insert never sent leaves nothing to send
    QCOMPARE(w.data.ChangeCount(), 0);
}

// What the program fills in as an insert begins (a number, today's date) is no typing:
// a second Insert cancels the untouched record instead of storing it.
void TestClientDataSet::defaultsOfANewRecordAreNoChange()
{
    testsupport::TestDatabase db;
    addPeople(db, {"1, 'A', ''"});
    testsupport::CachedTable w(db);
    w.open(kAllPeople);
    w.sendEachChange();
    dataset::DataSource ds(&w.data);
    // Runs while Insert() is still at work, as a program's own handler would when it fills in
    // defaults.
    ds.SetOnStateChange([&] {
        if (w.data.State() == dataset::DataSetState::Insert)
            w.data.FieldByName(QStringLiteral("ID")).SetAsInteger(99);
    });

    w.data.Insert();
    // The record already holds 99 but does not count as changed; that is what lets the next Insert
    // discard it.
    QVERIFY(!w.data.Modified());
    QCOMPARE(w.data.FieldByName(QStringLiteral("ID")).AsInteger(), 99);
    w.data.Insert();
    // The stored record and the second new one. Had the first been kept, there would be three, and
    // the table would hold 99 as well.
    QCOMPARE(w.data.RecordCount(), 2);
    QCOMPARE(db.rows(QStringLiteral("SELECT ID FROM PESSOAS")), QStringList{"1"});

    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("B"));
    QVERIFY(w.data.Modified());
    // Leaving the typed record stores it with its default ID, 99. Cancel then removes just the
    // third record, which this call began.
    w.data.Insert();  // a typed record is stored when left
    w.data.Cancel();
    QCOMPARE(db.rows(QStringLiteral("SELECT ID, NOME FROM PESSOAS ORDER BY ID")), QStringList({"1|A", "99|B"}));
}

void TestClientDataSet::errorOfAfterPostReachesTheCaller()
{
    testsupport::TestDatabase db;
    addPeople(db, {"1, 'A', ''"});
    testsupport::CachedTable w(db);
    w.open(kAllPeople);
    // Thrown after the record has been stored, so it must not undo the Post. The caller gets the
    // message, while the data set is back in Browse with the new value and one pending change.
    w.data.SetAfterPost([](ClientDataSet&) { throw sys::Exception(QStringLiteral("falha ao gravar")); });

    w.data.Edit();
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Z"));

    QCOMPARE(errorOf([&] { w.data.Post(); }), QStringLiteral("falha ao gravar"));
    QCOMPARE(w.data.State(), dataset::DataSetState::Browse);
    QCOMPARE(w.data.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Z"));
    QCOMPARE(w.data.ChangeCount(), 1);
}

void TestClientDataSet::cursorStaysWhileTheRecordIsStored()
{
    testsupport::TestDatabase db;
    addPeople(db, {"1, 'A', ''", "2, 'B', ''"});
    testsupport::CachedTable w(db);
    w.table.setSql(kAllPeople);
    dataset::DataSource ds(&w.data);
    // Tries to move away in the middle of Post, when the data set asks for the last values.
    ds.SetOnUpdateData([&] { w.data.First(); });  // walking by moving would store the record again
    w.data.Open();
    w.data.Last();
    w.data.Edit();
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Z"));

    QCOMPARE(errorOf([&] { w.data.Post(); }),
             QStringLiteral("O registro está sendo gravado: o cursor não pode sair dele agora"));
    // The refused move stops the Post as well: the record stays in editing and the cursor remains
    // on it, so the user can go on from there.
    QCOMPARE(w.data.State(), dataset::DataSetState::Edit);
    QCOMPARE(w.data.RecNo(), 2);
}

// Over a connection that speaks the database's own set, what is stored and read back
// through the cache is what was typed: WIN1252's 0x80 to 0x9F are their own characters.
void TestClientDataSet::singleByteDatabasesKeepTheirCharacters_data()
{
    QTest::addColumn<QString>("charSet");
    // Held as an int, so that the enumeration needs no meta type of its own.
    QTest::addColumn<int>("wire");
    QTest::addColumn<QString>("text");
    QTest::newRow("ISO8859_1") << "ISO8859_1" << int(fb::WireCharSet::Latin1) << QString::fromUtf8("JOÃO ÇÉÑ ü ÿ");
    // The euro sign, the curly quotes, the dash and Š lie in the range where Latin-1 has control
    // characters, so reading these bytes as Latin-1 would lose them.
    QTest::newRow("WIN1252") << "WIN1252" << int(fb::WireCharSet::Win1252) << QString::fromUtf8("R€ “AÇÃO” – Š");
}

void TestClientDataSet::singleByteDatabasesKeepTheirCharacters()
{
    QFETCH(QString, charSet);
    QFETCH(int, wire);
    QFETCH(QString, text);
    testsupport::TestDatabase db;
    // Comes before the table is created, because a new default applies to columns made afterwards.
    db.exec(QStringLiteral("ALTER DATABASE SET DEFAULT CHARACTER SET ") + charSet);
    db.exec(kPeople);
    testsupport::CachedTable w(db);
    // Closed and opened again so that the connection is made with the setting on.
    w.database.close();
    w.database.setFollowDatabaseCharSet(true);
    w.database.open();
    QCOMPARE(int(w.database.charSet()), wire);
    w.sendEachChange();
    w.open(kAllPeople);
    w.data.Insert();
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(text);
    w.data.FieldByName(QStringLiteral("OBS")).SetAsString(text);
    w.data.Post();
    // Each change is sent as it is posted, and a refusal would be left here.
    QCOMPARE(w.provider.LastError(), QString());
    // The text is now part of the statement, so its conversion is tested along with that of the
    // values.
    w.open(QStringLiteral("SELECT * FROM PESSOAS WHERE NOME = '") + text + QStringLiteral("'"));
    QCOMPARE(column(w.data, QStringLiteral("NOME")), QStringList{text});
    QCOMPARE(column(w.data, QStringLiteral("OBS")), QStringList{text});
    QCOMPARE(db.rows(QStringLiteral("SELECT NOME FROM PESSOAS")), QStringList{text});  // read over UTF8
}

// A text beyond Latin-1 has no Latin-1 bytes; the record being edited gives its
// buffer's texts, not the cached ones.
void TestClientDataSet::textBytesOfStoredAndEditedRecords()
{
    testsupport::TestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE T (C VARCHAR(10), N NUMERIC(10,2))"));
    db.exec(QStringLiteral("INSERT INTO T VALUES ('a', 1.5)"));
    db.exec(QStringLiteral("INSERT INTO T VALUES ('b', 2)"));
    testsupport::CachedTable w(db);
    w.open(QStringLiteral("SELECT * FROM T"));
    dataset::Field& c = w.data.FieldByName(QStringLiteral("C"));
    dataset::Field& n = w.data.FieldByName(QStringLiteral("N"));
    w.data.Edit();
    // The euro sign is beyond Latin-1, so once posted this text has no single-byte form.
    c.SetAsString(QString::fromUtf8("€ 5"));
    w.data.Post();
    w.data.Next();
    w.data.Edit();
    c.SetAsString(QString::fromUtf8("ÿ"));
    n.SetAsString(QStringLiteral("7,25"));

    QByteArray bytes("x");
    // A refusal must leave the buffer as it was, so that the caller can fall back to another way
    // of writing the text.
    QVERIFY(!c.AppendStringAt(0, bytes));
    QVERIFY(!c.AppendEditTextAt(0, bytes));
    QCOMPARE(bytes, QByteArray("x"));
    QVERIFY(c.AppendStringAt(1, bytes) && n.AppendStringAt(1, bytes) && n.AppendEditTextAt(1, bytes));
    // Still in editing, the second record gives its typed values: ÿ as the single byte FF, then
    // 7,25 once as text and once as editing text.
    QCOMPARE(bytes, QByteArray("x\xFF" "7,25" "7,25"));
    w.data.Cancel();
    bytes.clear();
    QVERIFY(c.AppendStringAt(1, bytes) && n.AppendStringAt(1, bytes) && n.AppendEditTextAt(1, bytes));
    // After Cancel the cached values are back. The number 2 has no decimals as plain text but both
    // of them as editing text.
    QCOMPARE(bytes, QByteArray("b" "2" "2,00"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the test class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_dataset_clientdataset.moc"
