#include "common/Relatorio.h"
#include "dataset/Field.h"
#include "sys/Exception.h"
#include "sys/Formats.h"
#include "testsupport/CachedTable.h"
#include "testsupport/TestDatabase.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <numeric>

namespace {

// Every kind the HTML report takes, and four it leaves out (SMALLINT, BIGINT,
// DOUBLE PRECISION, TIMESTAMP), in a table of three records.
const QString Clientes = QStringLiteral(
    "CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(30), UF CHAR(2), NASC DATE, SALDO DECIMAL(18,2), "
    "OBS BLOB SUB_TYPE TEXT, N SMALLINT, G BIGINT, TAXA DOUBLE PRECISION, VISTO TIMESTAMP)");
const QStringList LinhasClientes = {
    QString::fromUtf8("INSERT INTO CLIENTES VALUES (1, 'JOÃO & <FILHOS>', 'SP', '2024-03-05', 1234.5, "
                      "'diz \"oi\"', 1, 2, 0.5, '2024-03-05 14:05:09')"),
    QStringLiteral("INSERT INTO CLIENTES VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"),
    QStringLiteral("INSERT INTO CLIENTES VALUES (3, '', 'RJ', '2023-12-31', -0.5, "
                   "'linha 1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'linha 2', 3, 4, 1.25, '2023-12-31 00:00:00')"),
};

QByteArray Cp1252(const char* utf8)
{
    QByteArray bytes;
    AcrescentarWindows1252(bytes, QString::fromUtf8(utf8));
    return bytes;
}

// A device that takes `limite` bytes and then refuses, as a full disk does.
class DispositivoCheio : public QIODevice {
public:
    explicit DispositivoCheio(qint64 limite) : limite_(limite) { open(QIODevice::WriteOnly); }
    QByteArray recebido;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* dados, qint64 tamanho) override
    {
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

} // namespace

// The report writers and the clipboard text, byte for byte, over a table read from the server.
class TestRelatorio : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    std::unique_ptr<testsupport::CachedTable> tabela_;

    dataset::ClientDataSet& dados() { return tabela_->data; }

    QByteArray Html(const QString& nome = QStringLiteral("CLIENTES"))
    {
        QBuffer saida;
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

    std::vector<const dataset::Field*> Campos(const QStringList& nomes)
    {
        std::vector<const dataset::Field*> campos;
        for (const QString& nome : nomes)
            campos.push_back(&dados().FieldByName(nome));
        return campos;
    }

    std::vector<int> Todos()
    {
        std::vector<int> posicoes(std::size_t(dados().RecordCount()));
        std::iota(posicoes.begin(), posicoes.end(), 0);
        return posicoes;
    }

private slots:
    void initTestCase() { sys::formats().apply(QLatin1Char(','), QStringLiteral("dd/MM/yyyy")); }

    void init()
    {
        if (QTest::currentTestFunction() == QLatin1String("windows1252"))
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
        tabela_.reset();
        db_.reset();
    }

    void windows1252_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("AZ 09") << QByteArray("AZ 09");
        QTest::newRow("latin-1") << QString::fromUtf8("JOÃO ç é ÿ") << QByteArray("JO\xC3O \xE7 \xE9 \xFF");
        QTest::newRow("beyond latin-1") << QString::fromUtf8("€ “ ” Š") << QByteArray("\x80 \x93 \x94 \x8A");
        QTest::newRow("outside the code page") << QString::fromUtf8("中 \u0081") << QByteArray("? ?");
    }

