// Brazilian Portuguese text order of the cache.

#include "dataset/TextOrder.h"

#include <QTest>

using dataset::TextView;

namespace {

// A cached text as the cache keeps it: Latin-1 when it fits, UTF-8 otherwise.
struct Cached {
    explicit Cached(const QString& text)
    {
        // One character above 0xFF turns the whole text to UTF-8: "ZÉ" stays two Latin-1 bytes,
        // while "€A" takes four bytes, three of them for the euro sign.
        utf8 = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
        bytes = utf8 ? text.toUtf8() : text.toLatin1();
    }
    // The view points into bytes, so it is valid only while this object lives and bytes is
    // unchanged.
    TextView view() const { return TextView{std::string_view(bytes.constData(), std::size_t(bytes.size())), utf8}; }
    QByteArray bytes;
    bool utf8;
};

// Both temporaries last until the end of the full expression, so the views hold throughout the
// call.
int compare(const QString& a, const QString& b) { return dataset::textorder::compare(Cached(a).view(), Cached(b).view()); }

} // namespace

class TestTextOrder : public QObject {
    Q_OBJECT

private slots:
    void before_data();
    void before();
    void sortKeyNeverContradictsTheOrder();
};

// Each row names two texts in their expected order.
void TestTextOrder::before_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // By raw code Á (0xC1) would follow Z; as a form of A it ties with A here, and G before N
    // decides.
    QTest::newRow("accent beside its letter") << QStringLiteral("ÁGUA") << QStringLiteral("ANA");
    QTest::newRow("accented E before V") << QStringLiteral("ÉDEN") << QStringLiteral("EVA");
    QTest::newRow("accent not after Z") << QStringLiteral("ÉDEN") << QStringLiteral("ZÉ");
    QTest::newRow("cedilla beside C") << QStringLiteral("AÇÃO") << QStringLiteral("ACTION");
    QTest::newRow("plain before accented") << QStringLiteral("E") << QStringLiteral("É");
    QTest::newRow("upper before lower") << QStringLiteral("ZEBRA") << QStringLiteral("zebra");
    // R against U at the fourth letter settles this before case is looked at; in the row above,
    // case decides because the letters are equal.
    QTest::newRow("case only after letters") << QStringLiteral("zebra") << QStringLiteral("ZEBU");
    QTest::newRow("prefix first") << QStringLiteral("ANA") << QStringLiteral("ANAB");
    QTest::newRow("blank before letters") << QStringLiteral("ANA MARIA") << QStringLiteral("ANAB");
    QTest::newRow("digits before letters") << QStringLiteral("1A") << QStringLiteral("A");
    // The two sides are held in different encodings, so their bytes cannot be compared directly.
    QTest::newRow("beyond Latin-1 after Latin-1") << QStringLiteral("EURO") << QStringLiteral("€URO");
    QTest::newRow("beyond Latin-1 after Z") << QStringLiteral("Z") << QStringLiteral("€");
    QTest::newRow("beyond Latin-1, then letters") << QStringLiteral("€A") << QStringLiteral("€B");
}

// Checking both directions and a text against itself catches a comparison that is not
// antisymmetric or that finds a difference in equal texts.
void TestTextOrder::before()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QVERIFY(compare(first, second) < 0);
    QVERIFY(compare(second, first) > 0);
    QCOMPARE(compare(first, first), 0);
}

// Only a smaller key is a promise about the order; equal keys promise nothing and leave the
// decision to the full comparison. The loops visit each pair both ways round, so a larger key is
// checked when the two swap places.
void TestTextOrder::sortKeyNeverContradictsTheOrder()
{
    const QStringList texts{QStringLiteral(""), QStringLiteral("A"), QStringLiteral("á"), QStringLiteral("ANA MARIA DA SILVA"),
                            QStringLiteral("ANA MARIA DE SOUZA"), QStringLiteral("ÁGUA"), QStringLiteral("€URO"),
                            QStringLiteral("EURO€"), QStringLiteral("EUROPA"), QStringLiteral("ZÉ"), QStringLiteral("12345678Z"),
                            QStringLiteral("12345678A")};
    for (const QString& a : texts)
        for (const QString& b : texts) {
            const auto ka = dataset::textorder::sortKey(Cached(a).view());
            const auto kb = dataset::textorder::sortKey(Cached(b).view());
            if (ka < kb)
                QVERIFY2(compare(a, b) < 0, qPrintable(a + QStringLiteral(" / ") + b));
        }
}

QTEST_APPLESS_MAIN(TestTextOrder)
#include "tst_dataset_textorder.moc"
