/*
 * Checks how parseParams turns named SQL parameters into positional ones, without a server. The
 * data function holds rows of SQL text, the expected text with question marks, the distinct names
 * and the place of each mark in the name list. Qt Test calls the checking function once per row,
 * and it compares the three parts of the ParsedSql with that row. The rows cover plain use,
 * repeated names, and colons that are not parameters because they stand in literals, quoted
 * identifiers or comments.
 */
#include "fb/ParamParser.h"

#include <QTest>

using fb::detail::parseParams;

class TestParamParser : public QObject {
    Q_OBJECT

private slots:
    void namedParametersBecomePositional_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");
        // One number for each question mark, in text order: the index in names of the value that
        // belongs there. It can be longer than names when a name repeats.
        QTest::addColumn<QList<int>>("positions");

        QTest::newRow("one") << "SELECT * FROM T WHERE ID = :ID" << "SELECT * FROM T WHERE ID = ?"
                             << QStringList{"ID"} << QList<int>{0};
        QTest::newRow("new and old values")
            << "UPDATE T SET NOME = :NOME WHERE ID = :OLD_ID AND NOME = :OLD_NOME"
            << "UPDATE T SET NOME = ? WHERE ID = ? AND NOME = ?" << QStringList{"NOME", "OLD_ID", "OLD_NOME"}
            << QList<int>{0, 1, 2};
        // Both marks point to entry 0, since names match without regard to case. The list keeps
        // the spelling met first, VALOR, and does not gain a second entry.
        QTest::newRow("a name used twice, in any case") << "WHERE A = :VALOR OR B = :valor"
                                                        << "WHERE A = ? OR B = ?" << QStringList{"VALOR"}
                                                        << QList<int>{0, 0};
        QTest::newRow("several lines") << "SELECT *\nFROM T\nWHERE A = :A\n  AND B = :B"
                                       << "SELECT *\nFROM T\nWHERE A = ?\n  AND B = ?" << QStringList{"A", "B"}
                                       << QList<int>{0, 1};
        QTest::newRow("colon inside a literal") << "SELECT ':NAO' || :SIM FROM T" << "SELECT ':NAO' || ? FROM T"
                                                << QStringList{"SIM"} << QList<int>{0};
        // The two quotes after D stand for one apostrophe inside the literal, which runs on to the
        // quote after :NAO. Only :A becomes a mark.
        QTest::newRow("doubled quote in a literal") << "WHERE S = 'D''AGUA :NAO' AND A = :A"
                                                    << "WHERE S = 'D''AGUA :NAO' AND A = ?" << QStringList{"A"}
                                                    << QList<int>{0};
        QTest::newRow("quoted identifier") << "SELECT \"A:B\" FROM T WHERE A = :A"
                                           << "SELECT \"A:B\" FROM T WHERE A = ?" << QStringList{"A"}
                                           << QList<int>{0};
        QTest::newRow("line comment") << "SELECT 1 -- :NAO\nFROM T WHERE A = :A"
                                      << "SELECT 1 -- :NAO\nFROM T WHERE A = ?" << QStringList{"A"} << QList<int>{0};
        QTest::newRow("block comment") << "SELECT /* :NAO\n:NAO */ :A FROM T" << "SELECT /* :NAO\n:NAO */ ? FROM T"
                                       << QStringList{"A"} << QList<int>{0};
        // A quote that is never closed makes the rest of the text literal: it comes back
        // unchanged, with no names and no exception.
        QTest::newRow("unterminated literal") << "SELECT ':NAO" << "SELECT ':NAO" << QStringList{} << QList<int>{};
        QTest::newRow("accented text kept") << "SELECT 'AÇÃO' FROM T WHERE A = :A"
                                            << "SELECT 'AÇÃO' FROM T WHERE A = ?" << QStringList{"A"} << QList<int>{0};
    }

    void namedParametersBecomePositional()
    {
        QFETCH(QString, sql);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, positions);

        const fb::detail::ParsedSql parsed = parseParams(sql);

        // The parsed text is UTF-8 bytes, so it is decoded before the comparison; the accented row
        // would show a wrong encoding here.
        QCOMPARE(QString::fromUtf8(parsed.text), positional);
        QCOMPARE(parsed.names, names);
        QCOMPARE(QList<int>(parsed.positions.begin(), parsed.positions.end()), positions);
    }
};

QTEST_GUILESS_MAIN(TestParamParser)
#include "tst_fb_paramparser.moc"
