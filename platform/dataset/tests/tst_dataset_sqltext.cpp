// Statement text the provider writes.

#include "dataset/SqlText.h"

#include <QTest>

class TestSqlText : public QObject {
    Q_OBJECT

private slots:
    void name_data();
    void name();
    void deleteMatchingNulls_data();
    void deleteMatchingNulls();
};

// An identifier is expected bare only where SQL would read it back unchanged; the others go in
// double quotes, with an inner quote doubled.
void TestSqlText::name_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("written");
    QTest::newRow("designer's name") << QStringLiteral("NOME_MAE2") << QStringLiteral("NOME_MAE2");
    // The letters alone would allow this name to stay bare; being a keyword is what calls for the
    // quotes.
    QTest::newRow("reserved word") << QStringLiteral("ORDER") << QStringLiteral("\"ORDER\"");
    QTest::newRow("lower case") << QStringLiteral("Nome") << QStringLiteral("\"Nome\"");
    QTest::newRow("blank") << QStringLiteral("NOME DO CLIENTE") << QStringLiteral("\"NOME DO CLIENTE\"");
    QTest::newRow("quote") << QStringLiteral("A\"B") << QStringLiteral("\"A\"\"B\"");
    QTest::newRow("leading digit") << QStringLiteral("2A") << QStringLiteral("\"2A\"");
}

void TestSqlText::name()
{
    QFETCH(QString, identifier);
    QFETCH(QString, written);
    QCOMPARE(dataset::sqltext::name(identifier), written);
}

// With "=" a null never matches a null, so each comparison becomes IS NOT DISTINCT FROM. The
// parameters are numbered from 1 in the order of the text, and the compared columns are listed in
// that same order: :DS_OLD2 belongs to the second name. ROWS 1 keeps the statement to one record
// even when several are alike.
void TestSqlText::deleteMatchingNulls_data()
{
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("executed");
    QTest::addColumn<QStringList>("compared");
    QTest::newRow("one column") << QStringLiteral("delete from T where C = :OLD_C")
                                << QStringLiteral("delete from T where C IS NOT DISTINCT FROM :DS_OLD1 ROWS 1")
                                << QStringList{"C"};
    // The second comparison has no blanks around its equals sign and must still be recognised.
    QTest::newRow("several") << QStringLiteral("delete from CLIENTES where CODIGO = :OLD_CODIGO and NOME=:OLD_NOME")
                             << QStringLiteral("delete from CLIENTES where CODIGO IS NOT DISTINCT FROM :DS_OLD1 and "
                                               "NOME IS NOT DISTINCT FROM :DS_OLD2 ROWS 1")
                             << QStringList{"CODIGO", "NOME"};
    // The column comes from the left side, not from the parameter's name, and is listed without
    // its quotes.
    QTest::newRow("quoted name") << QStringLiteral("delete from T where \"A B\" = :OLD_A")
                                 << QStringLiteral("delete from T where \"A B\" IS NOT DISTINCT FROM :DS_OLD1 ROWS 1")
                                 << QStringList{"A B"};
    // Quoted "a" and bare A are two columns, whose old parameters differ only in case; numbering
    // keeps them apart. The doubled quote is listed as a single one.
    QTest::newRow("names differing only in case")
        << QStringLiteral("delete from T where \"a\" = :OLD_a and A = :OLD_A and \"x\"\"y\" = :OLD_x_y")
        << QStringLiteral("delete from T where \"a\" IS NOT DISTINCT FROM :DS_OLD1 and A IS NOT DISTINCT FROM "
                          ":DS_OLD2 and \"x\"\"y\" IS NOT DISTINCT FROM :DS_OLD3 ROWS 1")
        << QStringList{"a", "A", "x\"y"};
    // SQL folds an unquoted name to upper case, so NOME is listed while the statement keeps its
    // own spelling.
    QTest::newRow("plain name in small letters") << QStringLiteral("delete from T where nome = :old_nome")
                                                 << QStringLiteral("delete from T where nome IS NOT DISTINCT FROM "
                                                                   ":DS_OLD1 ROWS 1")
                                                 << QStringList{"NOME"};
    // A limit already present is not added twice, and the closing semicolon goes.
    QTest::newRow("already limited") << QStringLiteral("delete from T where C = :OLD_C rows 1;")
                                     << QStringLiteral("delete from T where C IS NOT DISTINCT FROM :DS_OLD1 rows 1")
                                     << QStringList{"C"};
}

void TestSqlText::deleteMatchingNulls()
{
    QFETCH(QString, installed);
    QFETCH(QString, executed);
    QFETCH(QStringList, compared);
    const dataset::sqltext::InstalledDelete statement = dataset::sqltext::deleteMatchingNulls(installed);
    QCOMPARE(statement.sql, executed);
    QCOMPARE(statement.comparedColumns, compared);
}

QTEST_APPLESS_MAIN(TestSqlText)
#include "tst_dataset_sqltext.moc"
