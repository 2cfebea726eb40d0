// The cache's sort against the plain definition of the order: a stable sort
// with the full comparison, column after column.

#include "dataset/RecordCache.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <numeric>

using dataset::ColumnLayout;
using dataset::RecordCache;

class TestRecordCache : public QObject {
    Q_OBJECT

private slots:
    void sortAgreesWithComparison_data();
    void sortAgreesWithComparison();
};

void TestRecordCache::sortAgreesWithComparison_data()
{
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("text") << QList<int>{0};
    QTest::newRow("text, then number") << QList<int>{0, 1};
    QTest::newRow("number, then text") << QList<int>{1, 0};
}

// The comparator returns false when the listed columns tie, so std::stable_sort leaves tied rows
// in ascending row number. The cache's sort must do the same to match.
void TestRecordCache::sortAgreesWithComparison()
{
    QFETCH(QList<int>, columns);
    // Long shared prefixes, accents and case, texts beyond Latin-1, nulls and exact ties.
    const QStringList starts{QStringLiteral("MARIA APARECIDA DOS SANTOS"), QStringLiteral("MARIA APARECIDA DA SILVA"),
                             QStringLiteral("Maria aparecida"), QStringLiteral("ÁGUEDA"), QStringLiteral("AGUEDA"),
                             QStringLiteral("€URO"), QStringLiteral("ZÉ"), QString()};
    // The fixed seed gives the same rows on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    ColumnLayout text;
    ColumnLayout number;
    number.kind = ColumnLayout::Kind::Integer;
    number.width = 4;
    RecordCache cache({text, number});
    // At most 240 texts and five numbers, plus null in each column, give 1446 pairs for 3000 rows,
    // so exact ties are certain.
    for (int i = 0; i < 3000; ++i) {
        const std::uint32_t row = cache.appendNullRow();
        // One value in nine is past the end and leaves the text null. The null QString start is
        // not that case: with its number appended it becomes a short text such as "17".
        const int pick = random.bounded(int(starts.size()) + 1);
        if (pick < starts.size())
            cache.set(row, 0, starts[pick] + QString::number(random.bounded(30)));
        // A draw of 0, one in ten, leaves the number null; the others store -2 to 2.
        if (random.bounded(10))
            cache.set(row, 1, std::int64_t(random.bounded(5) - 2));
    }
    std::vector<std::uint32_t> rows(cache.rowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    std::vector<std::uint32_t> expected = rows;
    const std::vector<int> sortColumns(columns.begin(), columns.end());
    std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (int column : sortColumns)
            if (int r = cache.compare(a, b, column))
                return r < 0;
        return false;
    });

    cache.sort(rows, sortColumns);

    QVERIFY(rows == expected);
}

QTEST_APPLESS_MAIN(TestRecordCache)
#include "tst_dataset_recordcache.moc"
