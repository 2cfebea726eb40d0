/*
 * Writes the reports of one table to a temporary folder, has LibreOffice convert them, and checks
 * what it understood. The ".xls" comes back as a flat spreadsheet and as CSV, the ".doc" and the
 * text report as PDF, which pdftotext turns into words and positions. The database and table are
 * prepared once for the class, since the tests only read them. Every test goes the same way:
 * Gravar, then Converter, then a look at the result.
 */
#include "common/Relatorio.h"
#include "sys/Formats.h"
#include "testsupport/CachedTable.h"
#include "testsupport/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Wide enough that a page of today's font cannot hold it: long names, an address,
// documents, amounts, a three-decimal number, a date and a memo.
const QString Vendas = QStringLiteral(
    "CREATE TABLE VENDAS (CODIGO INTEGER, NOME VARCHAR(40), ENDERECO VARCHAR(60), CEP VARCHAR(9), CPF VARCHAR(14), "
    "CNPJ VARCHAR(18), VALOR DECIMAL(18,2), PESO NUMERIC(10,3), NASC DATE, OBS BLOB SUB_TYPE TEXT)");
// The values are ones a spreadsheet easily spoils: codes with leading zeros, punctuated digits, a
// weight of 0.001, a negative amount, and 1900-03-01, the first date the report gives as a number.
const QStringList LinhasVendas = {
    QString::fromUtf8("INSERT INTO VENDAS VALUES (1, 'JOÃO DA CONCEIÇÃO', 'RUA DAS ACÁCIAS AMARELAS, 1234 - APTO 56', "
                      "'01310100', '012.345.678-90', '98.765.432/0001-10', 1234.50, 1.235, '2024-03-05', "
                      "'primeira linha' || ASCII_CHAR(10) || 'segunda linha da observação')"),
    QString::fromUtf8("INSERT INTO VENDAS VALUES (2, 'MARIA DAS GRAÇAS', 'AV. SÃO JOÃO, 10', '04567000', "
                      "'111.222.333-44', '11.222.333/0001-81', 10.00, 20.5, '1999-12-31', NULL)"),
    QString::fromUtf8("INSERT INTO VENDAS VALUES (3, 'JOSÉ', 'PRAÇA DA SÉ', '01001000', '555.666.777-88', "
                      "'12.345.678/0001-95', -5.25, 0.001, '1900-03-01', 'curta')"),
};

// One cell of a spreadsheet as LibreOffice saved it: its kind, its value, its text.
struct CelulaLida {
    // Amounts in a money format come as "currency" too.
    QString tipo;  // float, date, string
    QString valor;
    QString texto;
};

// The rows of the first sheet of a flat OpenDocument spreadsheet, repeated cells spread.
QList<QList<CelulaLida>> LinhasDaPlanilha(const QByteArray& fods)
{
    QList<QList<CelulaLida>> linhas;
    QXmlStreamReader xml(fods);
    const QString tabela = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
    const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("table-row")) {
            linhas.append(QList<CelulaLida>());
        } else if (xml.name() == QLatin1String("table-cell") && !linhas.isEmpty()) {
            const QXmlStreamAttributes a = xml.attributes();
            // A date has its value in date-value and the other kinds in value, so date-value is
            // looked at first. A string has neither and gets an empty value.
            CelulaLida celula{a.value(office, QStringLiteral("value-type")).toString(),
                              a.hasAttribute(office, QStringLiteral("date-value"))
                                  ? a.value(office, QStringLiteral("date-value")).toString()
                                  : a.value(office, QStringLiteral("value")).toString(),
                              {}};
            // Without the attribute toInt() gives 0, and the cell still counts once.
            const int vezes = std::max(1, a.value(tabela, QStringLiteral("number-columns-repeated")).toInt());
            // This moves the reader to the end of the cell, so the attributes have to be read
            // before it.
            celula.texto = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            // Empty cells up to the sheet's edge may be stored as one cell repeated thousands of
            // times; the limit of 64 still covers the ten columns used here.
            for (int i = 0; i < vezes && i < 64; ++i)
                linhas.last().append(celula);
        }
    }
    return linhas;
}

