/*
 * Exercises the trash against a real database: a deleted row is encoded as text in LIXEIRA, and
 * Restaurar puts it back into its table or throws Recusa with the reason. Each test starts on a
 * fresh database, with db_ for setup and for checking results and conexao_ for the calls under
 * test. ExcluirGuardando is the shared way in: it deletes a row and records it in one transaction.
 * What it leaves is then restored, refused, listed, aged or emptied.
 */
#include "base/Lixeira.h"
#include "fb/Query.h"
#include "testsupport/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QtTest>
#include <optional>

namespace {

// ID comes first and is the key; restoring is checked with SELECT T.*, so a column added here also
// needs a value in the INSERT of everyTypeRestoredAsItWas.
const QString Tipos = QStringLiteral(
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, N NUMERIC(15,2), D DECIMAL(18,4), "
    "DP DOUBLE PRECISION, DT DATE, HR TIME, TS TIMESTAMP, TXT VARCHAR(60), CH CHAR(5), MEMO BLOB SUB_TYPE TEXT, "
    "BIN BLOB SUB_TYPE 0, BOOL BOOLEAN)");

// 100,000 characters with line breaks, accents, a tab and backslashes.
QString MemoLongo()
{
    QString memo;
    // The piece has 19 characters, so the loop ends at 100016 and the cut leaves 5263 whole pieces
    // and "Lin". The exact length is compared later.
    while (memo.size() < 100000)
        memo += QString::fromUtf8("Linha ção\\n \t \\ é\r\n");
    return memo.left(100000);
}

}  // namespace

// The trash's own rules on the server: what a record becomes in it, and how it comes
// back, or why it cannot.
class TestLixeira : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    // Declared after db_ so that it is destroyed first: the connection must close before its
    // database goes away.
    std::optional<testsupport::Connection> conexao_;

    // Deletes the row of T with `id` and keeps it in the trash, in one transaction, as
    // the program's delete paths do; the trash record's ID.
    qint64 ExcluirGuardando(int id, const QString& tabela = QStringLiteral("T"))
    {
        fb::Database& banco = conexao_->database;
        // Comes before the transaction starts, so that the trash table is already there when
        // Gravar writes to it.
        Lixeira::Garantir(banco);
        fb::Transaction transacao(&banco);
        transacao.startTransaction();
        fb::Query leitura(&banco, &transacao);
        leitura.setSql(QStringLiteral("SELECT * FROM %1 WHERE ID = %2").arg(tabela).arg(id));
        leitura.open();
        if (!leitura.next())
            qFatal("no row %d", id);
        // The values are copied out while the cursor is still open; the row is deleted only after
        // that.
        std::vector<fb::Value> valores;
        for (int i = 0; i < int(leitura.columns().size()); ++i)
            valores.push_back(leitura.value(i));
        const std::vector<Lixeira::Campo> campos = Lixeira::CamposDe(leitura.columns(), valores);
        leitura.close();
        fb::Query exclusao(&banco, &transacao);
        // The table name goes into the SQL unquoted, so this helper suits only plain names such as
        // T, C and D.
        exclusao.setSql(QStringLiteral("DELETE FROM %1 WHERE ID = %2").arg(tabela).arg(id));
        exclusao.execSql();
        // Uses the transaction of the DELETE, so the row leaves its table and enters the trash
        // together, or neither happens.
        Lixeira::Gravar(transacao, tabela, QStringLiteral("ANA"), Lixeira::Descricao(campos), campos);
        transacao.commit();
        // The highest ID is the record just written, as long as IDs grow and no one else is
        // writing.
        return db_->rows(QStringLiteral("SELECT MAX(ID) FROM LIXEIRA")).value(0).toLongLong();
    }

    QStringList NaLixeira() { return db_->rows(QStringLiteral("SELECT ID, TABELA, USUARIO FROM LIXEIRA ORDER BY ID")); }

