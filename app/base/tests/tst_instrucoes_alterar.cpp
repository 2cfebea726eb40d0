/*
 * Pins the exact SQL that Instrucao builds for dropping a table and for dropping, adding and
 * moving a column. The data method puts each finished statement beside its expected text, and the
 * test method, run once per row, compares the two. The whole string counts, so letter case,
 * spacing and a final semicolon are part of the contract. No server runs the statements.
 */
#include "base/Instrucao.h"
#include "base/Vocabulario.h"

#include <QtTest>

// The alter page's statements, by their exact text.
class TestInstrucoesAlterar : public QObject {
    Q_OBJECT

private slots:
    void statements_data()
    {
        QTest::addColumn<QString>("instrucao");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("drop table") << Instrucao::ExcluirTabela("CLIENTES") << "drop table CLIENTES";
        QTest::newRow("drop a reserved name") << Instrucao::ExcluirTabela("DATE") << "drop table \"DATE\"";
        QTest::newRow("drop column") << Instrucao::ExcluirCampo("CLIENTES", "FONE")
                                     << "ALTER TABLE CLIENTES DROP FONE";
        QTest::newRow("drop a column starting with a digit")
            << Instrucao::ExcluirCampo("CLIENTES", "1ANO") << "ALTER TABLE CLIENTES DROP \"1ANO\"";
        // The quote inside a name is doubled, so A"b becomes "A""b". Small letters force quoting
        // as well, since the server folds an unquoted name to capitals.
        QTest::newRow("drop a column with a quote and small letters")
            << Instrucao::ExcluirCampo("minha", "A\"b") << "ALTER TABLE \"minha\" DROP \"A\"\"b\"";
        // Adding quotes even a plain name: FONE becomes "FONE" here but stays bare when dropped or
        // moved.
        QTest::newRow("add text, obligatory and unique")
            << Instrucao::IncluirCampo("CLIENTES", "FONE",
                                       TextoTipoColuna(Tipo::TEXTO, "20", "") + Modificadores(true, true))
            << "ALTER TABLE CLIENTES ADD \"FONE\" VARCHAR(20) NOT NULL UNIQUE;";
        // For a memo the size 80 ends up as the segment size, not as a length limit.
        QTest::newRow("add memo")
            << Instrucao::IncluirCampo("CLIENTES", "OBS", TextoTipoColuna(Tipo::MEMORANDO, "80", ""))
            << "ALTER TABLE CLIENTES ADD \"OBS\" BLOB SUB_TYPE TEXT SEGMENT SIZE 80;";
        QTest::newRow("add a reserved name")
            << Instrucao::IncluirCampo("CLIENTES", "DATE", TextoTipoColuna(Tipo::NUMERICO, "18", "3"))
            << "ALTER TABLE CLIENTES ADD \"DATE\" NUMERIC(18,3);";
        QTest::newRow("add a name with a quote")
            << Instrucao::IncluirCampo("CLIENTES", "A\"B", TextoTipoColuna(Tipo::INTEIRO, "", ""))
            << "ALTER TABLE CLIENTES ADD \"A\"\"B\" INTEGER;";
        QTest::newRow("move") << Instrucao::MoverCampo("CLIENTES", "FONE", 2)
                              << "Alter table CLIENTES Alter Column FONE Position 2;";
        QTest::newRow("move a reserved name") << Instrucao::MoverCampo("CLIENTES", "DATE", 4)
                                              << "Alter table CLIENTES Alter Column \"DATE\" Position 4;";
    }

    void statements()
    {
        QFETCH(QString, instrucao);
        QFETCH(QString, esperada);
        QCOMPARE(instrucao, esperada);
    }
};

QTEST_GUILESS_MAIN(TestInstrucoesAlterar)
#include "tst_instrucoes_alterar.moc"
