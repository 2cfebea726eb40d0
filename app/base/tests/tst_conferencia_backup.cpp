/*
 * Exercises the proof of a backup from end to end: counting records from the job's output lines,
 * writing and reading the proof text, checking a file against it, and comparing the counts of two
 * sets of tables. No server is needed, since the output lines are literals and the files live in a
 * temporary folder. Slots ending in _data supply the rows for the slot of the same name.
 */
#include "base/ConferenciaBackup.h"
#include "sys/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Registros = QMap<QString, qint64>;
// Lets the map travel through the test's data columns. The alias is needed because the comma in
// the map's type would split the macro's arguments.
Q_DECLARE_METATYPE(Registros)

// The proof of a backup: what the server's lines say of each table, the proof file's
// text, and the file checked against it.
class TestConferenciaBackup : public QObject {
    Q_OBJECT

private slots:
    void countsFromTheJobsLines_data()
    {
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<Registros>("gravados");
        QTest::addColumn<Registros>("restaurados");
        // As the service sends them (with "gbak:"), a long table's running count first.
        QTest::newRow("backup") << QStringList{"gbak:    writing data for table VAZIA X ",
                                               "gbak:0 records written ",
                                               "gbak:    writing data for table CLIENTES ",
                                               "gbak:10000 records written ",
                                               "gbak:12345 records written ",
                                               "gbak:12345 records written ",
                                               "gbak:writing index RDB$PRIMARY1",
                                               "gbak:7 records written ",
                                               "gbak:closing file, committing, and finishing. 1536 bytes written "}
                                << Registros{{"VAZIA X", 0}, {"CLIENTES", 12345}} << Registros{};
        // A restore names no empty table; one cut short ends on a running count.
        QTest::newRow("restore") << QStringList{"restoring data for table T", "   2 records restored",
                                                "committing metadata",        "restoring data for table U",
                                                "   10000 records restored",  "   20000 records restored"}
                                 << Registros{} << Registros{{"T", 2}, {"U", 20000}};
    }

    void countsFromTheJobsLines()
    {
        QFETCH(QStringList, linhas);
        QFETCH(Registros, gravados);
        QFETCH(Registros, restaurados);
        QCOMPARE(RegistrosGravados(linhas), gravados);
        QCOMPARE(RegistrosRestaurados(linhas), restaurados);
        // A shortcut that suits these two rows: the one with written records is also the one with
        // the closing line. A row for a backup cut short would need an expectation of its own.
        QCOMPARE(BackupTerminou(linhas), !gravados.isEmpty());
        // Neither list holds the line that ends a restore, not even the restore's own, which stops
        // at a running count; the next check supplies that line by itself.
        QVERIFY(!RestauracaoTerminou(linhas));
        QVERIFY(RestauracaoTerminou({"gbak:finishing, closing, and going home"}));
    }

    void proofTextReadsBack()
    {
        // Covers a table name with a blank in it and a table with no records; the second round
        // trip has size 0 and no tables at all.
        const ConferenciaBackup conferencia{25662976, QByteArray(64, 'a'), {{"CLIENTES", 300000}, {"VAZIA X", 0}}};
        const QByteArray texto = TextoConferencia(conferencia);
        QCOMPARE(LerTextoConferencia(texto), std::optional(conferencia));
        QCOMPARE(LerTextoConferencia(TextoConferencia({0, QByteArray(64, 'b'), {}})),
                 std::optional(ConferenciaBackup{0, QByteArray(64, 'b'), {}}));
    }

    void damagedProofIsNone_data()
    {
        QTest::addColumn<QByteArray>("texto");
        // A hash of the right length, so that each row using it is refused for its own defect
        // only.
        const QByteArray hash(64, 'c');
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another header") << "X\ntamanho 1\nsha256 " + hash + "\n";
        // Complete except for the final line end, whose absence alone must mark the text as cut.
        QTest::newRow("cut short") << "TABLARO conferencia de backup 1\ntamanho 1\nsha256 " + hash;
        QTest::newRow("short hash") << QByteArray("TABLARO conferencia de backup 1\ntamanho 1\nsha256 abc\n");
        QTest::newRow("count not a number")
            << "TABLARO conferencia de backup 1\ntamanho 1\nsha256 " + hash + "\ntabela x T\n";
    }

    void damagedProofIsNone()
    {
        QFETCH(QByteArray, texto);
        // Damaged text gives no value here and does not throw; LerConferencia is the one that
        // throws, as the next test shows.
        QCOMPARE(LerTextoConferencia(texto), std::nullopt);
    }

    // A byte changed or cut off no longer matches; no proof beside it is none; a
    // damaged one is a failure, not a missing one.
    void fileAgainstItsProof()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath("5-3-2010.fbk");
        // The file closes when the lambda ends, so its bytes are on disk before the next read. A
        // failed QVERIFY leaves only the lambda, not the test.
        auto escrever = [](const QString& caminho, const QByteArray& conteudo) {
            QFile f(caminho);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        };
        escrever(arquivo, "um backup inteiro");
        QCOMPARE(LerConferencia(arquivo), std::nullopt);
        const ConferenciaBackup conferencia = ConferenciaDoArquivo(arquivo, {{"T", 3}});
        // "um backup inteiro" has 2 + 1 + 6 + 1 + 7 = 17 bytes.
        QCOMPARE(conferencia.tamanho, 17);
        QVERIFY(ArquivoConfere(arquivo, conferencia));
        escrever(ArquivoConferencia(arquivo), TextoConferencia(conferencia));
        QCOMPARE(LerConferencia(arquivo), std::optional(conferencia));

        // Only the last letter differs and the size is still 17, so the content itself must be
        // compared.
        escrever(arquivo, "um backup inteirO");
        QVERIFY(!ArquivoConfere(arquivo, conferencia));
        // The truncated case: 9 bytes against the 17 in the proof.
        escrever(arquivo, "um backup");
        QVERIFY(!ArquivoConfere(arquivo, conferencia));
        // A proof that exists but cannot be read must throw; returning none would make it look
        // like a backup that never had one.
        escrever(ArquivoConferencia(arquivo), "lixo");
        QVERIFY_THROWS_EXCEPTION(sys::Exception, LerConferencia(arquivo));
    }

    void tablesThatDiffer()
    {
        QCOMPARE(TabelasDivergentes({{"A", 1}, {"B", 2}}, {{"A", 1}, {"B", 2}}), QStringList());
        // B differs in its count, while C and D each exist on one side only and are reported even
        // with 0 records. A matches although the lists are written in another order.
        QCOMPARE(TabelasDivergentes({{"A", 1}, {"B", 2}, {"C", 0}}, {{"B", 1}, {"A", 1}, {"D", 0}}),
                 (QStringList{"B", "C", "D"}));
    }
};

QTEST_GUILESS_MAIN(TestConferenciaBackup)
#include "tst_conferencia_backup.moc"
