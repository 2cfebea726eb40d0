/*
 * Runs fb::Query against a real Firebird server and checks binding, fetching, column descriptions
 * and error reports. Qt Test calls init before each test function and each data row, so each
 * starts with a fresh database and can create its own table T. Tables and fixed rows are usually
 * made through db, and the statement under test then runs on a Connection, which pairs a database
 * with a transaction. Checks on that same connection see its changes without a commit. A query
 * goes through setSql, setParam and then open with next, or execSql for statements without a
 * result set.
 */
#include "FbTest.h"

#include <ibase.h>

using fbtest::errorOf;
using fbtest::integer;
using testsupport::Connection;

// Lets fb::Value be a column of test data, which Qt Test stores by its meta type between addColumn
// and QFETCH.
Q_DECLARE_METATYPE(fb::Value)

namespace {

// Gives 256 * times bytes, running from 0 to 255 over and over. The zero bytes would expose code
// that treats binary data as a C string, and the high ones any character conversion.
QByteArray everyByte(int times)
{
    QByteArray bytes;
    for (int i = 0; i < 256 * times; ++i)
        bytes.append(char(i % 256));
    return bytes;
}

} // namespace

class TestQuery : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db;

    // Rows of a single-column table T (ID), read back in order.
    QList<std::int64_t> ids(Connection& c)
    {
        // Uses the caller's transaction, so it also sees changes that the caller has not committed
        // yet.
        fb::Query query(&c.database, &c.transaction);
        query.setSql("SELECT ID FROM T ORDER BY ID");
        query.open();
        QList<std::int64_t> result;
        while (query.next())
            result.append(query.asInt64(0));
        return result;
    }

