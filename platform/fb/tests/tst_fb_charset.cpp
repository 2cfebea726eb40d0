/*
 * Checks how text travels between QString and a Firebird server under different character sets.
 * The codec and width cases call the conversion functions directly. The others create a database
 * for each data row and talk to it through Conexao, a database and transaction pair whose exec()
 * commits after its statement. Several then read through a second Conexao, so that a mistake made
 * alike in writing and reading on one connection still shows.
 */
#include "FbTest.h"

#include "fb/CharSet.h"

using fbtest::errorOf;
using testsupport::Connection;

namespace {

// Every Latin-1 letter and sign, and ASCII's printable characters.
QString everyLatin1Character()
{
    QString text;
    // Leaves out 0x7F to 0x9F, DEL and the C1 controls: 95 characters up to '~' and 96 from 0xA0
    // make 191, which fits the VARCHAR(300) of the round trip even with an 'x' appended.
    for (char16_t c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c >= 0xA0)
            text += QChar(c);
    return text;
}

// A connection to `path` that follows the database's character set, or not.
struct Conexao {
    fb::Database database;
    // Declared after the database so that it is destroyed first: its destructor may still have to
    // roll back.
    fb::Transaction transaction{&database};

    Conexao(const QString& name, bool follow)
    {
        transaction.setParams({"read_committed", "rec_version", "nowait"});
        database.setParams(testsupport::serverLogin().params());
        database.setDatabaseName(name);
        database.setFollowDatabaseCharSet(follow);
        database.open();
    }

    // Asks the server which set this attachment uses, independently of what Database::charSet()
    // reports on the client.
    std::int64_t charSetIdOnServer()
    {
        fb::Query query(&database, &transaction);
        query.setSql("SELECT MON$CHARACTER_SET_ID FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
        query.open();
        query.next();
        return query.asInt64(0);
    }

    // Runs one statement and commits, so that other connections see the result. A null `text`
    // means the statement has no :T; an empty but non-null one is still bound. When the statement
    // throws, commit() is not reached.
    void exec(const QString& sql, const QString& text = {})
    {
        fb::Query query(&database, &transaction);
        query.setSql(sql);
        if (!text.isNull())
            query.setParam("T", text);
        query.execSql();
        transaction.commit();
    }

    QString text(const QString& sql)
    {
        fb::Query query(&database, &transaction);
        query.setSql(sql);
        query.open();
        return query.next() ? query.asString(0) : QString();
    }
};

} // namespace

class TestCharSet : public QObject {
    Q_OBJECT

    testsupport::ServerFolder folder;

    QString created(const QString& charSet)
    {
        // The counter keeps names apart when a set is used again: ISO8859_1 gives ISO8859_11.fdb
        // as the first file and ISO8859_12.fdb as the second.
        const QString path = folder.file(charSet + QString::number(++count) + ".fdb");
        const testsupport::ServerLogin login = testsupport::serverLogin();
        fb::Database::createDatabase(login.host + ':' + path, login.user, login.password, 16384, charSet);
        return login.host + ':' + path;
    }
    int count = 0;

private slots:
    // `refused` is the character the set cannot hold, empty when the whole text fits; `bytes` is
    // the encoding, with '?' where something did not fit. Only rows without a refusal can be
    // decoded back to the same text.
    void codecs_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refused");

        const auto latin1 = int(fb::WireCharSet::Latin1);
        const auto win1252 = int(fb::WireCharSet::Win1252);
        QTest::newRow("Latin-1 letters") << latin1 << QString::fromUtf8("AÇÃO ç") << QByteArray("A\xC7\xC3O \xE7") << QString();
        QTest::newRow("euro in Latin-1") << latin1 << QString::fromUtf8("R€") << QByteArray("R?") << QString::fromUtf8("€");
        // The emoji is one character but a surrogate pair in QString: it encodes to two '?', while
        // the refusal has to name the whole pair, not its first half.
        QTest::newRow("emoji names both halves") << latin1 << QString::fromUtf8("a😀") << QByteArray("a??")
                                                 << QString::fromUtf8("😀");
        // Latin-1 has a control character at 0x85 and keeps the byte; WIN1252 has the ellipsis
        // there, so the two sets need separate handling.
        QTest::newRow("C1 control in Latin-1") << latin1 << QString(QChar(0x85)) << QByteArray("\x85") << QString();
        QTest::newRow("euro in WIN1252") << win1252 << QString::fromUtf8("R€ ç") << QByteArray("R\x80 \xE7") << QString();
        QTest::newRow("CJK in WIN1252") << win1252 << QString::fromUtf8("中") << QByteArray("?") << QString::fromUtf8("中");
        QTest::newRow("UTF8 holds all") << int(fb::WireCharSet::Utf8) << QString::fromUtf8("中😀")
                                        << QString::fromUtf8("中😀").toUtf8() << QString();
    }

