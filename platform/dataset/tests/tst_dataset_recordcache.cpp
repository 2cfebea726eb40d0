// The cache's sort against the plain definition of the order: a stable sort
// with the full comparison, column after column. Fixtures of more than 65,536
// rows are ordered by several threads, smaller ones by one.

#include "dataset/RecordCache.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <numeric>

using dataset::ColumnLayout;
using dataset::RecordCache;

// The tests share one pattern: fill a cache from a fixed random seed, work out the order with
// compare and a stable sort, then require the same list of row numbers from RecordCache::sort.
// Comparing row numbers and not values also checks that equal rows keep their order.
class TestRecordCache : public QObject {
    Q_OBJECT

private slots:
    void sortAgreesWithComparison_data();
    void sortAgreesWithComparison();
    void tiesAgreeWithComparison_data();
    void tiesAgreeWithComparison();
    void shuffledRowsAgreeWithComparison_data();
    void shuffledRowsAgreeWithComparison();
};

namespace {

// The order by definition: stable, column after column by the full comparison.
std::vector<std::uint32_t> orderByComparison(const RecordCache& cache, std::vector<std::uint32_t> rows,
                                             const std::vector<int>& columns)
{
    // The list is a copy, so the caller's rows stay unsorted for the sort under test. A column
    // that compares as 0 passes the decision to the next one; when none decides, the rows count as
    // equal and keep their incoming order.
    std::stable_sort(rows.begin(), rows.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (int column : columns)
            if (int r = cache.compare(a, b, column))
                return r < 0;
        return false;
    });
    return rows;
}

// Rows in the order they were appended, 0 upwards.
std::vector<std::uint32_t> allRows(const RecordCache& cache)
{
    std::vector<std::uint32_t> rows(cache.rowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    return rows;
}

ColumnLayout integerLayout()
{
    ColumnLayout number;
    number.kind = ColumnLayout::Kind::Integer;
    number.width = 4;
    return number;
}

// Null stands for a NULL cell.
void setText(RecordCache& cache, std::uint32_t row, int column, const QString& text)
{
    // A new row starts with null cells, so skipping the call leaves NULL. An empty text that is
    // not null is stored, and the "nulls first" case relies on the two being different.
    if (!text.isNull())
        cache.set(row, column, text);
}

}  // namespace

// Column 0 is the text and column 1 the number; the list gives them in order of precedence.
void TestRecordCache::sortAgreesWithComparison_data()
{
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("text") << QList<int>{0};
    QTest::newRow("text, then number") << QList<int>{0, 1};
    QTest::newRow("number, then text") << QList<int>{1, 0};
}

