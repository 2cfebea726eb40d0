/*
 * Checks the column widths that LargurasDasColunas returns against widths measured directly with
 * QFontMetrics. The helpers feed in-memory columns to the production code, repeat its rule by
 * plain measurement and generate reproducible texts. The test slots go from small hand-made tables
 * to thousands of random cells in several fonts. The last one tests the upper bounds of
 * MedidorLargura on their own.
 */
#include "browser/LarguraColunas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QtTest>

namespace {

using Colunas = std::vector<QStringList>;

// Runs the production code over columns held in memory. The row count comes from the first column,
// so every other column needs at least that many rows.
std::vector<int> Aplicar(const Colunas& colunas, MedidorLargura& medidor)
{
    // front() on an empty vector is undefined, so no columns means zero records.
    const int registros = colunas.empty() ? 0 : int(colunas.front().size());
    const auto leitor = [&] {
        return TextoDeCelula([&](int c, int r, TextoDaCelula& celula) { celula.Definir(colunas[std::size_t(c)][r]); });
    };
    return LargurasDasColunas(int(colunas.size()), registros, leitor, medidor);
}

// The rule measured the slow way: every cell with the font's own measure.
std::vector<int> RegraMedindoTudo(const Colunas& colunas, const QFont& fonte)
{
    const QFontMetrics metricas(fonte);
    std::vector<int> larguras(colunas.size(), -1);
    // Declared outside the column loop on purpose: a later column must beat the widest text of all
    // earlier ones, otherwise it stays at -1. Starting from 0 with a strict comparison also leaves
    // columns of empty texts at -1.
    int maximo = 0;
    for (std::size_t c = 0; c < colunas.size(); ++c)
        for (const QString& texto : colunas[c]) {
            const int largura = metricas.horizontalAdvance(texto);
            if (largura > maximo) {
                // The 8 extra pixels go into the result but not into the maximum. After a text 50
                // wide the column is 58, yet a later text 52 wide still wins and gives 60.
                larguras[c] = largura + 8;
                maximo = largura;
            }
        }
    return larguras;
}

// Texts of Latin-1 letters, digits, punctuation, accents, blanks, tabs and line breaks,
// with the pairs fonts kern the most.
QString TextoAleatorio(QRandomGenerator& acaso, int maximo)
{
    static const QString letras = QString::fromUtf8("AVWTYLFPaeovwy«Æ.,'-/ 0123456789ÇÃÉÍÓÚçãéíóúñ\t\nfi");
    QString texto;
    // bounded() excludes its limit, so lengths run from 0 to maximo and empty texts occur.
    const int tamanho = int(acaso.bounded(maximo + 1));
    for (int i = 0; i < tamanho; ++i)
        texto += acaso.bounded(4) == 0 ? QChar(char16_t(0x20 + acaso.bounded(0xE0)))
                                       : letras.at(qsizetype(acaso.bounded(int(letras.size()))));
    return texto;
}

QFont Fonte(const QString& familia, int pontos, bool negrito, bool italico)
{
    QFont fonte(familia, pontos);
    fonte.setBold(negrito);
    fonte.setItalic(italico);
    return fonte;
}

} // namespace

// Lets the test tables carry Colunas through addColumn and QFETCH; the macro belongs outside any
// namespace.
Q_DECLARE_METATYPE(Colunas)

// The column width rule of the browser: one running maximum over the whole pass,
// and widths exactly as the font measures them, found without measuring every cell.
class TestLarguraColunas : public QObject {
    Q_OBJECT

private slots:
    void rule_data()
    {
        QTest::addColumn<Colunas>("colunas");
        // Row indices are stored instead of pixels because widths depend on the font in use. In
        // the second case, {0, 1, -1} means four letters set column 0, eight set column 1, and
        // column 2 with seven cannot beat eight.
        QTest::addColumn<QList<int>>("largos");  // per column: the text whose width + 8 it takes, or -1
        QTest::newRow("eight letters, then two") << Colunas{{"AB", "ABCDEFGH", "ABC"}, {"AB", "A", ""}}
                                                 << QList<int>{1, -1};
        QTest::newRow("a later column beats the running maximum")
            << Colunas{{"AAAA", "A"}, {"AA", "AAAAAAAA"}, {"AAA", "AAAAAAA"}} << QList<int>{0, 1, -1};
        QTest::newRow("the widest value of a column is its last that beats the maximum")
            << Colunas{{"A", "AAA", "AA", "AAAAA"}} << QList<int>{3};
        QTest::newRow("empty texts keep every width") << Colunas{{"", ""}, {"", ""}} << QList<int>{-1, -1};
    }