    void codecs()
    {
        QFETCH(int, set);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refused);
        const auto wire = fb::WireCharSet(set);
        QCOMPARE(fb::unencodable(text, wire).value_or(QString()), refused);
        QCOMPARE(fb::encodeText(text, wire), bytes);
        if (refused.isEmpty())
            QCOMPARE(fb::decodeText(std::string_view(bytes.constData(), std::size_t(bytes.size())), wire), text);
    }

    // One table for the widths, by id (a column's description) and by name (the catalogue).
    void bytesPerCharacter_data()
    {
        QTest::addColumn<unsigned>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("bytes");
        QTest::newRow("ISO8859_1") << 21u << "ISO8859_1" << 1;
        QTest::newRow("UNICODE_FSS") << 3u << "UNICODE_FSS" << 3;
        QTest::newRow("UTF8") << 4u << "UTF8" << 4;
        QTest::newRow("BIG_5") << 56u << "BIG_5" << 2;
        QTest::newRow("GBK") << 67u << "GBK" << 2;
        QTest::newRow("CP943C") << 68u << "CP943C" << 2;
        QTest::newRow("GB18030") << 69u << "GB18030" << 4;
    }

    void bytesPerCharacter()
    {
        QFETCH(unsigned, id);
        QFETCH(QString, name);
        QFETCH(int, bytes);
        QCOMPARE(fb::bytesPerCharacter(id), bytes);
        QCOMPARE(fb::bytesPerCharacter(name), bytes);
    }

    void connectionFollowsTheDatabase_data()
    {
        QTest::addColumn<QString>("databaseSet");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<qint64>("expected");

        QTest::newRow("Latin-1") << "ISO8859_1" << "VARCHAR(10)" << true << qint64(21);
        // One UTF8 column moves the whole connection to UTF8 (id 4), since Latin-1 could not carry
        // everything it may hold. The text blob and the OCTETS column in the next rows leave it at
        // 21.
        QTest::newRow("Latin-1, one UTF8 column") << "ISO8859_1" << "VARCHAR(10) CHARACTER SET UTF8" << true << qint64(4);
        QTest::newRow("Latin-1, memo") << "ISO8859_1" << "BLOB SUB_TYPE TEXT" << true << qint64(21);
        QTest::newRow("Latin-1, binary column") << "ISO8859_1" << "VARCHAR(10) CHARACTER SET OCTETS" << true << qint64(21);
        QTest::newRow("UTF8") << "UTF8" << "VARCHAR(10)" << true << qint64(4);
        QTest::newRow("WIN1252") << "WIN1252" << "VARCHAR(10)" << true << qint64(53);
        QTest::newRow("NONE") << "NONE" << "VARCHAR(10)" << true << qint64(0);
        QTest::newRow("not asked to follow") << "ISO8859_1" << "VARCHAR(10)" << false << qint64(4);
    }

    void connectionFollowsTheDatabase()
    {
        QFETCH(QString, databaseSet);
        QFETCH(QString, column);
        QFETCH(bool, follow);
        QFETCH(qint64, expected);
        const QString name = created(databaseSet);
        // This connection is a temporary, gone at the end of the statement. The table has to exist
        // before the next connection opens, because the set is settled by then.
        Conexao(name, false).exec("CREATE TABLE T (C " + column + ")");
        Conexao conexao(name, follow);
        QCOMPARE(conexao.charSetIdOnServer(), expected);
        // Client and server have to agree on the set, or text would be decoded with the wrong
        // table.
        QCOMPARE(fb::charSetId(conexao.database.charSet()), unsigned(expected));
    }

    // Stored through a Latin-1 connection, every character reads back the same through
    // UTF8: nothing became '?'.
    void latin1TextRoundTrips()
    {
        const QString name = created("ISO8859_1");
        const QString every = everyLatin1Character();
        Conexao latin1(name, true);
        QCOMPARE(latin1.database.charSet(), fb::WireCharSet::Latin1);
        latin1.exec("CREATE TABLE T (V VARCHAR(300), M BLOB SUB_TYPE TEXT)");
        latin1.exec("INSERT INTO T (V, M) VALUES (:T, :T)", every);
        QCOMPARE(latin1.text("SELECT V FROM T"), every);
        QCOMPARE(latin1.text("SELECT M FROM T"), every);
        // The WHERE has to match the stored text for the 'x' to be appended, so the later check of
        // V also proves comparison with a parameter. :T stands twice and is set once.
        latin1.exec("UPDATE T SET V = :T || 'x' WHERE V = :T", every);
        // Here the server converts from the stored Latin-1 to UTF8, so bytes that merely came back
        // unchanged on the first connection would be found out.
        Conexao utf8(name, false);
        QCOMPARE(utf8.text("SELECT V FROM T"), every + 'x');
        QCOMPARE(utf8.text("SELECT M FROM T"), every);
        QCOMPARE(utf8.text(QString::fromUtf8("SELECT 'ÇÃ' FROM RDB$DATABASE")), QString::fromUtf8("ÇÃ"));
    }

    void unencodableTextIsRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("character");
        QTest::newRow("euro") << QString::fromUtf8("R€ 10") << QString::fromUtf8("€");
        QTest::newRow("emoji") << QString::fromUtf8("oi 😀") << QString::fromUtf8("😀");
        QTest::newRow("CJK") << QString::fromUtf8("中文") << QString::fromUtf8("中");
    }

    void unencodableTextIsRefusedBeforeSending()
    {
        QFETCH(QString, value);
        QFETCH(QString, character);
        const QString name = created("ISO8859_1");
        Conexao latin1(name, true);
        latin1.exec("CREATE TABLE T (V VARCHAR(30), M BLOB SUB_TYPE TEXT)");
        // Tries a plain column and a text blob. The T in the message is the parameter's name, not
        // a column's, so it is the same for both.
        for (const QString column : {"V", "M"})
            QCOMPARE(errorOf([&] { latin1.exec("INSERT INTO T (" + column + ") VALUES (:T)", value); }),
                     QString::fromUtf8("O caractere '%1' não pode ser gravado no campo T (conjunto ISO8859_1)").arg(character));
        // With the value inside the statement there is no parameter to name, so the message speaks
        // of sending instead.
        QCOMPARE(errorOf([&] { latin1.exec("INSERT INTO T (V) VALUES ('" + value + "')"); }),
                 QString::fromUtf8("O caractere '%1' não pode ser enviado ao servidor (conjunto ISO8859_1)").arg(character));
        // Zero rows shows that the three refusals stored nothing, and that the connection still
        // works after them. The cast is there because text() reads a string.
        QCOMPARE(latin1.text("SELECT CAST(COUNT(*) AS VARCHAR(5)) FROM T"), "0");
    }

    void otherSetsStoreTheirOwnCharacters_data()
    {
        QTest::addColumn<QString>("databaseSet");
        QTest::addColumn<QString>("value");
        QTest::newRow("UTF8: CJK and emoji") << "UTF8" << QString::fromUtf8("中文 😀 AÇÃO");
        QTest::newRow("WIN1252: euro and quotes") << "WIN1252" << QString::fromUtf8("R€ “x” Ç");
        // NONE says nothing about what the bytes mean, so the letters come back only if writing
        // and reading settle on the same codec, also on the new connection opened at the end.
        QTest::newRow("NONE: Latin-1 letters") << "NONE" << QString::fromUtf8("AÇÃO ç");
    }

    void otherSetsStoreTheirOwnCharacters()
    {
        QFETCH(QString, databaseSet);
        QFETCH(QString, value);
        const QString name = created(databaseSet);
        Conexao conexao(name, true);
        conexao.exec("CREATE TABLE T (V VARCHAR(30))");
        conexao.exec("INSERT INTO T (V) VALUES (:T)", value);
        QCOMPARE(conexao.text("SELECT V FROM T"), value);
        QCOMPARE(Conexao(name, true).text("SELECT V FROM T"), value);
    }
};

QTEST_GUILESS_MAIN(TestCharSet)
#include "tst_fb_charset.moc"