private slots:
    void init() { TABLARO_FRESH_DATABASE(db); }
    void cleanup() { db.reset(); }

    // Each row gives a column type, a value to store and the description expected for the column:
    // the SQL type code, the subtype and the scale. The null rows expect the same description as
    // those with a value, because it comes from the column and not from its content.
    void valuesRoundTripAndColumnsDescribeTheirType_data()
    {
        QTest::addColumn<QString>("columnType");
        QTest::addColumn<fb::Value>("value");
        QTest::addColumn<unsigned>("type");
        QTest::addColumn<int>("subType");
        QTest::addColumn<int>("scale");

        const QString accented = QString::fromUtf8("AÇÃO ÁÇÃÉÑ ç ã é");
        // The sentence has 22 characters, so this makes 88,000. A blob segment's length is a
        // 16-bit number, at most 65,535, so the text cannot pass in a single segment.
        const QString longText = QString::fromUtf8("Observação número um; ").repeated(4000);  // many blob segments

        QTest::newRow("INTEGER") << "INTEGER" << fb::Value(std::int64_t(-42)) << unsigned(SQL_LONG) << 0 << 0;
        QTest::newRow("INTEGER null") << "INTEGER" << fb::Value() << unsigned(SQL_LONG) << 0 << 0;
        QTest::newRow("SMALLINT") << "SMALLINT" << fb::Value(std::int64_t(7)) << unsigned(SQL_SHORT) << 0 << 0;
        // Close to the top of the signed 64-bit range, about 9.22 * 10^18, so a value cut to 32
        // bits on the way would show.
        QTest::newRow("BIGINT") << "BIGINT" << fb::Value(std::int64_t(9000000000000000000)) << unsigned(SQL_INT64) << 0 << 0;
        // With no decimals the value comes back as a plain integer, not a Decimal. Subtype 1 still
        // tells NUMERIC from SMALLINT, which has the same storage type and subtype 0; DECIMAL has
        // subtype 2.
        QTest::newRow("NUMERIC(4,0)") << "NUMERIC(4,0)" << fb::Value(std::int64_t(1234)) << unsigned(SQL_SHORT) << 1 << 0;
        QTest::newRow("NUMERIC(9,0)") << "NUMERIC(9,0)" << fb::Value(std::int64_t(123456789)) << unsigned(SQL_LONG) << 1 << 0;
        // A Decimal holds the unscaled integer and the number of decimals: {123456, 2} is 1234.56.
        // The column's scale has the opposite sign, -2, as the server reports it.
        QTest::newRow("NUMERIC(10,2)") << "NUMERIC(10,2)" << fb::Value(fb::Decimal{123456, 2}) << unsigned(SQL_INT64) << 1 << -2;
        // The smallest step of this type, -0.000001: the sign must survive although the whole part
        // is zero.
        QTest::newRow("NUMERIC(18,6)") << "NUMERIC(18,6)" << fb::Value(fb::Decimal{-1, 6}) << unsigned(SQL_INT64) << 1 << -6;
        QTest::newRow("DECIMAL(18,2)") << "DECIMAL(18,2)" << fb::Value(fb::Decimal{-999999999999, 2}) << unsigned(SQL_INT64) << 2 << -2;
        QTest::newRow("DECIMAL(18,2) null") << "DECIMAL(18,2)" << fb::Value() << unsigned(SQL_INT64) << 2 << -2;
        QTest::newRow("DOUBLE PRECISION") << "DOUBLE PRECISION" << fb::Value(3.25) << unsigned(SQL_DOUBLE) << 0 << 0;
        QTest::newRow("DATE") << "DATE" << fb::Value(QDate(2010, 3, 5)) << unsigned(SQL_TYPE_DATE) << 0 << 0;
        // Lies before the Gregorian calendar reform of 1582. QDate applies the Gregorian rules to
        // earlier dates too, so a conversion that changed to Julian ones would give another day.
        QTest::newRow("DATE long ago") << "DATE" << fb::Value(QDate(1500, 12, 31)) << unsigned(SQL_TYPE_DATE) << 0 << 0;
        QTest::newRow("DATE null") << "DATE" << fb::Value() << unsigned(SQL_TYPE_DATE) << 0 << 0;
        QTest::newRow("TIME") << "TIME" << fb::Value(QTime(13, 45, 30, 250)) << unsigned(SQL_TYPE_TIME) << 0 << 0;
        QTest::newRow("TIMESTAMP") << "TIMESTAMP" << fb::Value(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 999)))
                                   << unsigned(SQL_TIMESTAMP) << 0 << 0;
        QTest::newRow("VARCHAR accented") << "VARCHAR(50)" << fb::Value(accented) << unsigned(SQL_VARYING) << 0 << 0;
        // An empty text must not turn into null on the way, nor a null into an empty text; this
        // row and the next keep the two apart.
        QTest::newRow("VARCHAR empty") << "VARCHAR(50)" << fb::Value(QString("")) << unsigned(SQL_VARYING) << 0 << 0;
        QTest::newRow("VARCHAR null") << "VARCHAR(50)" << fb::Value() << unsigned(SQL_VARYING) << 0 << 0;
        // The server pads CHAR(10) with spaces to its full length; the value read back must have
        // lost them.
        QTest::newRow("CHAR right-trimmed") << "CHAR(10)" << fb::Value(QString::fromUtf8("ção")) << unsigned(SQL_TEXT) << 0 << 0;
        QTest::newRow("text blob") << "BLOB SUB_TYPE TEXT" << fb::Value(longText) << unsigned(SQL_BLOB) << 1 << 0;
        QTest::newRow("text blob null") << "BLOB SUB_TYPE TEXT" << fb::Value() << unsigned(SQL_BLOB) << 1 << 0;
        // 300 rounds of 256 bytes are 76,800 bytes, again more than a single segment can hold.
        QTest::newRow("binary blob") << "BLOB SUB_TYPE 0" << fb::Value(fb::Binary{everyByte(300)}) << unsigned(SQL_BLOB) << 0 << 0;
        QTest::newRow("BOOLEAN") << "BOOLEAN" << fb::Value(true) << unsigned(SQL_BOOLEAN) << 0 << 0;
        QTest::newRow("BOOLEAN false") << "BOOLEAN" << fb::Value(false) << unsigned(SQL_BOOLEAN) << 0 << 0;
    }

    void valuesRoundTripAndColumnsDescribeTheirType()
    {
        QFETCH(QString, columnType);
        QFETCH(fb::Value, value);
        QFETCH(unsigned, type);
        QFETCH(int, subType);
        QFETCH(int, scale);
        // Made through db and not on c: Firebird completes a CREATE TABLE at commit, so the table
        // has to be committed before the insert on c can use it.
        db->exec("CREATE TABLE T (C " + columnType + ")");
        Connection c(*db);
        fb::Query insert(&c.database, &c.transaction);
        insert.setSql("INSERT INTO T (C) VALUES (:C)");
        insert.setParam("C", value);
        insert.execSql();
        QCOMPARE(insert.rowsAffected(), 1);

        // Shares the insert's transaction, which is still open, and so finds the row without a
        // commit.
        fb::Query select(&c.database, &c.transaction);
        select.setSql("SELECT C AS VALOR FROM T");
        select.open();
        QVERIFY(select.next());

        QCOMPARE(select.value(0), value);
        // Checked apart from the value, so that isNull on the query and fb::isNull on the value
        // cannot disagree.
        QCOMPARE(select.isNull(0), fb::isNull(value));
        const fb::Column& column = select.columns().at(0);
        QCOMPARE(column.type, type);
        QCOMPARE(column.subType, subType);
        QCOMPARE(column.scale, scale);
        // The alias in the SELECT changes the column's name only; field and relation still lead
        // back to column C of table T.
        QCOMPARE(column.name, QString("VALOR"));
        QCOMPARE(column.field, QString("C"));
        QCOMPARE(column.relation, QString("T"));
        // T.C was declared without NOT NULL, so the column is nullable even in the rows that store
        // a value.
        QVERIFY(column.nullable);
        QVERIFY(!select.next());
    }

    // text() hands out the bytes of a field, while asString() gives a QString. The two columns
    // show the difference between CHAR, which loses its padding, and VARCHAR, which keeps a
    // trailing space that belongs to the value.
    void textIsReadInPlaceAsUtf8()
    {
        db->exec("CREATE TABLE T (C CHAR(10), V VARCHAR(10))");
        db->exec(QString::fromUtf8("INSERT INTO T VALUES ('ção', 'Ñandú ')"));
        Connection c(*db);
        fb::Query select(&c.database, &c.transaction);
        select.setSql("SELECT C, V FROM T");
        select.open();
        QVERIFY(select.next());

        // Three characters but five bytes, as ç and ã take two each in UTF-8. The size must count
        // bytes, or the text would be cut.
        QCOMPARE(QByteArray(select.text(0).data(), qsizetype(select.text(0).size())), QByteArray("ção"));
        QCOMPARE(select.columns().at(0).length, 40u);  // four bytes a character in UTF8
        QCOMPARE(QByteArray(select.text(1).data(), qsizetype(select.text(1).size())), QByteArray("Ñandú "));
        QCOMPARE(select.asString(1), QString::fromUtf8("Ñandú "));
        // "Ñandú " is six characters with its space: eight bytes as UTF-8 on the client, six in
        // the table at one byte a character.
        QCOMPARE(integer(c.scalar("SELECT OCTET_LENGTH(V) FROM T")), 6);  // stored as Latin-1
    }

    void temporalValuesAgreeWithTheServersText_data()
    {
        QTest::addColumn<QString>("sqlType");
        QTest::addColumn<fb::Value>("value");
        QTest::addColumn<QString>("text");

        QTest::newRow("date") << "DATE" << fb::Value(QDate(2010, 3, 5)) << "2010-03-05";
        QTest::newRow("date long ago") << "DATE" << fb::Value(QDate(1500, 12, 31)) << "1500-12-31";
        // The server counts time in ten-thousandths of a second and writes four digits, so 250
        // milliseconds appear as .2500.
        QTest::newRow("time") << "TIME" << fb::Value(QTime(13, 45, 30, 250)) << "13:45:30.2500";
        QTest::newRow("timestamp") << "TIMESTAMP" << fb::Value(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 999)))
                                   << "2024-02-29 23:59:58.9990";
    }

    // A round trip alone would not notice an encoding error that decoding undoes. Here the
    // server's own text is the judge, in both directions.
    void temporalValuesAgreeWithTheServersText()
    {
        QFETCH(QString, sqlType);
        QFETCH(fb::Value, value);
        QFETCH(QString, text);
        Connection c(*db);
        fb::Query query(&c.database, &c.transaction);
        // The first column sends the value and gets the server's text for it; the second sends the
        // text and gets the value back. The inner casts tell the server the types of the two
        // parameters, which it could not infer otherwise.
        query.setSql("SELECT CAST(CAST(:V AS " + sqlType + ") AS VARCHAR(30)), CAST(CAST(:T AS VARCHAR(30)) AS " + sqlType
                     + ") FROM RDB$DATABASE");
        query.setParam("V", value);
        query.setParam("T", text);
        query.open();
        QVERIFY(query.next());

        QCOMPARE(query.asString(0), text);
        QCOMPARE(query.value(1), value);
    }

    void characterOutsideLatin1IsRefusedWithTheServersText_data()
    {
        QTest::addColumn<QString>("columnType");
        QTest::newRow("VARCHAR") << "VARCHAR(50)";
        QTest::newRow("text blob") << "BLOB SUB_TYPE TEXT";
    }

    void characterOutsideLatin1IsRefusedWithTheServersText()
    {
        QFETCH(QString, columnType);
        db->exec("CREATE TABLE T (C " + columnType + ")");
        Connection c(*db);
        fb::Query insert(&c.database, &c.transaction);
        insert.setSql("INSERT INTO T (C) VALUES (:C)");
        // The ç exists in Latin-1 but the euro sign does not, although Windows-1252 has it. The
        // insert must fail and not store a substitute character.
        insert.setParam("C", QString::fromUtf8("Preço: 10 €"));

        const QString error = errorOf([&] { insert.execSql(); });

        QVERIFY2(error.contains("Cannot transliterate character between character sets"), qPrintable(error));
    }

    void namedParameterUsedTwiceBindsBothPlaces()
    {
        db->exec("CREATE TABLE T (ID INTEGER, NOME VARCHAR(30))");
        Connection c(*db);
        fb::Query insert(&c.database, &c.transaction);
        // :NOME and :nome are one parameter with two marks in the statement, so a single setParam
        // has to fill both.
        insert.setSql("INSERT INTO T (ID, NOME)\nVALUES (:ID, :NOME || ' ' || :nome)");
        // The names can be read right after setSql, before any value is set or the statement runs.
        QCOMPARE(insert.paramNames(), QStringList({"ID", "NOME"}));
        insert.setParam("ID", std::int64_t(1));
        insert.setParam("NOME", QString::fromUtf8("JOÃO"));
        insert.execSql();

        QCOMPARE(c.scalar("SELECT NOME FROM T WHERE ID = 1"), fb::Value(QString::fromUtf8("JOÃO JOÃO")));
    }

    void oldValueParametersFindTheRowBeforeTheChange()
    {
        db->exec("CREATE TABLE T (ID INTEGER, NOME VARCHAR(30))");
        db->exec("INSERT INTO T VALUES (1, 'ANA')");
        // Both rows have the name ANA, so the old ID is what decides which one is changed.
        db->exec("INSERT INTO T VALUES (2, 'ANA')");
        Connection c(*db);
        fb::Query update(&c.database, &c.transaction);
        // ID and OLD_ID are two separate parameters: the first carries the new value, the second
        // finds the row by the value it had before.
        update.setSql("UPDATE T SET ID = :ID, NOME = :NOME WHERE ID = :OLD_ID AND NOME = :OLD_NOME");
        update.setParam("ID", std::int64_t(10));
        update.setParam("NOME", QString("BIA"));
        update.setParam("OLD_ID", std::int64_t(2));
        update.setParam("OLD_NOME", QString("ANA"));

        update.execSql();

        QCOMPARE(update.rowsAffected(), 1);
        QCOMPARE(c.scalar("SELECT NOME FROM T WHERE ID = 10"), fb::Value(QString("BIA")));
        // Runs the same statement again with one value changed; the others stay set. No row has ID
        // 99, and the count must fall to 0, not stay at the 1 of the run before.
        update.setParam("OLD_ID", std::int64_t(99));
        update.execSql();
        QCOMPARE(update.rowsAffected(), 0);
    }

    void colonInsideALiteralIsText()
    {
        Connection c(*db);
        fb::Query query(&c.database, &c.transaction);
        // The literal holds two colons, in 10:30 and in :NAO, and neither starts a parameter. The
        // cast gives :SIM a type the server can prepare.
        query.setSql("SELECT 'HORA 10:30 :NAO' || CAST(:SIM AS VARCHAR(5)) FROM RDB$DATABASE");
        QCOMPARE(query.paramNames(), QStringList({"SIM"}));
        query.setParam("SIM", QString("!"));
        query.open();
        QVERIFY(query.next());

        QCOMPARE(query.asString(0), QString("HORA 10:30 :NAO!"));
        // Setting a name that the statement does not have is an error that mentions the name, so a
        // mistyped parameter cannot pass unnoticed.
        QVERIFY(errorOf([&] { query.setParam("NAO", QString("x")); }).contains("NAO"));
    }

    void textIntoANumericParameterIsConvertedByTheServer()
    {
        db->exec("CREATE TABLE T (ID INTEGER, VALOR DECIMAL(18,2), DIA DATE)");
        Connection c(*db);
        fb::Query insert(&c.database, &c.transaction);
        insert.setSql("INSERT INTO T VALUES (:ID, :VALOR, :DIA)");
        // The three values are sent as text although the columns are INTEGER, DECIMAL and DATE;
        // the server converts them by its own rules.
        insert.setParam("ID", QString("7"));
        // Rounded to the column's two decimals: 1234.567 becomes 1234.57, that is Decimal{123457,
        // 2}.
        insert.setParam("VALOR", QString("1234.567"));
        // With dots the server reads day, month, year: 5 March 2010, not 3 May.
        insert.setParam("DIA", QString("05.03.2010"));
        insert.execSql();

        QCOMPARE(c.scalar("SELECT VALOR FROM T"), fb::Value(fb::Decimal{123457, 2}));
        QCOMPARE(c.scalar("SELECT DIA FROM T"), fb::Value(QDate(2010, 3, 5)));
    }

    void deleteByPositionRemovesOnlyThatRow()
    {
        db->exec("CREATE TABLE T (ID INTEGER)");
        for (int id = 1; id <= 5; ++id)
            db->exec(QString("INSERT INTO T VALUES (%1)").arg(id));
        Connection c(*db);

        // ROWS counts from 1 in the order given by ORDER BY, so 3 TO 3 is the third row alone.
        c.exec("DELETE FROM T ORDER BY ID ROWS 3 TO 3");

        QCOMPARE(ids(c), QList<std::int64_t>({1, 2, 4, 5}));
    }

    void alterColumnPositionMovesTheColumn()
    {
        db->exec("CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER)");
        Connection c(*db);
        c.exec("ALTER TABLE T ALTER COLUMN C POSITION 1");
        // The change of the table takes effect at commit; the query below then starts a new
        // transaction and sees the new order.
        c.transaction.commit();

        fb::Query select(&c.database, &c.transaction);
        select.setSql("SELECT * FROM T");
        // Preparing is enough to fill columns(); the statement is not run and no row is fetched.
        select.prepare();
        QStringList names;
        for (const fb::Column& column : select.columns())
            names << column.name;
        QCOMPARE(names, QStringList({"C", "A", "B"}));
    }

    void maxOfAnEmptyTableIsNull()
    {
        db->exec("CREATE TABLE T (ID INTEGER)");
        Connection c(*db);
        fb::Query query(&c.database, &c.transaction);
        query.setSql("SELECT MAX(ID) FROM T");
        query.open();

        // An aggregate without GROUP BY gives one row even for an empty table. Code that wants the
        // next ID must test for null, not for a missing row.
        QVERIFY(query.next());
        QVERIFY(query.isNull(0));
        QVERIFY(!query.next());
    }

    void syntaxErrorCarriesTheServersTextAndTheStatement()
    {
        Connection c(*db);
        fb::Query query(&c.database, &c.transaction);
        query.setSql("SELEC 1 FROM RDB$DATABASE");

        // Starts out empty, so that if open() did not throw, the checks below would fail.
        fb::Error refusal(QString{});
        try {
            query.open();
        } catch (const fb::Error& e) {
            refusal = e;
        }

        QVERIFY2(refusal.message().contains("Token unknown"), qPrintable(refusal.message()));
        // -104 is Firebird's SQL code for a statement it cannot parse. The error also carries the
        // statement as it was given to setSql.
        QCOMPARE(refusal.sqlCode(), -104);
        QCOMPARE(refusal.statement(), QString("SELEC 1 FROM RDB$DATABASE"));
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_fb_query.moc"