void TestRecordCache::sortAgreesWithComparison()
{
    QFETCH(QList<int>, columns);
    // Long shared prefixes, accents and case, texts beyond Latin-1, nulls and exact ties.
    const QStringList starts{QStringLiteral("MARIA APARECIDA DOS SANTOS"), QStringLiteral("MARIA APARECIDA DA SILVA"),
                             QStringLiteral("Maria aparecida"), QStringLiteral("ÁGUEDA"), QStringLiteral("AGUEDA"),
                             QStringLiteral("€URO"), QStringLiteral("ZÉ"), QString()};
    // A fixed seed gives the same rows in every run, so a failure can be repeated.
    QRandomGenerator random(7);
    ColumnLayout text;
    ColumnLayout number;
    number.kind = ColumnLayout::Kind::Integer;
    number.width = 4;
    RecordCache cache({text, number});
    for (int i = 0; i < 3000; ++i) {
        const std::uint32_t row = cache.appendNullRow();
        // One value more than there are texts: 0 to 7 choose one, 8 leaves the cell NULL.
        const int pick = random.bounded(int(starts.size()) + 1);
        if (pick < starts.size())
            cache.set(row, 0, starts[pick] + QString::number(random.bounded(30)));
        // About one number in ten stays NULL. The others run from -2 to 2, so few values that the
        // next column often has to decide, and negative ones are covered.
        if (random.bounded(10))
            cache.set(row, 1, std::int64_t(random.bounded(5) - 2));
    }
    std::vector<std::uint32_t> rows(cache.rowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    // Copied before the sort, which reorders rows in place.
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

using Pairs = QList<QStringList>;  // the values of the two text columns of a row

// Builds groups of texts that agree as far as a shortcut of the sort can see, so that the later
// steps must decide. Each case runs with two row counts.
void TestRecordCache::tiesAgreeWithComparison_data()
{
    QTest::addColumn<Pairs>("values");
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<int>("rowCount");
    // Null, as opposed to the empty "" that some cases put beside it.
    const QString null;
    // Fills one sort key exactly, so what follows it falls into the second.
    const QString eight = QStringLiteral("ABCDEFGH");
    // Fills two sort keys, the closing space included.
    const QString sixteen = QStringLiteral("MARIA APARECIDA ");
    // A letter added after it stands at place 29, still among the 32 that an accent signature
    // covers.
    const QString thirty = QStringLiteral("FRANCISCO NASCIMENTO DOS GUIM");
    // Its own Ã stands at place 31, the last one covered. A letter added after it is at 39, so an
    // accent or small letter there leaves the text without a signature.
    const QString forty = thirty + QStringLiteral("ARÃES SILV");
    // Eight accented letters exceed the five a signature can hold, so only the full comparison
    // separates the two texts built from it.
    const QString manyAccents = QStringLiteral("ÁÉÍÓÚÂÊÔ");
    const struct {
        const char* name;
        // One list for each distinct row. A list with a single text leaves the second column NULL.
        Pairs values;
        QList<int> columns;
    } cases[] = {
        {"equal first 8 characters",
         {{eight + "B"}, {eight + "a"}, {eight}, {eight + "Á"}, {eight + "A"}, {eight + " "}, {eight + "á"}},
         {0}},
        {"equal first 16 characters",
         {{sixteen + "DA SILVA"},
          {sixteen + "DA SILVA"},
          {sixteen + "DOS SANTOS"},
          {sixteen},
          {sixteen + "dá silva"},
          {sixteen + "DÁ SILVA"}},
         {0}},
        {"equal first 30 characters",
         {{thirty + "A"}, {thirty + "ARAES"}, {thirty + "ARÃES"}, {thirty + "arães"}, {thirty}, {thirty + "B"}},
         {0}},
        {"accents differ in the last character only",
         {{"JOSE"},
          {"JOSÉ"},
          {"JOSÈ"},
          {"josé"},
          {"JOSÊ"},
          {"JOSE"},
          {thirty + "E"},
          {thirty + "É"},
          {forty + "A"},
          {forty + "Á"},
          {forty + "a"},
          {manyAccents + "A"},
          {manyAccents + "Á"}},
         {0}},
        {"the same accent in another place", {{"ÁNA"}, {"ANÁ"}, {"BÉLA"}, {"BELÉ"}}, {0}},
        {"nulls first", {{null}, {""}, {"A"}, {null}, {""}, {" "}, {"Á"}}, {0}},
        {"a UTF-8 text among Latin-1 ones",
         {{"€URO"}, {"EURO"}, {"EUROPA"}, {"ÉURO"}, {"€URO"}, {"EURO€"}, {"Z"}, {eight + "€"}, {eight + "E"}},
         {0}},
        {"first column all equal",
         {{"SÃO PAULO", "JOSÉ"},
          {"SÃO PAULO", "JOSE"},
          {"SÃO PAULO", null},
          {"SÃO PAULO", "ANA"},
          {"SÃO PAULO", "ÁGUA"},
          {"SÃO PAULO", "ana"}},
         {0, 1}},
        {"first column all null",
         {{null, "JOSÉ"}, {null, "JOSE"}, {null, null}, {null, "ANA"}, {null, "ÁGUA"}},
         {0, 1}},
        {"first column equal letters, accents apart",
         {{"JOSE", "B"}, {"JOSÉ", "A"}, {"JOSE", "A"}, {"JOSÉ", "B"}, {"jose", "A"}},
         {0, 1}},
    };
    // Few rows take the one-thread path, many the shared one.
    for (const auto& c : cases)
        for (const int rowCount : {300, 70'000})
            QTest::addRow("%s, %d rows", c.name, rowCount) << c.values << c.columns << rowCount;
}

// A case has at most 13 distinct rows, so 300 or 70,000 random picks repeat them many times and
// the stability of the sort is tested along with its order.
void TestRecordCache::tiesAgreeWithComparison()
{
    QFETCH(Pairs, values);
    QFETCH(QList<int>, columns);
    QFETCH(int, rowCount);
    // A layout left at its defaults is a text column.
    RecordCache cache({ColumnLayout{}, ColumnLayout{}});
    QRandomGenerator random(11);
    for (int i = 0; i < rowCount; ++i) {
        const QStringList& value = values[random.bounded(int(values.size()))];
        const std::uint32_t row = cache.appendNullRow();
        setText(cache, row, 0, value[0]);
        setText(cache, row, 1, value.size() > 1 ? value[1] : QString());
    }
    const std::vector<int> sortColumns(columns.begin(), columns.end());
    std::vector<std::uint32_t> rows = allRows(cache);
    // Has to be worked out before the sort, which changes rows itself.
    const std::vector<std::uint32_t> expected = orderByComparison(cache, rows, sortColumns);

    cache.sort(rows, sortColumns);

    QVERIFY(rows == expected);
}

// Column 0 is the name, 1 the city, 2 the number. City and number have few values, so the name
// decides within large groups.
void TestRecordCache::shuffledRowsAgreeWithComparison_data()
{
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("name") << QList<int>{0};
    QTest::newRow("city, then name") << QList<int>{1, 0};
    QTest::newRow("number, then name") << QList<int>{2, 0};
}

// Names made of a few first names and surnames, so that prefixes and whole values repeat
// as in a real register, in capitals and not, with accents, nulls and rare UTF-8.
void TestRecordCache::shuffledRowsAgreeWithComparison()
{
    QFETCH(QList<int>, columns);
    // Ł is beyond Latin-1, so a name with ŁUKASZ is stored as UTF-8 and takes the saturated keys,
    // amid mostly Latin-1 names.
    const QStringList firstNames{QStringLiteral("JOÃO"),   QStringLiteral("JOSÉ"),      QStringLiteral("JOSE"),
                                 QStringLiteral("José"),   QStringLiteral("MARIA"),     QStringLiteral("MÁRCIO"),
                                 QStringLiteral("ÁLVARO"), QStringLiteral("ALVARO"),    QStringLiteral("CONCEIÇÃO"),
                                 QStringLiteral("ANA"),    QStringLiteral("ANA MARIA"), QStringLiteral("ŁUKASZ")};
    const QStringList surnames{QStringLiteral("SILVA"),     QStringLiteral("SIMÕES"),     QStringLiteral("SIMOES"),
                               QStringLiteral("GUIMARÃES"), QStringLiteral("NASCIMENTO"), QStringLiteral("ASSUNÇÃO"),
                               QStringLiteral("da Silva"),  QStringLiteral("FALCÃO")};
    // The null entry leaves about one city in six NULL.
    const QStringList cities{
        QStringLiteral("SÃO PAULO"), QStringLiteral("SÃO LUÍS"), QStringLiteral("SÃO JOSÉ DOS CAMPOS"),
        QStringLiteral("BELÉM"),     QStringLiteral("BELEM"),    QString()};
    QRandomGenerator random(23);
    const auto pick = [&](const QStringList& list) { return list[random.bounded(int(list.size()))]; };
    RecordCache cache({ColumnLayout{}, ColumnLayout{}, integerLayout()});
    // Above the 65,536 rows from which several threads share the work.
    for (int i = 0; i < 100'000; ++i) {
        const std::uint32_t row = cache.appendNullRow();
        QString name = pick(firstNames) + QLatin1Char(' ') + pick(surnames);
        // Adds none, one or two further surnames, as in "ANA SILVA DOS FALCÃO", so that some names
        // are the beginning of others.
        for (int more = random.bounded(3); more > 0; --more)
            name += QStringLiteral(" DOS ") + pick(surnames);
        // About one name in fifty is NULL.
        setText(cache, row, 0, random.bounded(50) ? name : QString());
        setText(cache, row, 1, pick(cities));
        if (random.bounded(20))
            cache.set(row, 2, std::int64_t(random.bounded(40)));
    }
    std::vector<std::uint32_t> rows = allRows(cache);
    // The incoming order now differs from the row numbers. A sort that settled ties by row number
    // would pass the other tests, whose rows come in ascending order, and fail here.
    std::shuffle(rows.begin(), rows.end(), random);
    const std::vector<int> sortColumns(columns.begin(), columns.end());
    // Starts from the shuffled list, as the sort does, since equal rows must keep that order.
    const std::vector<std::uint32_t> expected = orderByComparison(cache, rows, sortColumns);

    cache.sort(rows, sortColumns);

    QVERIFY(rows == expected);
}

// Runs without any application object; nothing in these tests needs an event loop.
QTEST_APPLESS_MAIN(TestRecordCache)
#include "tst_dataset_recordcache.moc"