// The words of a PDF page with their boxes, as pdftotext -bbox gives them.
struct Palavra {
    QString texto;
    // Positions are in points from the page's top left corner.
    double xMin, yMin, xMax;
};

}  // namespace

// The reports as LibreOffice reads them, converted headless: Calc for the ".xls",
// Writer for the ".doc" and the text report. Skipped where LibreOffice is not installed.
class TestRelatoriosLibreOffice : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    std::unique_ptr<testsupport::CachedTable> tabela_;
    // Holds the reports, the converted files and LibreOffice's profile, and is deleted with the
    // test object.
    QTemporaryDir pasta_;
    QString soffice_;

    QString Arquivo(const QString& nome) const { return pasta_.filePath(nome); }

    void Gravar(const QString& nome, const std::function<void(QIODevice&)>& escrever)
    {
        GravarArquivo(Arquivo(nome), escrever);
    }

    // Converts `arquivo` into the folder "saida"; `filtro` chooses the program that reads it.
    QByteArray Converter(const QString& arquivo, const QString& formato, const QString& filtro = {})
    {
        QProcess soffice;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // With the user's own profile, a LibreOffice already open could take over the request or
        // hold the lock.
        ambiente.insert(QStringLiteral("HOME"), Arquivo(QStringLiteral("home")));  // a profile of its own
        soffice.setProcessEnvironment(ambiente);
        QStringList argumentos{QStringLiteral("--headless")};
        // Without a filter LibreOffice chooses the program by itself.
        if (!filtro.isEmpty())
            argumentos << QStringLiteral("--infilter=") + filtro;
        argumentos << QStringLiteral("--convert-to") << formato << QStringLiteral("--outdir")
                   << Arquivo(QStringLiteral("saida")) << Arquivo(arquivo);
        soffice.start(soffice_, argumentos);
        // A timeout or an error exit gives an empty result, which the callers turn into a failed
        // check.
        if (!soffice.waitForFinished(180000) || soffice.exitCode() != 0)
            return {};
        const QString base = arquivo.left(arquivo.lastIndexOf(u'.'));
        // The output keeps the base name and takes the format's part before the colon as its
        // extension: VENDAS.xls converted to "csv:Text..." is read from saida/VENDAS.csv.
        QFile convertido(Arquivo(QStringLiteral("saida/") + base + u'.' + formato.section(u':', 0, 0)));
        return convertido.open(QIODevice::ReadOnly) ? convertido.readAll() : QByteArray();
    }

    static QString PdfTexto(const QString& pdf, const QStringList& opcoes = {})
    {
        QProcess pdftotext;
        // The final dash sends the text to standard output, so no file has to be read back.
        pdftotext.start(QStringLiteral("pdftotext"), opcoes + QStringList{pdf, QStringLiteral("-")});
        pdftotext.waitForFinished(60000);
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        sys::formats().apply(QLatin1Char(','), QStringLiteral("dd/MM/yyyy"));
        soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // Skipping here skips every test of the class, before any database is created.
        if (soffice_.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        TABLARO_FRESH_DATABASE(db_);
        db_->exec(Vendas);
        for (const QString& linha : LinhasVendas)
            db_->exec(linha);
        tabela_ = std::make_unique<testsupport::CachedTable>(*db_);
        tabela_->open(QStringLiteral("select * from VENDAS order by CODIGO"));
    }

    void cleanupTestCase()
    {
        tabela_.reset();
        db_.reset();
    }

    // Calc: the amounts are numbers that sum, shown in Brazilian form; the three
    // decimals in the value, the dates and the digits-only CEP kept.
    void xlsInCalc()
    {
        Gravar(QStringLiteral("VENDAS.xls"),
               [&](QIODevice& destino) { EscreverHtml(destino, tabela_->data, QStringLiteral("VENDAS")); });
        // Row 0 has the report's heading, row 1 the column titles and rows 2 to 4 the three
        // records; the columns count from 0 in the table's order.
        const QList<QList<CelulaLida>> linhas
            = LinhasDaPlanilha(Converter(QStringLiteral("VENDAS.xls"), QStringLiteral("fods")));
        QVERIFY2(linhas.size() >= 5, "Calc read no table");
        QCOMPARE(linhas[0].value(0).texto, QStringLiteral("TABELA: VENDAS"));
        QCOMPARE(linhas[1].value(6).texto, QStringLiteral("VALOR"));
        double soma = 0;
        for (int linha = 2; linha < 5; ++linha) {
            // value() gives an empty cell where the row is too short, so a missing column fails
            // the comparison and does not crash the test.
            const CelulaLida valor = linhas[linha].value(6);
            QCOMPARE(valor.tipo, QStringLiteral("currency"));  // a number in a money format
            soma += valor.valor.toDouble();
        }
        // 1234.50 + 10.00 - 5.25. An amount read as text would have no value to add.
        QCOMPARE(soma, 1239.25);
        // The weight keeps its third decimal although Calc shows it with two, as the CSV below
        // confirms.
        QCOMPARE(linhas[2].value(7).valor, QStringLiteral("1.235"));
        QCOMPARE(linhas[4].value(7).valor, QStringLiteral("0.001"));
        const CelulaLida data = linhas[2].value(8);
        QCOMPARE(data.tipo, QStringLiteral("date"));
        QCOMPARE(data.valor, QStringLiteral("2024-03-05"));
        QCOMPARE(data.texto, QStringLiteral("05/03/2024"));
        QCOMPARE(linhas[4].value(8).valor, QStringLiteral("1900-03-01"));
        const CelulaLida cep = linhas[2].value(3);
        // As a number, the postal code would have lost its leading zero.
        QCOMPARE(cep.tipo, QStringLiteral("string"));
        QCOMPARE(cep.texto, QStringLiteral("01310100"));
        QCOMPARE(linhas[3].value(4).texto, QStringLiteral("111.222.333-44"));
        QCOMPARE(linhas[2].value(1).texto, QString::fromUtf8("JOÃO DA CONCEIÇÃO"));

        // As Calc shows the cells (the flat file's texts are not what it shows).
        const QStringList mostradas
            = QString::fromUtf8(
                  Converter(QStringLiteral("VENDAS.xls"),
                            QStringLiteral("csv:Text - txt - csv (StarCalc):124,34,76,1,,0,false,true,true")))
                  .split(QStringLiteral("\n"));
        // Lines are numbered like the rows above. The first record's memo has a line break, and
        // the third record is at index 4 only if that memo stays on one line of the CSV.
        QVERIFY(mostradas.size() >= 5);
        QVERIFY2(mostradas[2].startsWith(QString::fromUtf8("1|JOÃO DA CONCEIÇÃO|RUA DAS ACÁCIAS AMARELAS, 1234 - APTO "
                                                           "56|01310100|012.345.678-90|98.765.432/0001-10|R$ 1.234,50|"
                                                           "R$ 1,24|05/03/2024|")),
                 qPrintable(mostradas[2]));
        // The weight 0.001 is shown as R$ 0,00, while its value was found intact above.
        QVERIFY2(mostradas[4].contains(QStringLiteral("|-R$ 5,25|R$ 0,00|01/03/1900|")), qPrintable(mostradas[4]));
    }

    // Writer prints the ".doc" whole on one A4 landscape page: every column inside the
    // page, amounts and dates on one line.
    void docInWriter()
    {
        Gravar(QStringLiteral("VENDAS.doc"), [&](QIODevice& destino) {
            EscreverHtml(destino, tabela_->data, QStringLiteral("VENDAS"), {}, PaginaHtml::A4);
        });
        // The file has a ".doc" name but holds HTML, so the filter tells Writer how to read it.
        QVERIFY(!Converter(QStringLiteral("VENDAS.doc"), QStringLiteral("pdf"), QStringLiteral("HTML (StarWriter)"))
                     .isEmpty());
        const QString pdf = Arquivo(QStringLiteral("saida/VENDAS.pdf"));
        const QString caixas = PdfTexto(pdf, {QStringLiteral("-bbox")});
        const QRegularExpressionMatch pagina
            = QRegularExpression(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\"")).match(caixas);
        QVERIFY(pagina.hasMatch());
        const double largura = pagina.captured(1).toDouble();
        // 29.7 cm is 841.9 points and 21 cm is 595.3, hence the rounding.
        QCOMPARE(qRound(largura), 842);  // A4 landscape, in points
        QCOMPARE(qRound(pagina.captured(2).toDouble()), 595);
        QCOMPARE(caixas.count(QStringLiteral("<page ")), 1);
        QList<Palavra> palavras;
        // The captures are xMin, yMin, xMax and the text, in that order, while Palavra puts the
        // text first.
        static const QRegularExpression palavra(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
        for (const QRegularExpressionMatch& m : palavra.globalMatch(caixas))
            palavras.append(
                {m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
        for (const Palavra& p : palavras)
            QVERIFY2(p.xMin >= 0 && p.xMax <= largura, qPrintable(p.texto + " is outside the page"));
        // Finds the first word equal to the whole text, so a value broken across two lines is not
        // found.
        const auto achar = [&](const QString& texto) {
            return std::find_if(palavras.begin(), palavras.end(), [&](const Palavra& p) { return p.texto == texto; });
        };
        for (const char* titulo : {"CODIGO", "NOME", "ENDERECO", "CEP", "CPF", "CNPJ", "VALOR", "PESO", "NASC", "OBS"})
            QVERIFY2(achar(QLatin1String(titulo)) != palavras.end(), titulo);
        // The blank after R$ separates the sign from the amount, so they are looked for as two
        // words.
        for (const char* inteiro : {"05/03/2024", "31/12/1999", "1.234,50", "-R$"})
            QVERIFY2(achar(QLatin1String(inteiro)) != palavras.end(), inteiro);
        const auto valor = achar(QStringLiteral("1.234,50"));
        // The check against begin() must come first, because the word before the amount is read
        // next.
        QVERIFY(valor != palavras.begin() && (valor - 1)->texto == QLatin1String("R$"));
        QCOMPARE((valor - 1)->yMin, valor->yMin);  // "R$" and the amount on one line
    }

    // Writer reads the text report's accents right (it is UTF-8 and says so).
    void txtInWriter()
    {
        Gravar(QStringLiteral("VENDAS.txt"), [&](QIODevice& destino) { EscreverTxt(destino, tabela_->data); });
        QVERIFY(!Converter(QStringLiteral("VENDAS.txt"), QStringLiteral("pdf")).isEmpty());
        // This PDF has the same name as the one from the ".doc", so it is read right after its own
        // conversion.
        const QString texto = PdfTexto(Arquivo(QStringLiteral("saida/VENDAS.pdf")));
        QVERIFY2(texto.contains(QString::fromUtf8("JOÃO DA CONCEIÇÃO")), qPrintable(texto));
        QVERIFY(texto.contains(QString::fromUtf8("PRAÇA DA SÉ")));
        // The line feed before the text shows that the memo's second line starts a line of its own
        // in Writer.
        QVERIFY(texto.contains(QString::fromUtf8("\nsegunda linha da observação")));
    }
};

QTEST_MAIN(TestRelatoriosLibreOffice)
#include "tst_relatorios_libreoffice.moc"
