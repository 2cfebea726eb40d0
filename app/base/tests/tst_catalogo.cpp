/*
 * Checks the catalogue reads of tables, columns and primary keys against a real database. Each
 * case creates its tables through db_ and reads them back through the query of a separate
 * connection. init prepares the database, the connection and the query in that order before each
 * case, and cleanup releases the last two in reverse.
 */
#include "base/Catalogo.h"
#include "fb/Query.h"
#include "testsupport/Connection.h"
#include "testsupport/TestDatabase.h"

#include <QtTest>
#include <optional>

namespace {

// A column as the tests write it: name|type|scale|size|NOT NULL.
QStringList Texto(const std::vector<Catalogo::Coluna>& colunas)
{
    QStringList linhas;
    for (const Catalogo::Coluna& c : colunas)
        linhas << QStringLiteral("%1|%2|%3|%4|%5").arg(c.nome).arg(c.tipo).arg(c.escala).arg(c.tamanho).arg(
            int(c.obrigatoria));
    return linhas;
}

} // namespace

// The catalogue reads, each on a connection of the test's own, seeing what was committed.
class TestCatalogo : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    std::optional<testsupport::Connection> conexao_;
    // Declared last so that it is also destroyed first, before the connection it points into.
    std::optional<fb::Query> consulta_;

    // Valid only between init and cleanup; outside them the optional is empty.
    fb::Query& consulta() { return *consulta_; }

private slots:
    void init()
    {
        TABLARO_FRESH_DATABASE(db_);
        conexao_.emplace(*db_);
        // The query keeps to the database and transaction inside conexao_, so the connection has
        // to exist first.
        consulta_.emplace(&conexao_->database, &conexao_->transaction);
    }

    void cleanup()
    {
        // The query goes before the connection whose members it was given.
        consulta_.reset();
        conexao_.reset();
    }

    void listsUserTablesOnlyInTheServersOrder()
    {
        // Even a new database has the server's system tables; none of them may be listed.
        QCOMPARE(Catalogo::Tabelas(consulta()), QStringList());
        db_->exec(QStringLiteral("CREATE TABLE ZETA (A INTEGER)"));
        db_->exec(QStringLiteral("CREATE TABLE ALFA (A INTEGER)"));
        db_->exec(QStringLiteral("CREATE TABLE \"minúscula\" (A INTEGER)"));
        db_->exec(QStringLiteral("CREATE VIEW VISTA AS SELECT A FROM ALFA"));
        // ZETA before ALFA shows that the names are not sorted, the quoted name keeps its lower
        // case, and the view is left out.
        QCOMPARE(Catalogo::Tabelas(consulta()), QStringList({"ZETA", "ALFA", QString::fromUtf8("minúscula")}));
        QVERIFY(!consulta().active());
    }

    void readsTheColumnsInTheirOrder()
    {
        db_->exec(QStringLiteral(
            "CREATE TABLE T (CODIGO INTEGER NOT NULL, NOME VARCHAR(40), SALDO DECIMAL(18,2), "
            "NASC DATE, QTD NUMERIC(10,3) NOT NULL, OBS BLOB SUB_TYPE TEXT, \"DATE\" INTEGER)"));
        // Moves NASC to the front, so the result must follow the stored positions, not the order
        // of creation.
        db_->exec(QStringLiteral("ALTER TABLE T ALTER COLUMN NASC POSITION 1"));
        // "SALDO|16|-2|18|0" is DECIMAL(18,2): two decimals appear as scale -2, the precision as
        // size, and 0 means that NULL is allowed.
        QCOMPARE(Texto(Catalogo::Colunas(consulta(), QStringLiteral("T"))),
                 QStringList({"NASC|12|0|0|0", "CODIGO|8|0|0|1", "NOME|37|0|40|0", "SALDO|16|-2|18|0",
                              "QTD|16|-3|10|1", "OBS|261|0|0|0", "DATE|8|0|0|0"}));
        QVERIFY(Catalogo::Colunas(consulta(), QStringLiteral("NENHUMA")).empty());
        QVERIFY(!consulta().active());
    }

    void readsThePrimaryKeyInKeyOrder()
    {
        // The key is declared as (B, A) although A is the first column, which tells key order from
        // column order.
        db_->exec(QStringLiteral("CREATE TABLE T (A INTEGER NOT NULL, B INTEGER NOT NULL, C INTEGER, "
                                 "PRIMARY KEY (B, A))"));
        // A NOT NULL UNIQUE column is not a primary key, so the list must be empty.
        db_->exec(QStringLiteral("CREATE TABLE SEM (A INTEGER NOT NULL UNIQUE)"));
        QCOMPARE(Catalogo::ChavePrimaria(consulta(), QStringLiteral("T")), QStringList({"B", "A"}));
        QCOMPARE(Catalogo::ChavePrimaria(consulta(), QStringLiteral("SEM")), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCatalogo)
#include "tst_catalogo.moc"