private slots:
    void init()
    {
        // The server connection is opened only after the new database exists, and cleanup closes
        // it before the next test replaces that database.
        TABLARO_FRESH_DATABASE(db_);
        conexao_.emplace(*db_);
    }

    void cleanup() { conexao_.reset(); }

    // The text alone, without a server: every kind of value and every awkward character
    // comes back as it went.
    void textRoundTrip()
    {
        // Edge values on purpose: a tab and a backslash in a column name, the smallest 64-bit
        // integer, a double that needs 17 digits, the last instant of a day, bytes that are not
        // text, and NULL beside an empty string, which must stay different.
        const std::vector<Lixeira::Campo> campos{
            {QStringLiteral("A\tB\\C"), QStringLiteral("VARCHAR(9)"), QString::fromUtf8("x\r\ny\\n\tçã")},
            {QStringLiteral("I"), QStringLiteral("BIGINT"), std::int64_t(std::numeric_limits<qint64>::min())},
            {QStringLiteral("N"), QStringLiteral("NUMERIC(2)"), fb::Decimal{-5, 2}},
            {QStringLiteral("Z"), QStringLiteral("NUMERIC(0)"), fb::Decimal{0, 3}},
            {QStringLiteral("F"), QStringLiteral("DOUBLE PRECISION"), 0.1 + 0.2},
            {QStringLiteral("T"), QStringLiteral("TIMESTAMP"),
             fb::Timestamp(QDate(1, 1, 1), fb::Time::fromUnits(fb::Time::unitsPerDay - 1))},
            {QStringLiteral("H"), QStringLiteral("TIME"), fb::Time::fromUnits(0)},
            {QStringLiteral("BIN"), QStringLiteral("BLOB"), fb::Binary{QByteArray("\0\xff\r\n", 4)}},
            {QStringLiteral("L"), QStringLiteral("BOOLEAN"), false},
            {QStringLiteral("NADA"), QStringLiteral("DATE"), std::monostate{}},
            {QStringLiteral("VAZIO"), QStringLiteral("VARCHAR(1)"), QString()},
        };
        const QString texto = Lixeira::Codificar(campos);
        // One header line plus one line per field: 11 fields give 12 line breaks. A line break
        // inside a value must therefore be escaped, or the count would rise.
        QCOMPARE(texto.count(QLatin1Char('\n')), qsizetype(campos.size() + 1));
        // The digits -5 with scale 2 are written as -0.05.
        QVERIFY(texto.contains(QStringLiteral("\nN\tNUMERIC(2)\tDECIMAL\t-0.05\n")));
        QVERIFY(texto.contains(QStringLiteral("\tMOMENTO\t0001-01-01 23:59:59.9999\n")));
        QVERIFY(Lixeira::Decodificar(texto) == campos);
        // Text without the expected header is refused; the next check has a good header but month
        // 13, so values are checked too.
        QVERIFY_THROWS_EXCEPTION(sys::Exception, Lixeira::Decodificar(QStringLiteral("outra coisa\n")));
        QVERIFY_THROWS_EXCEPTION(
            sys::Exception, Lixeira::Decodificar(QStringLiteral("TABLARO registro 1\nA\tDATE\tDATA\t2010-13-01\n")));
    }

    // Every column type, and a record of NULLs, go through the trash and come back
    // byte for byte, compared on the server.
    void everyTypeRestoredAsItWas()
    {
        db_->exec(Tipos);
        db_->exec(QStringLiteral("INSERT INTO T VALUES (1, -32768, -9223372036854775807, -1234567890123.45, "
                                 "12345678901234.5678, 0.1, '0001-01-01', '23:59:59.9999', '2010-03-05 14:07:09.1234', "
                                 "_UTF8 'João\r\nçÃé \\ \t fim', 'ab', NULL, x'00FF0D0A', TRUE)"));
        fb::Query memo(&conexao_->database, &conexao_->transaction);
        memo.setSql(QStringLiteral("UPDATE T SET MEMO = :MEMO WHERE ID = 1"));
        // Sent as a parameter because 100,000 characters do not fit in a string literal of the
        // server.
        memo.setParam(QStringLiteral("MEMO"), MemoLongo());
        memo.execSql();
        // ExcluirGuardando deletes in a transaction of its own, which would conflict with this
        // update if it were still uncommitted.
        conexao_->transaction.commit();
        db_->exec(QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
        const QString todas = QStringLiteral("SELECT T.*, OCTET_LENGTH(MEMO), CHAR_LENGTH(MEMO) FROM T ORDER BY ID");
        const QStringList antes = db_->rows(todas);
        QVERIFY(antes[0].contains(QString::fromUtf8("|João\r\nçÃé \\ \t fim|")));
        // Bytes and characters are both 100000, so each accented letter takes one byte in this
        // database.
        QVERIFY(antes[0].endsWith(QStringLiteral("|100000|100000")));

        const qint64 primeiro = ExcluirGuardando(1);
        const qint64 segundo = ExcluirGuardando(2);
        QCOMPARE(db_->rows(todas), QStringList());
        const QString registro
            = db_->rows(QStringLiteral("SELECT REGISTRO FROM LIXEIRA WHERE ID = %1").arg(primeiro))[0];
        // The type kept is the one read from the result's columns, so N, declared NUMERIC(15,2),
        // is recorded as NUMERIC(18,2). The four bytes of BIN are kept as Base64.
        for (const char* linha :
             {"\nN\tNUMERIC(18,2)\tDECIMAL\t-1234567890123.45\n", "\nS\tSMALLINT\tINTEIRO\t-32768\n",
              "\nTS\tTIMESTAMP\tMOMENTO\t2010-03-05 14:07:09.1234\n", "\nBIN\tBLOB\tBINARIO\tAP8NCg==\n",
              "\nHR\tTIME\tHORA\t23:59:59.9999\n", "\nBOOL\tBOOLEAN\tLOGICO\ttrue\n"})
            QVERIFY2(registro.contains(QString::fromLatin1(linha)), linha);
        QCOMPARE(NaLixeira(), QStringList({QString::number(primeiro) + "|T|ANA", QString::number(segundo) + "|T|ANA"}));

        // Restored in the opposite order of deletion, which shows that one record does not depend
        // on another.
        QCOMPARE(Lixeira::Restaurar(conexao_->database, segundo), QStringLiteral("T"));
        QCOMPARE(Lixeira::Restaurar(conexao_->database, primeiro), QStringLiteral("T"));
        QCOMPARE(db_->rows(todas), antes);
        QCOMPARE(NaLixeira(), QStringList());
    }

    // The table changed since the deletion: the restore says which column is in the
    // way, inserts nothing and keeps the record in the trash.
    void restoreRefusals_data()
    {
        QTest::addColumn<QString>("mudanca");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("table made again with other columns")
            << "DROP TABLE C; CREATE TABLE C (ID INTEGER, NOVO VARCHAR(5))"
            << QString::fromUtf8("A coluna NOME do registro não existe mais na tabela C");
        QTest::newRow("column dropped") << "ALTER TABLE C DROP NOME"
                                        << QString::fromUtf8("A coluna NOME do registro não existe mais na tabela C");
        // The default lets the server accept the new column, but the restore still refuses: the
        // record has no value for CPF and none is made up.
        QTest::newRow("NOT NULL column added") << "ALTER TABLE C ADD CPF VARCHAR(11) DEFAULT '0' NOT NULL"
                                               << QString::fromUtf8("A coluna CPF da tabela C é obrigatória");
        // Puts another row under ID 7, the key of the deleted one.
        QTest::newRow("key taken") << "INSERT INTO C VALUES (7, 'OUTRA')"
                                   << QString::fromUtf8("Já existe na tabela C um registro com o mesmo valor em ID");
        QTest::newRow("table gone") << "DROP TABLE C" << QString::fromUtf8("A tabela C não existe mais");
    }

    void restoreRefusals()
    {
        QFETCH(QString, mudanca);
        QFETCH(QString, motivo);
        db_->exec(QStringLiteral("CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        db_->exec(QStringLiteral("INSERT INTO C VALUES (7, 'MARIA')"));
        const qint64 id = ExcluirGuardando(7, QStringLiteral("C"));
        conexao_.reset();  // the server drops no table this attachment has used
        // Each row's change is cut at "; ", so a statement in it must not contain that pair of
        // characters.
        for (const QString& instrucao : mudanca.split(QStringLiteral("; ")))
            db_->exec(instrucao);
        // In the "table gone" case C cannot be queried, so the before and after comparison is
        // skipped there.
        const bool existe = db_->rows(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'C'"))
            == QStringList{"1"};
        const QString linhas = QStringLiteral("SELECT * FROM C");
        const QStringList antes = existe ? db_->rows(linhas) : QStringList();
        conexao_.emplace(*db_);

        try {
            Lixeira::Restaurar(conexao_->database, id);
            // QFAIL returns from the test instead of throwing, so the catch below does not swallow
            // it.
            QFAIL("restored");
        } catch (const Lixeira::Recusa& e) {
            // Only the start is compared, since the message goes on to say that the record is
            // still in the trash.
            QVERIFY2(e.message().startsWith(motivo), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("continua na lixeira")), qPrintable(e.message()));
        }
        QCOMPARE(NaLixeira().size(), qsizetype(1));
        if (existe)
            QCOMPARE(db_->rows(linhas), antes);
    }

    // Two desktops restore the same record: the first brings it back, the second is
    // told it is gone; while the first has not committed, the second is told someone
    // is at it, and nothing is done twice.
    void twoDesktopsRestoreTheSameRecord()
    {
        db_->exec(QStringLiteral("CREATE TABLE C (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        db_->exec(QStringLiteral("INSERT INTO C VALUES (7, 'MARIA')"));
        const qint64 id = ExcluirGuardando(7, QStringLiteral("C"));
        testsupport::Connection outra(*db_);

        outra.exec(QStringLiteral("DELETE FROM LIXEIRA WHERE ID = %1").arg(id));  // its restore, not yet committed
        try {
            // The other connection's uncommitted delete holds the record, so this call must come
            // back with a refusal and not wait for it to finish.
            Lixeira::Restaurar(conexao_->database, id);
            QFAIL("restored while another desktop held it");
        } catch (const Lixeira::Recusa& e) {
            QVERIFY2(e.message().startsWith(QString::fromUtf8("Outro usuário está restaurando")),
                     qPrintable(e.message()));
        }
        // Frees the record without deleting it, so the next restore finds it whole.
        outra.transaction.rollback();

        QCOMPARE(Lixeira::Restaurar(outra.database, id), QStringLiteral("C"));
        try {
            Lixeira::Restaurar(conexao_->database, id);
            QFAIL("restored twice");
        } catch (const Lixeira::Recusa& e) {
            QVERIFY2(e.message().startsWith(QString::fromUtf8("Este registro não está mais na lixeira")),
                     qPrintable(e.message()));
        }
        QCOMPARE(db_->rows(QStringLiteral("SELECT * FROM C")), QStringList{"7|MARIA"});
        QCOMPARE(NaLixeira(), QStringList());
    }

    // Newest first, by table; what is older than 90 days goes; emptying takes the rest.
    void listingAgeingAndEmptying()
    {
        db_->exec(QStringLiteral("CREATE TABLE C (ID INTEGER, NOME VARCHAR(20))"));
        db_->exec(QStringLiteral("CREATE TABLE D (ID INTEGER)"));
        db_->exec(QStringLiteral("INSERT INTO C VALUES (1, 'A')"));
        db_->exec(QStringLiteral("INSERT INTO C VALUES (2, 'B')"));
        db_->exec(QStringLiteral("INSERT INTO D VALUES (3)"));
        const qint64 a = ExcluirGuardando(1, QStringLiteral("C"));
        const qint64 b = ExcluirGuardando(2, QStringLiteral("C"));
        const qint64 d = ExcluirGuardando(3, QStringLiteral("D"));
        // The two dates sit on either side of the 90-day limit: 91 days goes, 89 stays. They also
        // keep the order by date clear, with d newest and a oldest.
        db_->exec(QStringLiteral("UPDATE LIXEIRA SET EXCLUIDO_EM = DATEADD(-91 DAY TO CURRENT_TIMESTAMP) WHERE ID = %1")
                      .arg(a));
        db_->exec(QStringLiteral("UPDATE LIXEIRA SET EXCLUIDO_EM = DATEADD(-89 DAY TO CURRENT_TIMESTAMP) WHERE ID = %1")
                      .arg(b));
        fb::Query consulta(&conexao_->database, &conexao_->transaction);

        std::vector<Lixeira::Item> itens = Lixeira::Listar(consulta);
        QCOMPARE(itens.size(), std::size_t(3));
        QCOMPARE(itens[0].id, d);
        QCOMPARE(itens[2].id, a);
        // D has only the ID column, so the description is made from that alone.
        QCOMPARE(itens[0].descricao, QStringLiteral("ID = 3"));
        QCOMPARE(Lixeira::Listar(consulta, QStringLiteral("C")).size(), std::size_t(2));
        QCOMPARE(Lixeira::TabelasNaLixeira(consulta), QStringList({"C", "D"}));

        QCOMPARE(Lixeira::ContarAntigos(consulta, 90), qint64(1));
        conexao_->transaction.commit();
        Lixeira::RemoverAntigos(conexao_->database, 90);
        QCOMPARE(NaLixeira(), QStringList({QString::number(b) + "|C|ANA", QString::number(d) + "|D|ANA"}));
        // Emptying by table returns how many records went, and leaves b, which came from C.
        QCOMPARE(Lixeira::Esvaziar(conexao_->database, QStringLiteral("D")), qint64(1));
        Lixeira::ExcluirDefinitivamente(conexao_->database, b);
        QCOMPARE(NaLixeira(), QStringList());
        // Deleting the same record again is refused, not quietly accepted.
        QVERIFY_THROWS_EXCEPTION(Lixeira::Recusa, Lixeira::ExcluirDefinitivamente(conexao_->database, b));
    }
};

QTEST_GUILESS_MAIN(TestLixeira)
#include "tst_lixeira.moc"