    void rule()
    {
        QFETCH(Colunas, colunas);
        QFETCH(QList<int>, largos);
        const QFont fonte = QApplication::font();
        MedidorLargura medidor(fonte);
        const QFontMetrics metricas(fonte);

        const std::vector<int> larguras = Aplicar(colunas, medidor);

        QCOMPARE(int(larguras.size()), largos.size());
        for (std::size_t c = 0; c < larguras.size(); ++c) {
            const int linha = largos[qsizetype(c)];
            const int esperada = linha < 0 ? -1 : metricas.horizontalAdvance(colunas[c][linha]) + 8;
            QCOMPARE(larguras[c], esperada);
        }
    }

    void sameWidthsAsMeasuringEveryCell_data()
    {
        QTest::addColumn<QFont>("fonte");
        // If a family is not installed Qt substitutes another, and the comparison still holds
        // because both sides use the same QFont.
        QTest::newRow("application font") << QApplication::font();
        QTest::newRow("DejaVu Sans 9") << Fonte("DejaVu Sans", 9, false, false);
        QTest::newRow("DejaVu Serif 14 bold italic") << Fonte("DejaVu Serif", 14, true, true);
        QTest::newRow("Tahoma 8") << Fonte("Tahoma", 8, false, false);
    }

    void sameWidthsAsMeasuringEveryCell()
    {
        QFETCH(QFont, fonte);
        // A fixed seed gives the same 18000 cells on every run, so a failure can be reproduced.
        QRandomGenerator acaso(20240305);
        Colunas colunas(6);
        for (QStringList& coluna : colunas)
            for (int r = 0; r < 3000; ++r)
                coluna << TextoAleatorio(acaso, 40);
        MedidorLargura medidor(fonte);
        QCOMPARE(Aplicar(colunas, medidor), RegraMedindoTudo(colunas, fonte));
    }

    // Qt Test pairs data with a test by the _data suffix, so sharing the font table takes this
    // forwarding slot.
    void theBoundIsNeverBelowTheMeasure_data() { sameWidthsAsMeasuringEveryCell_data(); }

    void theBoundIsNeverBelowTheMeasure()
    {
        QFETCH(QFont, fonte);
        MedidorLargura medidor(fonte);
        QRandomGenerator acaso(7);
        QStringList textos{QString::fromUtf8("«Æ«Æ«Æ«Æ"), "AVAVAVAV", "To To To", "ffiffiffl", "\t\t", "a\tb\tc",
                           QString::fromUtf8("AÇÃO ç ã É"), QString::fromUtf8("中文 and €")};
        for (int i = 0; i < 20000; ++i)
            textos << TextoAleatorio(acaso, 60);
        for (const QString& texto : textos) {
            // Expected order: LimiteGrosseiro >= Limite >= Largura. If a bound fell below the real
            // width, a cell judged by it could be passed over although it sets a new maximum.
            const int largura = medidor.Largura(texto);
            QVERIFY2(medidor.Limite(texto) >= largura, qPrintable(texto));
            QVERIFY2(medidor.LimiteGrosseiro(texto) >= medidor.Limite(texto), qPrintable(texto));
            TextoDaCelula celula;
            celula.Definir(texto);
            if (celula.emLatin1) {  // the same bounds read from its bytes
                QCOMPARE(medidor.Limite(QByteArrayView(celula.latin1)), medidor.Limite(texto));
                QCOMPARE(medidor.LimiteGrosseiro(QByteArrayView(celula.latin1)), medidor.LimiteGrosseiro(texto));
            }
            QCOMPARE(largura, QFontMetrics(fonte).horizontalAdvance(texto));
        }
    }
};

// Creates the application object before the slots run, which the font calls need.
QTEST_MAIN(TestLarguraColunas)
#include "tst_largura_colunas.moc"
