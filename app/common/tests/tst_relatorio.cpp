/*
 * Checks the HTML report, the text report, the clipboard content and the file writing against
 * exact expected bytes. Most tests read the CLIENTES table, which init() creates again for each of
 * them; some reopen the cached table with a query of their own, often a single expression over
 * RDB$DATABASE. The small helpers run a writer into a memory buffer and return what it wrote. The
 * decimal comma and the date format are set once, before the first test, and the expected texts
 * depend on them.
 */
#include "common/Planilha.h"
#include "common/Relatorio.h"
#include "dataset/Field.h"
#include "sys/Exception.h"
#include "sys/Formats.h"
#include "testsupport/CachedTable.h"
#include "testsupport/TestDatabase.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <numeric>

namespace {

// Every kind the HTML report takes, and four it leaves out (SMALLINT, BIGINT,
// DOUBLE PRECISION, TIMESTAMP), in a table of three records.
const QString Clientes = QStringLiteral(
    "CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(30), UF CHAR(2), NASC DATE, SALDO DECIMAL(18,2), "
    "OBS BLOB SUB_TYPE TEXT, N SMALLINT, G BIGINT, TAXA DOUBLE PRECISION, VISTO TIMESTAMP)");
// The first record has an accent, markup characters and quotes; the second is null in every column
// but its code; the third has an empty name, a negative amount and a memo with a CR LF inside.
const QStringList LinhasClientes = {
    QString::fromUtf8("INSERT INTO CLIENTES VALUES (1, 'JOÃO & <FILHOS>', 'SP', '2024-03-05', 1234.5, "
                      "'diz \"oi\"', 1, 2, 0.5, '2024-03-05 14:05:09')"),
    QStringLiteral("INSERT INTO CLIENTES VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
    QStringLiteral("INSERT INTO CLIENTES VALUES (3, '', 'RJ', '2023-12-31', -0.5, "
                   "'linha 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'linha 2', 3, 4, 1.25, '2023-12-31 00:00:00')"),
};

// Builds expected bytes with the same conversion the report is tested for, so a mistake in it
// would not show here; windows1252() checks that conversion against literal bytes.
QByteArray Cp1252(const char* utf8)
{
    QByteArray bytes;
    AcrescentarWindows1252(bytes, QString::fromUtf8(utf8));
    return bytes;
}

// A device that takes `limite` bytes and then refuses, as a full disk does.
class DispositivoCheio : public QIODevice {
public:
    // The device opens itself, so a writer can use it at once.
    explicit DispositivoCheio(qint64 limite) : limite_(limite) { open(QIODevice::WriteOnly); }
    QByteArray recebido;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* dados, qint64 tamanho) override
    {
        // A write that does not fit is refused whole and nothing of it is kept: with a limit of 10
        // and nothing received, 11 bytes give -1 and `recebido` stays empty.
        if (recebido.size() + tamanho > limite_) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        recebido.append(dados, tamanho);
        return tamanho;
    }

private:
    qint64 limite_;
};

}  // namespace

// The report writers and the clipboard text, byte for byte, over a table read from the server.
class TestRelatorio : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    // Declared after db_ and so destroyed before it, the same order cleanup() follows.
    std::unique_ptr<testsupport::CachedTable> tabela_;

    dataset::ClientDataSet& dados() { return tabela_->data; }

    QByteArray Html(const QString& nome = QStringLiteral("CLIENTES"))
    {
        QBuffer saida;
        // A QBuffer refuses writes until it is opened.
        saida.open(QIODevice::WriteOnly);
        EscreverHtml(saida, dados(), nome);
        return saida.data();
    }

    QByteArray Txt()
    {
        QBuffer saida;
        saida.open(QIODevice::WriteOnly);
        EscreverTxt(saida, dados());
        return saida.data();
    }

    // The pointers lead to the data set's own fields, in the order of `nomes`, which becomes the
    // column order of the copy. They must not be kept beyond the data set.
    std::vector<const dataset::Field*> Campos(const QStringList& nomes)
    {
        std::vector<const dataset::Field*> campos;
        for (const QString& nome : nomes)
            campos.push_back(&dados().FieldByName(nome));
        return campos;
    }

    // Returns the plain text half of the clipboard content, for tests that do not look at its HTML
    // half.
    static QString Transferencia(const std::vector<const dataset::Field*>& campos, const std::vector<int>& posicoes,
                                 bool comTitulos)
    {
        return QString::fromUtf8(ConteudoAreaTransferencia(campos, posicoes, comTitulos).texto);
    }

    // Positions count from 0, unlike RecNo: three records give 0, 1, 2.
    std::vector<int> Todos()
    {
        std::vector<int> posicoes(std::size_t(dados().RecordCount()));
        std::iota(posicoes.begin(), posicoes.end(), 0);
        return posicoes;
    }