    void windows1252()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, bytes);
        QByteArray destino("x");
        AcrescentarWindows1252(destino, texto);
        QCOMPARE(destino, "x" + bytes);
    }

    // Every line of the HTML report: the declared code page, the exported kinds only,
    // escaped names and values, money, "-" for null or empty values (money included).
    void htmlReportByteForByte()
    {
        const QByteArray esperado = Cp1252(
            "<html> <head> <meta charset=\"windows-1252\"> <title>CLI&amp;&lt;E&gt;</title></head>\r\n"
            "<body>\r\n"
            "TABELA: CLI&amp;&lt;E&gt;\r\n"
            "<table border=\"1\" width=\"100%\">\r\n"
            "<tr>\r\n"
            "<td>CODIGO</td>\r\n<td>NOME</td>\r\n<td>UF</td>\r\n<td>NASC</td>\r\n<td>SALDO</td>\r\n<td>OBS</td>\r\n"
            "</tr>\r\n"
            "<tr>\r\n"
            "<td>1</td>\r\n<td>JOÃO &amp; &lt;FILHOS&gt;</td>\r\n<td>SP</td>\r\n<td>05/03/2024</td>\r\n"
            "<td>R$ 1.234,50</td>\r\n<td>diz &quot;oi&quot;</td>\r\n"
            "</tr>\r\n"
            "<tr>\r\n"
            "<td>2</td>\r\n<td>-</td>\r\n<td>-</td>\r\n<td>-</td>\r\n<td>-</td>\r\n<td>-</td>\r\n"
            "</tr>\r\n"
            "<tr>\r\n"
            "<td>3</td>\r\n<td>-</td>\r\n<td>RJ</td>\r\n<td>31/12/2023</td>\r\n<td>-R$ 0,50</td>\r\n"
            "<td>linha 1\r\nlinha 2</td>\r\n"
            "</tr>\r\n"
            "</table>\r\n"
            "</body></html>\r\n");
        QCOMPARE(Html(QStringLiteral("CLI&<E>")), esperado);
    }

    // Every field, each text followed by a blank, nothing for a null; the memo's line
    // break stays; money as its plain text; the timestamp without a time at midnight.
    void textReportByteForByte()
    {
        const QByteArray esperado
            = Cp1252("CODIGO NOME UF NASC SALDO OBS N G TAXA VISTO \r\n"
                     "1 JOÃO & <FILHOS> SP 05/03/2024 1234,5 diz \"oi\" 1 2 0,5 05/03/2024 14:05:09 \r\n"
                     "2          \r\n"
                     "3  RJ 31/12/2023 -0,5 linha 1\r\nlinha 2 3 4 1,25 31/12/2023 \r\n");
        QCOMPARE(Txt(), esperado);
    }

    // Titles joined by a tab; a cell that would break the layout is quoted, as spreadsheets read it.
    void clipboardTextByteForByte()
    {
        const QStringList nomes{"CODIGO", "NOME", "SALDO", "OBS"};
        QCOMPARE(TextoAreaTransferencia(Campos(nomes), Todos(), true),
                 QString::fromUtf8("CODIGO\tNOME\tSALDO\tOBS\r\n"
                                   "1\tJOÃO & <FILHOS>\t1234,5\t\"diz \"\"oi\"\"\"\r\n"
                                   "2\t\t\t\r\n"
                                   "3\t\t-0,5\t\"linha 1\r\nlinha 2\"\r\n"));
        QCOMPARE(TextoAreaTransferencia(Campos({"CODIGO", "UF"}), {2, -1, 0}, false),
                 QStringLiteral("3\tRJ\r\n1\tSP\r\n"));
    }

    // A text beyond Latin-1 (kept apart in the cache), a Latin-1 control character
    // (no Windows-1252 one), dates thousands of years apart and the record being edited
    // reach every writer as the others do.
    void textsBeyondLatin1AndTheEditedRecord()
    {
        dataset::Field& nome = dados().FieldByName(QStringLiteral("NOME"));
        dados().Edit();
        nome.SetAsString(QString::fromUtf8("€ \"A\" & 中"));
        dados().Post();
        dados().Last();
        dados().Edit();
        nome.SetAsString(QString::fromUtf8("x\u0081y"));
        dados().FieldByName(QStringLiteral("NASC")).SetAsString(QStringLiteral("31/12/9999"));
        dados().Post();
        dados().SetRecNo(2);
        dados().Edit();  // left editing
        nome.SetAsString(QString::fromUtf8("ÿ€"));
        dados().FieldByName(QStringLiteral("SALDO")).SetAsString(QStringLiteral("7,25"));

        const QByteArray html = Html();
        QVERIFY(html.contains("<td>1</td>\r\n<td>\x80 &quot;A&quot; &amp; ?</td>\r\n<td>SP</td>"));
        QVERIFY(html.contains("<td>2</td>\r\n<td>\xFF\x80</td>\r\n<td>-</td>\r\n<td>-</td>\r\n<td>R$ 7,25</td>"));
        QVERIFY(html.contains("<td>3</td>\r\n<td>x?y</td>\r\n<td>RJ</td>\r\n<td>31/12/9999</td>"));
        const QByteArray txt = Txt();
        QVERIFY(txt.contains("\r\n1 \x80 \"A\" & ? SP 05/03/2024 1234,5 "));
        QVERIFY(txt.contains("\r\n2 \xFF\x80   7,25      \r\n"));
        QVERIFY(txt.contains("\r\n3 x?y RJ 31/12/9999 "));
        QCOMPARE(TextoAreaTransferencia(Campos({"CODIGO", "NOME", "SALDO"}), Todos(), false),
                 QString::fromUtf8("1\t\"€ \"\"A\"\" & 中\"\t1234,5\r\n2\tÿ€\t7,25\r\n3\tx\u0081y\t-0,5\r\n"));
    }

    // The reports follow the data set: its ordering and the rows its filter read.
    void orderAndFilterHonoured()
    {
        tabela_->open(QStringLiteral("select CODIGO, UF from CLIENTES where CODIGO <> 2"));
        dados().SetIndexFieldNames(QStringLiteral("UF"));
        dados().Last();
        QCOMPARE(Txt(), QByteArray("CODIGO UF \r\n3 RJ \r\n1 SP \r\n"));
        QVERIFY(Html().contains("<td>3</td>\r\n<td>RJ</td>\r\n</tr>\r\n<tr>\r\n<td>1</td>\r\n<td>SP</td>"));
        QCOMPARE(TextoAreaTransferencia(Campos({"CODIGO"}), Todos(), true), QStringLiteral("CODIGO\r\n3\r\n1\r\n"));
        QCOMPARE(dados().RecNo(), 2);  // read by position: the cursor stays
    }

    void emptyTableHasTheTitlesOnly()
    {
        tabela_->open(QStringLiteral("select CODIGO, NOME from CLIENTES where CODIGO < 0"));
        QCOMPARE(Txt(), QByteArray("CODIGO NOME \r\n"));
        QVERIFY(Html().endsWith("<tr>\r\n<td>CODIGO</td>\r\n<td>NOME</td>\r\n</tr>\r\n</table>\r\n</body></html>\r\n"));
    }

    // A refused write is the device's error, and nothing more goes out.
    void deviceErrorStopsTheReport()
    {
        DispositivoCheio cheio(10);
        try {
            EscreverTxt(cheio, dados());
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
            QFile antigo(arquivo);
            QVERIFY(antigo.open(QIODevice::WriteOnly));
            antigo.write("anterior\r\n");
        }
        QVERIFY_THROWS_EXCEPTION(sys::Exception, GravarArquivo(arquivo, [](QIODevice& destino) {
                                     destino.write("metade");
                                     throw sys::Exception(QStringLiteral("falhou"));
                                 }));
        QVERIFY_THROWS_EXCEPTION(sys::EAbort, GravarArquivo(arquivo, [this](QIODevice& destino) {
                                     EscreverTxt(destino, dados(), [](int, int) { return false; });
                                 }));
        QFile lido(arquivo);
        QVERIFY(lido.open(QIODevice::ReadOnly));
        QCOMPARE(lido.readAll(), QByteArray("anterior\r\n"));
        lido.close();
        QCOMPARE(QDir(pasta.path()).entryList(QDir::Files), QStringList{"CLIENTES.txt"});  // no leftovers

        GravarArquivo(arquivo, [this](QIODevice& destino) { EscreverTxt(destino, dados()); });
        QVERIFY(lido.open(QIODevice::ReadOnly));
        QCOMPARE(lido.readAll(), Txt());
    }

    void missingFolderIsTheSystemsError()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("Relatorios/CLIENTES.html"));
        try {
            GravarArquivo(arquivo, [](QIODevice&) {});
            QFAIL("no error for a missing folder");
        } catch (const sys::Exception& e) {
            QVERIFY2(e.message().startsWith(QString::fromUtf8("Erro ao gravar o relatório ") + arquivo + ": "),
                     qPrintable(e.message()));
        }
    }
};

QTEST_MAIN(TestRelatorio)
#include "tst_relatorio.moc"
