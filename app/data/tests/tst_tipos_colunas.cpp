/*
 * Builds a table on a test database with one column for each server type under test, opens it
 * through the data module and compares the type word of each column with a fixed list. The login
 * and the database path go into Estado() before CriarDADOS(), and the module must be connected
 * before the table is opened.
 */
#include "base/Configuracao.h"
#include "base/Vocabulario.h"
#include "data/DataModule.h"
#include "testsupport/TestDatabase.h"

#include <QtTest>

// The words of the columns the server makes, as the record screens read them.
class TestTiposColunas : public QObject {
    Q_OBJECT

private slots:
    // Columns made by the server, read back as the record screens read them: through
    // the data module's cached data set.
    void tipoCampoOfServerColumns()
    {
        testsupport::TestDatabase db;
        db.exec(QStringLiteral("CREATE TABLE T (C CHAR(10), V VARCHAR(50), I INTEGER, N9 NUMERIC(9,0), "
                               "D4 DECIMAL(4,0), S SMALLINT, N4 NUMERIC(4,0), B BIGINT, N10 NUMERIC(10,0), "
                               "N10_2 NUMERIC(10,2), D18_2 DECIMAL(18,2), N18_4 NUMERIC(18,4), N18_5 NUMERIC(18,5), "
                               "DP DOUBLE PRECISION, F FLOAT, DT DATE, TS TIMESTAMP, TM TIME, "
                               "M BLOB SUB_TYPE TEXT SEGMENT SIZE 80, BB BLOB SUB_TYPE 0, BO BOOLEAN)"));
        const testsupport::ServerLogin login = testsupport::serverLogin();
        Estado() = EstadoAplicacao{{}, login.host, db.path(), login.user, login.password};
        CriarDADOS();
        QVERIFY(DADOS->Base.connected());
        DADOS->IBTable.setSql(QStringLiteral("select * from T"));
        DADOS->TABELA.Open();

        // The pairs follow the column order of the CREATE TABLE. An empty word is an expected
        // result too: NUMERIC(18,4) reads as VALOR, NUMERIC(18,5) as nothing.
        const QStringList esperado{"C=TEXTO",     "V=TEXTO",     "I=INTEIRO", "N9=INTEIRO",  "D4=INTEIRO",
                                   "S=",          "N4=",         "B=",        "N10=",        "N10_2=VALOR",
                                   "D18_2=VALOR", "N18_4=VALOR", "N18_5=",    "DP=NUMERO",   "F=NUMERO",
                                   "DT=DATA",     "TS=DATA",     "TM=",       "M=MEMORANDO", "BB=MEMORANDO",
                                   "BO="};
        QStringList lido;
        for (const dataset::Field* campo : DADOS->TABELA.Fields())
            lido << campo->FieldName() + QLatin1Char('=') + TipoCampo(campo->DataType());
        // The module goes before the comparison, since a failing QCOMPARE returns at once and
        // would skip it.
        DestruirDADOS();
        QCOMPARE(lido, esperado);
    }
};

QTEST_MAIN(TestTiposColunas)
#include "tst_tipos_colunas.moc"