private slots:
    // Fixes the separators and the date order, so that 1234,5 and 05/03/2024 do not depend on the
    // machine's settings.
    void initTestCase() { sys::formats().apply(QLatin1Char(','), QStringLiteral("dd/MM/yyyy")); }

    void init()
    {
        // These two tests call functions that take plain strings, so they are spared the cost of a
        // database.
        if (QTest::currentTestFunction() == QLatin1String("windows1252")
            || QTest::currentTestFunction() == QLatin1String("sheetNames"))
            return;  // pure: no table
        TABLARO_FRESH_DATABASE(db_);
        db_->exec(Clientes);
        for (const QString& linha : LinhasClientes)
            db_->exec(linha);
        tabela_ = std::make_unique<testsupport::CachedTable>(*db_);
        tabela_->open(QStringLiteral("select * from CLIENTES"));
    }

    void cleanup()
    {
        // The table uses the database and has to be released before it.
        tabela_.reset();
        db_.reset();
    }

    void windows1252_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("AZ 09") << QByteArray("AZ 09");
        // These characters have the same byte in Latin-1 and in Windows-1252.
        QTest::newRow("latin-1") << QString::fromUtf8("JOÃO ç é ÿ") << QByteArray("JO\xC3O \xE7 \xE9 \xFF");
        // Windows-1252 puts these between 0x80 and 0x9F, where Latin-1 has control characters, so
        // a plain Latin-1 conversion would fail here.
        QTest::newRow("beyond latin-1") << QString::fromUtf8("€ “ ” Š") << QByteArray("\x80 \x93 \x94 \x8A");
        // Both characters become a question mark: the first is in no Western code page, and
        // Windows-1252 assigns nothing to 0x81.
        QTest::newRow("outside the code page") << QString::fromUtf8("中 \u0081") << QByteArray("? ?");
    }

    void windows1252()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, bytes);
        // Starting with a byte already there proves that the function appends and does not
        // replace.
        QByteArray destino("x");
        AcrescentarWindows1252(destino, texto);
        QCOMPARE(destino, "x" + bytes);
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("folha");
        QTest::newRow("as it is") << "CLIENTES"
                                  << "CLIENTES";
        // The name is cut to 31 characters, the limit for a sheet name in Excel.
        QTest::newRow("40 characters") << "CLIENTES_COM_UM_NOME_DE_QUARENTA_LETRAS_"
                                       << "CLIENTES_COM_UM_NOME_DE_QUARENT";
        // Each forbidden character becomes one underscore, so the neighbours ] and * give two in a
        // row.
        QTest::newRow("forbidden characters") << "A/B[C]*D?E:F\\G"
                                              << "A_B_C__D_E_F_G";
        QTest::newRow("apostrophes at the ends") << "'ANO'"
                                                 << "ANO";
        // The cut comes before the trimming: 30 letters and the apostrophe make 31 characters, the
        // B falls off, and the apostrophe, now last, is removed. In the other order it would stay
        // at the end.
        QTest::newRow("apostrophe after the cut") << QString(30, u'A') + "'B" << QString(30, u'A');
        // The emoji takes two UTF-16 units, and the cut at 31 would keep the first alone. The half
        // pair is dropped, which leaves 30 letters.
        QTest::newRow("surrogate pair at the cut") << QString(30, u'A') + QString::fromUtf8("😀") << QString(30, u'A');
        // Excel keeps this name for itself, so an underscore is added.
        QTest::newRow("reserved") << "HISTORY"
                                  << "HISTORY_";
        // Without its apostrophes the name is empty, and a sheet needs a name, so a default takes
        // its place.
        QTest::newRow("nothing left") << "''"
                                      << "Planilha1";
    }

    void sheetNames()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, folha);
        QCOMPARE(NomeDaFolha(tabela), folha);
    }

    // Every line of the HTML report: the declared code page, the exported kinds only,
    // escaped names and values, money, "-" for null or empty values (money included);
    // beside the text, the amounts' and dates' values and formats for spreadsheets.
    // Without the attributes the visible text is what it always was.
    void htmlReportByteForByte()
    {
        // Dates are written as days counted from 30/12/1899, so 05/03/2024 is 45356 and 31/12/2023
        // is 45291. The values in x:num and sdval use a decimal point and two decimals whatever
        // the visible text uses: 1234.50 stands beside R$ 1.234,50. The integer and the texts
        // without a digit get a bare cell, while the memo with digits is marked as text.
        const QByteArray esperado = Cp1252(
            "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\"> <head> <meta charset=\"windows-1252\"> "
            "<title>CLI&amp;&lt;E&gt;</title></head>\r\n"
            "<body>\r\n"
            "TABELA: CLI&amp;&lt;E&gt;\r\n"
            "<table border=\"1\" width=\"100%\">\r\n"
            "<tr>\r\n"
            "<td>CODIGO</td>\r\n<td>NOME</td>\r\n<td>UF</td>\r\n<td>NASC</td>\r\n<td>SALDO</td>\r\n<td>OBS</td>\r\n"
            "</tr>\r\n"
            "<tr>\r\n"
            "<td>1</td>\r\n<td>JOÃO &amp; &lt;FILHOS&gt;</td>\r\n<td>SP</td>\r\n"
            "<td nowrap style=\"mso-number-format:'dd\\/mm\\/yyyy'\" x:num=\"45356\" sdval=\"45356\" "
            "sdnum=\"1033;1046;DD/MM/AAAA\">05/03/2024</td>\r\n"
            "<td nowrap style=\"mso-number-format:'\\0022R$ \\0022\\#\\,\\#\\#0\\.00'\" x:num=\"1234.50\" "
            "sdval=\"1234.50\" sdnum=\"1033;1046;R$ #.##0,00;-R$ #.##0,00\">"
            "R$ 1.234,50</td>\r\n<td>diz &quot;oi&quot;</td>\r\n"
            "</tr>\r\n"
            "<tr>\r\n"
            "<td>2</td>\r\n<td>-</td>\r\n<td>-</td>\r\n<td>-</td>\r\n<td>-</td>\r\n<td>-</td>\r\n"
            "</tr>\r\n"
            "<tr>\r\n"
            "<td>3</td>\r\n<td>-</td>\r\n<td>RJ</td>\r\n"
            "<td nowrap style=\"mso-number-format:'dd\\/mm\\/yyyy'\" x:num=\"45291\" sdval=\"45291\" "
            "sdnum=\"1033;1046;DD/MM/AAAA\">31/12/2023</td>\r\n"
            "<td nowrap style=\"mso-number-format:'\\0022R$ \\0022\\#\\,\\#\\#0\\.00'\" x:num=\"-0.50\" "
            "sdval=\"-0.50\" sdnum=\"1033;1046;R$ #.##0,00;-R$ #.##0,00\">"
            "-R$ 0,50</td>\r\n<td style=\"mso-number-format:'\\@'\" sdnum=\"1033;1046;@\">linha 1\r\nlinha 2</td>\r\n"
            "</tr>\r\n"
            "</table>\r\n"
            "</body></html>\r\n");
        // The name has markup characters, so its escaping is tested in the title and in the
        // heading.
        const QByteArray html = Html(QStringLiteral("CLI&<E>"));
        QCOMPARE(html, esperado);
        // Latin-1 maps each byte to one character and back, so the Windows-1252 bytes come through
        // the replacement unchanged.
        QString semAtributos = QString::fromLatin1(html.mid(html.indexOf("<body>")));
        // The blank after td leaves the bare cells out, and since no attribute value holds a > the
        // match ends with its own tag.
        semAtributos.replace(QRegularExpression(QStringLiteral("<td [^>]*>")), QStringLiteral("<td>"));
        QCOMPARE(semAtributos.toLatin1(),
                 Cp1252("<body>\r\n"
                        "TABELA: CLI&amp;&lt;E&gt;\r\n"
                        "<table border=\"1\" width=\"100%\">\r\n"
                        "<tr>\r\n"
                        "<td>CODIGO</td>\r\n<td>NOME</td>\r\n<td>UF</td>\r\n<td>NASC</td>\r\n"
                        "<td>SALDO</td>\r\n<td>OBS</td>\r\n"
                        "</tr>\r\n"
                        "<tr>\r\n"
                        "<td>1</td>\r\n<td>JOÃO &amp; &lt;FILHOS&gt;</td>\r\n<td>SP</td>\r\n"
                        "<td>05/03/2024</td>\r\n<td>R$ 1.234,50</td>\r\n<td>diz &quot;oi&quot;</td>\r\n"
                        "</tr>\r\n"
                        "<tr>\r\n"
                        "<td>2</td>\r\n<td>-</td>\r\n<td>-</td>\r\n<td>-</td>\r\n<td>-</td>\r\n"
                        "<td>-</td>\r\n"
                        "</tr>\r\n"
                        "<tr>\r\n"
                        "<td>3</td>\r\n<td>-</td>\r\n<td>RJ</td>\r\n<td>31/12/2023</td>\r\n"
                        "<td>-R$ 0,50</td>\r\n<td>linha 1\r\nlinha 2</td>\r\n"
                        "</tr>\r\n"
                        "</table>\r\n"
                        "</body></html>\r\n"));
    }

    // One value of each kind in a cell of the HTML report and of the clipboard's table:
    // what a spreadsheet reads beside the text, the text escaped as ever.
    void cellsTellWhatTheyHold_data()
    {
        QTest::addColumn<QString>("valor");         // a select list expression
        QTest::addColumn<QByteArray>("relatorio");  // its cell in the HTML report (Windows-1252)
        QTest::addColumn<QByteArray>("copia");      // its cell in the clipboard's table (UTF-8)
        // Builds the money cell expected in the report: `valor` is the number with a point, used
        // for both x:num and sdval, and `texto` is what the reader sees.
        const auto dinheiro = [](const char* valor, const char* texto) {
            return "<td nowrap style=\"mso-number-format:'\\0022R$ \\0022\\#\\,\\#\\#0\\.00'\" x:num=\""
                + QByteArray(valor) + "\" sdval=\"" + valor + "\" sdnum=\"1033;1046;R$ #.##0,00;-R$ #.##0,00\">" + texto
                + "</td>";
        };
        // Builds the amount cell expected in the clipboard's table, which has no money format and
        // no x:num.
        const auto numero = [](const char* valor, const char* texto) {
            return "<td sdval=\"" + QByteArray(valor) + "\" sdnum=\"1033;1046;General\">" + texto + "</td>";
        };
        // A text holding a digit is marked as text; otherwise a spreadsheet could read 01310100 as
        // the number 1310100 and lose its leading zero.
        const QByteArray texto = "<td style=\"mso-number-format:'\\@'\" sdnum=\"1033;1046;@\">";
        const QByteArray textoCopiado = "<td sdnum=\"1033;1046;@\">";
        QTest::newRow("digits only") << "CAST('01310100' AS VARCHAR(9))" << texto + "01310100</td>"
                                     << textoCopiado + "01310100</td>";
        // The value has exactly nine characters, so CHAR(9) adds no trailing blanks to it.
        QTest::newRow("with a digit") << "CAST('RUA A, 10' AS CHAR(9))" << texto + "RUA A, 10</td>"
                                      << textoCopiado + "RUA A, 10</td>";
        QTest::newRow("memo with digits") << "CAST('012.345.678-90' AS BLOB SUB_TYPE TEXT)"
                                          << texto + "012.345.678-90</td>" << textoCopiado + "012.345.678-90</td>";
        // A text without digits cannot be taken for a number and gets no attributes. The same
        // letter is one byte in the report and two in the clipboard's UTF-8.
        QTest::newRow("no digit") << QString::fromUtf8("CAST('JOÃO' AS VARCHAR(9))") << QByteArray("<td>JO\xC3O</td>")
                                  << QByteArray("<td>JO\xC3\x83O</td>");
        QTest::newRow("marks, tab, backslash") << "CAST('a<b & \"c\"' || ASCII_CHAR(9) || '\\' AS VARCHAR(20))"
                                               << QByteArray("<td>a&lt;b &amp; &quot;c&quot;\t\\</td>")
                                               << QByteArray("<td>a&lt;b &amp; &quot;c&quot;\t\\</td>");
        QTest::newRow("least amount") << "CAST(-0.01 AS DECIMAL(18,2))" << dinheiro("-0.01", "-R$ 0,01")
                                      << numero("-0.01", "-0,01");
        // These are 15 significant digits, as many as a spreadsheet keeps, so the number still
        // goes beside the text.
        QTest::newRow("largest exact amount")
            << "CAST(9999999999999.99 AS DECIMAL(18,2))" << dinheiro("9999999999999.99", "R$ 9.999.999.999.999,99")
            << numero("9999999999999.99", "9999999999999,99");
        // With 18 significant digits a spreadsheet would round the number, so the cell has its
        // text alone, kept on one line.
        QTest::newRow("amount beyond a spreadsheet's digits")
            << "CAST(9999999999999999.99 AS DECIMAL(18,2))" << QByteArray("<td nowrap>R$ 9.999.999.999.999.999,99</td>")
            << QByteArray("<td nowrap>9999999999999999,99</td>");
        // The number keeps its three decimals while the money text rounds to two: 1234.567 is
        // shown as R$ 1.234,57. The clipboard shows them all.
        QTest::newRow("three decimals") << "CAST(1234.567 AS NUMERIC(10,3))" << dinheiro("1234.567", "R$ 1.234,57")
                                        << numero("1234.567", "1234,567");
        // A null is a dash in the report but an empty cell in the copy.
        QTest::newRow("null amount") << "CAST(NULL AS DECIMAL(18,2))" << QByteArray("<td>-</td>")
                                     << QByteArray("<td></td>");
        // Excel counts a 29 February 1900 that did not exist, so its day numbers agree with a
        // count from 30/12/1899 from 1 March 1900 on. That day is 61 in both.
        QTest::newRow("first common day")
            << "CAST('1900-03-01' AS DATE)"
            << QByteArray("<td nowrap style=\"mso-number-format:'dd\\/mm\\/yyyy'\" x:num=\"61\" sdval=\"61\" "
                          "sdnum=\"1033;1046;DD/MM/AAAA\">01/03/1900</td>")
            << QByteArray("<td sdval=\"61\" sdnum=\"1033;1046;DD/MM/AAAA\">01/03/1900</td>");
        // For this day the two counts differ, 59 in Excel and 60 from 30/12/1899, so no number is
        // given and the text stands alone.
        QTest::newRow("day before it") << "CAST('1900-02-28' AS DATE)" << QByteArray("<td nowrap>28/02/1900</td>")
                                       << QByteArray("<td nowrap>28/02/1900</td>");
        QTest::newRow("integer") << "CAST(7 AS INTEGER)" << QByteArray("<td>7</td>") << QByteArray("<td>7</td>");
    }

    void cellsTellWhatTheyHold()
    {
        QFETCH(QString, valor);
        QFETCH(QByteArray, relatorio);
        QFETCH(QByteArray, copia);
        // RDB$DATABASE has one row, so the query gives a single cell holding the expression's
        // value.
        tabela_->open(QStringLiteral("select %1 as C from RDB$DATABASE").arg(valor));
        const QByteArray html = Html();
        // The match runs from the end of the title row to the end of the table, so the cell must
        // be the whole of the one data row.
        QVERIFY2(html.contains("</tr>\r\n<tr>\r\n" + relatorio + "\r\n</tr>\r\n</table>"), html.constData());
        // Without titles the data row comes straight after the table tag.
        const QByteArray tabela = ConteudoAreaTransferencia(Campos({"C"}), Todos(), false).html;
        QVERIFY2(tabela.contains("<table>\r\n<tr>\r\n" + copia + "\r\n</tr>\r\n</table>"), tabela.constData());
    }

    // The ".doc" page: A4 landscape; the table's font smaller only when the narrowest
    // layout (amounts and dates whole, other texts by their longest word) needs it.
    void docPageFitsItsTable()
    {
        QBuffer saida;
        saida.open(QIODevice::WriteOnly);
        // The empty argument is the progress callback: a report can be written without one.
        EscreverHtml(saida, dados(), QStringLiteral("CLIENTES"), {}, PaginaHtml::A4);
        QVERIFY(saida.data().contains(
            "<meta charset=\"windows-1252\"> <style>@page { size: 29.7cm 21cm; margin: 1cm }</style> <title>"));
        QVERIFY(!saida.data().contains("font-size"));
        // Without the A4 argument the page has no @page rule, so the spreadsheet report is
        // unaffected.
        QVERIFY(!Html().contains("@page"));

        // Two words of 100 letters cannot be broken at a blank, so even the narrowest layout is
        // too wide for the page at the normal size. One arg() call fills both places marked %1.
        tabela_->open(
            QStringLiteral("select CAST('%1' AS VARCHAR(300)) A, CAST('%1' AS VARCHAR(300)) B from RDB$DATABASE")
                .arg(QString(100, u'X')));
        QBuffer larga;
        larga.open(QIODevice::WriteOnly);
        EscreverHtml(larga, dados(), QStringLiteral("LARGA"), {}, PaginaHtml::A4);
        QVERIFY2(larga.data().contains("margin: 1cm } td { font-size: 5pt }</style>"), larga.data().constData());
    }

    // The text report in UTF-8 after a byte-order mark; every field, each text followed
    // by a blank, nothing for a null; the memo's line break is the report's CR LF;
    // money as its plain text; the timestamp without a time at midnight.
    void textReportByteForByte()
    {
        // Each field ends in a blank even when it is null: in the second record the code's own
        // blank and those of nine nulls make ten. An empty name leaves two blanks between 3 and
        // RJ.
        const QByteArray esperado
            = "\xEF\xBB\xBF"
              "CODIGO NOME UF NASC SALDO OBS N G TAXA VISTO \r\n"
              "1 JO\xC3\x83O & <FILHOS> SP 05/03/2024 1234,5 diz \"oi\" 1 2 0,5 05/03/2024 14:05:09 \r\n"
              "2          \r\n"
              "3  RJ 31/12/2023 -0,5 linha 1\r\nlinha 2 3 4 1,25 31/12/2023 \r\n";
        QCOMPARE(Txt(), esperado);
    }

    // Whatever line ends a memo holds, the text report writes CR LF; other characters
    // stay as they are.
    void textReportLineEnds_data()
    {
        QTest::addColumn<QString>("memo");  // a select list expression
        QTest::addColumn<QByteArray>("linha");
        QTest::newRow("LF") << "'a' || ASCII_CHAR(10) || 'b'" << QByteArray("a\r\nb");
        QTest::newRow("CR") << "'a' || ASCII_CHAR(13) || 'b'" << QByteArray("a\r\nb");
        QTest::newRow("CR LF") << "'a' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'b'" << QByteArray("a\r\nb");
        // Only CR followed by LF is one line end; in this order they are two, and so give two CR
        // LF.
        QTest::newRow("LF CR") << "'a' || ASCII_CHAR(10) || ASCII_CHAR(13) || 'b'" << QByteArray("a\r\n\r\nb");
        // The first CR stands alone and the next pairs with the LF, which makes two line ends
        // before the b. The last LF shows that a line end closing the memo is converted too.
        QTest::newRow("CR CR LF") << "ASCII_CHAR(13) || ASCII_CHAR(13) || ASCII_CHAR(10) || 'b' || ASCII_CHAR(10)"
                                  << QByteArray("\r\n\r\nb\r\n");
        // Markup characters are left unescaped here, unlike in the HTML report.
        QTest::newRow("marks, tab, backslash")
            << QString::fromUtf8("'<&\"ç' || ASCII_CHAR(9) || '\\' || ASCII_CHAR(10)")
            << QByteArray("<&\"\xC3\xA7\t\\\r\n");
    }

    void textReportLineEnds()
    {
        QFETCH(QString, memo);
        QFETCH(QByteArray, linha);
        tabela_->open(QStringLiteral("select CAST(%1 AS BLOB SUB_TYPE TEXT) as M from RDB$DATABASE").arg(memo));
        // The title line comes first, as the column M and its blank; after the memo comes the
        // field's blank and the record's own line end.
        QCOMPARE(Txt(), "\xEF\xBB\xBFM \r\n" + linha + " \r\n");
        // The same memo is checked again with a euro sign added, so the line ends must be
        // converted in both ways the cache keeps a text.
        dados().Edit();  // beyond Latin-1, kept apart in the cache
        dados()
            .FieldByName(QStringLiteral("M"))
            .SetAsString(dados().FieldByName(QStringLiteral("M")).AsString() + QString::fromUtf8("€"));
        dados().Post();
        QCOMPARE(Txt(), "\xEF\xBB\xBFM \r\n" + linha + "\xE2\x82\xAC \r\n");
    }

    // Titles joined by a tab; a cell that would break the layout is quoted, as
    // spreadsheets read it. Beside it the same cells as an HTML table in UTF-8.
    void clipboardTextByteForByte()
    {
        const QStringList nomes{"CODIGO", "NOME", "SALDO", "OBS"};
        const AreaTransferencia conteudo = ConteudoAreaTransferencia(Campos(nomes), Todos(), true);
        // The memos are quoted, one for its quotes, which are doubled, and one for its line break,
        // which stays inside the quotes. Amounts go without R$, so that they paste as numbers.
        QCOMPARE(conteudo.texto,
                 QByteArray("CODIGO\tNOME\tSALDO\tOBS\r\n"
                            "1\tJOÃO & <FILHOS>\t1234,5\t\"diz \"\"oi\"\"\"\r\n"
                            "2\t\t\t\r\n"
                            "3\t\t-0,5\t\"linha 1\r\nlinha 2\"\r\n"));
        // The table repeats the titles and the rows of the text. Nulls are empty cells, and the
        // only amounts with attributes are those that have a value.
        QCOMPARE(conteudo.html,
                 QByteArray("<html> <head> <meta charset=\"utf-8\"> </head>\r\n<body>\r\n<table>\r\n"
                            "<tr>\r\n<td>CODIGO</td>\r\n<td>NOME</td>\r\n<td>SALDO</td>\r\n<td>OBS</td>\r\n</tr>\r\n"
                            "<tr>\r\n<td>1</td>\r\n<td>JO\xC3\x83O &amp; &lt;FILHOS&gt;</td>\r\n"
                            "<td sdval=\"1234.50\" sdnum=\"1033;1046;General\">1234,5</td>\r\n"
                            "<td>diz &quot;oi&quot;</td>\r\n</tr>\r\n"
                            "<tr>\r\n<td>2</td>\r\n<td></td>\r\n<td></td>\r\n<td></td>\r\n</tr>\r\n"
                            "<tr>\r\n<td>3</td>\r\n<td></td>\r\n"
                            "<td sdval=\"-0.50\" sdnum=\"1033;1046;General\">-0,5</td>\r\n"
                            "<td sdnum=\"1033;1046;@\">linha 1\r\nlinha 2</td>\r\n</tr>\r\n"
                            "</table>\r\n</body></html>\r\n"));
        // Rows follow the positions given and not the table's order: 2 is the third record, -1
        // matches no record and is skipped, and 0 is the first.
        QCOMPARE(Transferencia(Campos({"CODIGO", "UF"}), {2, -1, 0}, false), QStringLiteral("3\tRJ\r\n1\tSP\r\n"));
    }

    // A text beyond Latin-1 (kept apart in the cache), a Latin-1 control character
    // (no Windows-1252 one), dates thousands of years apart and the record being edited
    // reach every writer as the others do.
    void textsBeyondLatin1AndTheEditedRecord()
    {
        // The reference is taken once and serves three records, since a field gives the value of
        // the current one.
        dataset::Field& nome = dados().FieldByName(QStringLiteral("NOME"));
        dados().Edit();
        nome.SetAsString(QString::fromUtf8("€ \"A\" & 中"));
        dados().Post();
        dados().Last();
        dados().Edit();
        // U+0081 fits in Latin-1 but has no Windows-1252 byte, so the HTML shows a question mark
        // while the text report and the copy keep it.
        nome.SetAsString(QString::fromUtf8("x\u0081y"));
        dados().FieldByName(QStringLiteral("NASC")).SetAsString(QStringLiteral("31/12/9999"));
        dados().Post();
        // RecNo counts from 1, so this is the record whose other columns are null.
        dados().SetRecNo(2);
        dados().Edit();  // left editing
        nome.SetAsString(QString::fromUtf8("ÿ€"));
        dados().FieldByName(QStringLiteral("SALDO")).SetAsString(QStringLiteral("7,25"));

        // The second record was not posted, yet its new name and amount must appear: the writers
        // have to read the record being edited and not its stored values.
        const QByteArray html = Html();
        QVERIFY(html.contains("<td>1</td>\r\n<td>\x80 &quot;A&quot; &amp; ?</td>\r\n<td>SP</td>"));
        QVERIFY(html.contains("<td>2</td>\r\n<td>\xFF\x80</td>\r\n<td>-</td>\r\n<td>-</td>\r\n"
                              "<td nowrap style=\"mso-number-format:'\\0022R$ \\0022\\#\\,\\#\\#0\\.00'\" "
                              "x:num=\"7.25\" sdval=\"7.25\" "));
        // 31/12/9999 is the last date a spreadsheet takes, day 2958465.
        QVERIFY(html.contains("<td>3</td>\r\n<td>x?y</td>\r\n<td>RJ</td>\r\n<td nowrap "
                              "style=\"mso-number-format:'dd\\/mm\\/yyyy'\" x:num=\"2958465\" "
                              "sdval=\"2958465\" sdnum=\"1033;1046;DD/MM/AAAA\">31/12/9999</td>"));
        const QByteArray txt = Txt();
        QVERIFY(txt.contains("\r\n1 \xE2\x82\xAC \"A\" & \xE4\xB8\xAD SP 05/03/2024 1234,5 "));
        // Three blanks follow the name, its own and those of the null UF and NASC. Six follow the
        // amount, its own and those of the five nulls after it.
        QVERIFY(txt.contains("\r\n2 \xC3\xBF\xE2\x82\xAC   7,25      \r\n"));
        QVERIFY(txt.contains("\r\n3 x\xC2\x81y RJ 31/12/9999 "));
        // Only the name with quotes is quoted; the euro sign and the control character do not
        // break the layout.
        QCOMPARE(Transferencia(Campos({"CODIGO", "NOME", "SALDO"}), Todos(), false),
                 QString::fromUtf8("1\t\"€ \"\"A\"\" & 中\"\t1234,5\r\n2\tÿ€\t7,25\r\n3\tx\u0081y\t-0,5\r\n"));
    }

    // A record changed while the copy walks (its progress lets events run) never makes the
    // copy write past its text: the copy is refused and says why.
    void recordsChangedDuringTheCopyRefuseIt()
    {
        dataset::Field& nome = dados().FieldByName(QStringLiteral("NOME"));
        QString outro = QStringLiteral("OUTRO");
        // Every call gives the first record a longer name, so a text measured in one pass no
        // longer fits the room set aside for it in the next.
        const ProgressoRelatorio mudar = [&](int, int) {
            outro += QStringLiteral(" NOME");
            dados().First();
            dados().Edit();
            nome.SetAsString(outro);
            dados().Post();
            // Returning true lets the copy go on, so the refusal comes from the changed record and
            // not from a cancel.
            return true;
        };
        QVERIFY_THROWS_EXCEPTION(sys::Exception, ConteudoAreaTransferencia(Campos({"NOME"}), Todos(), false, mudar));
    }

    // A cancel in either pass of the copy stops it: nothing is given for the clipboard.
    void theCopyCancelledInEitherPassStops_data()
    {
        QTest::addColumn<int>("recusada");
        QTest::newRow("first pass") << 1;
        QTest::newRow("second pass") << 2;
    }

    void theCopyCancelledInEitherPassStops()
    {
        QFETCH(int, recusada);
        int chamadas = 0;
        // Returns false at the call numbered `recusada`: with 2, the first call lets the copy
        // continue and the second stops it.
        const ProgressoRelatorio cancelar = [&](int, int) { return ++chamadas != recusada; };
        QVERIFY_THROWS_EXCEPTION(sys::EAbort, ConteudoAreaTransferencia(Campos({"NOME"}), Todos(), false, cancelar));
        // The count shows that the callback is not asked again once it has refused.
        QCOMPARE(chamadas, recusada);
    }

    // The reports follow the data set: its ordering and the rows its filter read.
    void orderAndFilterHonoured()
    {
        tabela_->open(QStringLiteral("select CODIGO, UF from CLIENTES where CODIGO <> 2"));
        // RJ sorts before SP, so record 3 has to come before record 1, the reverse of the codes.
        dados().SetIndexFieldNames(QStringLiteral("UF"));
        // Puts the cursor on the second of the two records, where it must still be after three
        // walks over the data.
        dados().Last();
        QCOMPARE(Txt(),
                 QByteArray("\xEF\xBB\xBF"
                            "CODIGO UF \r\n3 RJ \r\n1 SP \r\n"));
        QVERIFY(Html().contains("<td>3</td>\r\n<td>RJ</td>\r\n</tr>\r\n<tr>\r\n<td>1</td>\r\n<td>SP</td>"));
        QCOMPARE(Transferencia(Campos({"CODIGO"}), Todos(), true), QStringLiteral("CODIGO\r\n3\r\n1\r\n"));
        QCOMPARE(dados().RecNo(), 2);  // read by position: the cursor stays
    }

    void emptyTableHasTheTitlesOnly()
    {
        tabela_->open(QStringLiteral("select CODIGO, NOME from CLIENTES where CODIGO < 0"));
        QCOMPARE(Txt(),
                 QByteArray("\xEF\xBB\xBF"
                            "CODIGO NOME \r\n"));
        // The table closes right after the title row, so no blank record was written.
        QVERIFY(Html().endsWith("<tr>\r\n<td>CODIGO</td>\r\n<td>NOME</td>\r\n</tr>\r\n</table>\r\n</body></html>\r\n"));
    }

    // A refused write is the device's error, and nothing more goes out.
    void deviceErrorStopsTheReport()
    {
        // The first write is already longer than ten bytes, so the device refuses it and must end
        // up with nothing at all.
        DispositivoCheio cheio(10);
        try {
            EscreverTxt(cheio, dados());
            // Reached if the writer returns normally, which would hide a truncated report.
            QFAIL("the write error was not reported");
        } catch (const sys::Exception& e) {
            QCOMPARE(e.message(), QString::fromUtf8("Erro ao gravar o relatório: No space left on device"));
        }
        QVERIFY(cheio.recebido.isEmpty());
    }

    // A report that fails or is cancelled half-way leaves the earlier file whole; one
    // that ends replaces it.
    void failedOrCancelledWriteKeepsTheEarlierFile()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("CLIENTES.txt"));
        {
            // The block closes the earlier file before the report is written over it.
            QFile antigo(arquivo);
            QVERIFY(antigo.open(QIODevice::WriteOnly));
            antigo.write("anterior\r\n");
        }
        // This writer fails after some bytes went out, so the test proves that they did not reach
        // the earlier file.
        QVERIFY_THROWS_EXCEPTION(sys::Exception, GravarArquivo(arquivo, [](QIODevice& destino) {
                                     destino.write("metade");
                                     throw sys::Exception(QStringLiteral("falhou"));
                                 }));
        // A progress callback that returns false cancels the report, which leaves GravarArquivo as
        // an EAbort.
        QVERIFY_THROWS_EXCEPTION(sys::EAbort, GravarArquivo(arquivo, [this](QIODevice& destino) {
                                     EscreverTxt(destino, dados(), [](int, int) { return false; });
                                 }));
        QFile lido(arquivo);
        QVERIFY(lido.open(QIODevice::ReadOnly));
        QCOMPARE(lido.readAll(), QByteArray("anterior\r\n"));
        lido.close();
        // Neither attempt may leave a temporary file beside the report.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), QStringList{"CLIENTES.txt"});  // no leftovers

        GravarArquivo(arquivo, [this](QIODevice& destino) { EscreverTxt(destino, dados()); });
        QVERIFY(lido.open(QIODevice::ReadOnly));
        // A report written to a file has the same bytes as one written to memory.
        QCOMPARE(lido.readAll(), Txt());
    }

    void missingFolderIsTheSystemsError()
    {
        QTemporaryDir pasta;
        // The folder Relatorios was not created, and GravarArquivo is expected to report that and
        // not to create it.
        const QString arquivo = pasta.filePath(QStringLiteral("Relatorios/CLIENTES.html"));
        try {
            // The writer does nothing, so the error can come only from the file itself.
            GravarArquivo(arquivo, [](QIODevice&) {});
            QFAIL("no error for a missing folder");
        } catch (const sys::Exception& e) {
            // What follows the path is the system's own message, which changes with platform and
            // language, so just the beginning is compared.
            QVERIFY2(e.message().startsWith(QString::fromUtf8("Erro ao gravar o relatório ") + arquivo + ": "),
                     qPrintable(e.message()));
        }
    }
};

QTEST_MAIN(TestRelatorio)
#include "tst_relatorio.moc"
