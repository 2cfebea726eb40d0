/*
 * Pins down the SQL text, bound values, refusals and descriptive lines that the filter and delete
 * builders give. Conditions are made with NovaCondicao and handed to InstrucaoFiltro, whose
 * statement and parameters are compared separately; delete statements come from a table name and a
 * column list. A slot ending in _data fills a table, and QtTest runs the slot of the same name
 * once per row, fetching the cells by column name and type. Rows with dates and decimals depend on
 * the formats set in initTestCase, which QtTest runs before the tests.
 */
#include "base/Exclusao.h"
#include "base/Filtro.h"
#include "sys/Exception.h"
#include "sys/Formats.h"

#include <QtTest>

// A test table keeps its cells as QVariant, so fb::Value must be a declared metatype before
// addColumn and QFETCH can use it. The macro has to stand outside the namespaces.
Q_DECLARE_METATYPE(fb::Value)

namespace {

// Gives the parameter names in binding order, so a single comparison covers how many there are,
// what they are called and how they are ordered.
QStringList Nomes(const dataset::Params& parametros)
{
    QStringList nomes;
    for (const auto& [nome, valor] : parametros)
        nomes << nome;
    return nomes;
}

} // namespace

// The statements the browser forms: the filter's select with its bound values, and the
// delete statement with the record's listing.
class TestNavegadorInstrucoes : public QObject {
    Q_OBJECT

private slots:
    // The formats are shared by the whole process. With the comma as decimal sign and the day
    // first, "05/03/2024" below means 5 March and "20,55" has two decimals.
    void initTestCase() { sys::formats().apply(QLatin1Char(','), QStringLiteral("dd/MM/yyyy")); }

    void operatorListAndTokens()
    {
        // The position in this list is what the other functions take as the operator, so a
        // reordering changes the meaning of a stored position, not just the display.
        QCOMPARE(ItensOperador(), QStringList({"igual", "diferente", "maior ou igual", "menor ou igual", "entre",
                                               "contem"}));
        const QStringList tokens{"=", "<>", ">=", "<=", "BETWEEN", "LIKE"};
        for (int i = 0; i < tokens.size(); ++i) {
            QCOMPARE(TokenOperador(i), tokens[i]);
            // Position 4, "entre", is the one that takes a second value; the other five must
            // answer false.
            QCOMPARE(UsaSegundoValor(i), i == Operador::Entre);
        }
    }

    void oneConditionPerOperator_data()
    {
        QTest::addColumn<int>("operador");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("parametros");
        const QString inicio = QStringLiteral("select * from CLIENTES where ");
        // A text value is expected inside a cast, with the placeholder's name being the part that
        // varies from row to row.
        const QString p1 = QStringLiteral("CAST(:P1 AS VARCHAR(8191))");
        const QString p2 = QStringLiteral("CAST(:P2 AS VARCHAR(8191))");
        QTest::newRow("igual") << int(Operador::Igual) << inicio + "NOME = " + p1 << QStringList{"P1"};
        QTest::newRow("diferente") << int(Operador::Diferente) << inicio + "NOME <> " + p1 << QStringList{"P1"};
        QTest::newRow("maior ou igual") << int(Operador::MaiorOuIgual) << inicio + "NOME >= " + p1
                                        << QStringList{"P1"};
        QTest::newRow("menor ou igual") << int(Operador::MenorOuIgual) << inicio + "NOME <= " + p1
                                        << QStringList{"P1"};
        // The one row with two parameters; the test uses the length of this list to decide whether
        // a second value has to be checked.
        QTest::newRow("entre") << int(Operador::Entre) << inicio + "NOME BETWEEN " + p1 + " AND " + p2
                               << QStringList{"P1", "P2"};
        // The wildcards belong to the statement and are joined around the parameter, so the bound
        // value stays what was typed.
        QTest::newRow("contem") << int(Operador::Contem) << inicio + "NOME LIKE '%' || " + p1 + " || '%'"
                                << QStringList{"P1"};
    }

    void oneConditionPerOperator()
    {
        QFETCH(int, operador);
        QFETCH(QString, sql);
        QFETCH(QStringList, parametros);
        // The blank after NOME must be gone from the statement. The value has an apostrophe, which
        // would end a literal if it were pasted into the SQL. "Z" is passed for every operator,
        // though just "entre" may bind it.
        const Filtro filtro{NovaCondicao(QStringLiteral("NOME "), QStringLiteral("TEXTO"), operador,
                                         QStringLiteral("D'ARC 50%"), QStringLiteral("Z"))};

        // The trailing blanks of the table name are part of the check: the expected text has
        // CLIENTES directly followed by the where.
        const InstrucaoFiltrada instrucao = InstrucaoFiltro(QStringLiteral("CLIENTES   "), filtro);

        QCOMPARE(instrucao.sql, sql);
        QCOMPARE(Nomes(instrucao.parametros), parametros);
        // The value travels as typed, never in the statement's text.
        QCOMPARE(instrucao.parametros[0].second, fb::Value(QStringLiteral("D'ARC 50%")));
        // With one parameter there is no element 1, so reading it without this condition would run
        // past the end.
        if (parametros.size() == 2)
            QCOMPARE(instrucao.parametros[1].second, fb::Value(QStringLiteral("Z")));
    }

    void conditionsJoinedByAndInTheOrderAdded()
    {
        // Three column types in one filter: an integer, a money value and a date range. The empty
        // second values of the first two must leave no parameter behind.
        const Filtro filtro{
            NovaCondicao("CODIGO", "INTEIRO", Operador::MaiorOuIgual, "10", ""),
            NovaCondicao("SALDO", "VALOR", Operador::MenorOuIgual, "20,55", ""),
            NovaCondicao("NASC", "DATA", Operador::Entre, "01/03/2024", "31/03/2024"),
        };
        const InstrucaoFiltrada instrucao = InstrucaoFiltro("CLIENTES", filtro);
        // Placeholders are numbered through the whole filter and not per condition: two single
        // values take P1 and P2, so the range gets P3 and P4. Numbers are expected inside a cast,
        // dates bare.
        QCOMPARE(instrucao.sql, QStringLiteral("select * from CLIENTES where CODIGO >= CAST(:P1 AS NUMERIC(18,0)) and "
                                               "SALDO <= CAST(:P2 AS NUMERIC(18,2)) and NASC BETWEEN :P3 AND :P4"));
        QCOMPARE(Nomes(instrucao.parametros), QStringList({"P1", "P2", "P3", "P4"}));
        QCOMPARE(instrucao.parametros[0].second, fb::Value(fb::Decimal{10, 0}));
        // A decimal is compared as its digits and its scale: "20,55" is 2055 with 2 decimals, so
        // no binary rounding comes into it.
        QCOMPARE(instrucao.parametros[1].second, fb::Value(fb::Decimal{2055, 2}));
        QCOMPARE(instrucao.parametros[2].second, fb::Value(QDate(2024, 3, 1)));
        QCOMPARE(instrucao.parametros[3].second, fb::Value(QDate(2024, 3, 31)));
    }

    void noConditionMeansTheTablesOwnStatement()
    {
        // An empty filter must give an empty statement, not a "select * from CLIENTES" written
        // out, and no parameters to go with it.
        const InstrucaoFiltrada instrucao = InstrucaoFiltro("CLIENTES", {});
        QVERIFY(instrucao.sql.isEmpty());
        QVERIFY(instrucao.parametros.empty());
    }

    // Names the catalogue gives go into the text as the server reads them; upper-case
    // names of the designer stay as they always were.
    void namesAreQuotedWhereTheServerNeedsIt_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("exclusao");
        const QString p1 = QStringLiteral(" = CAST(:P1 AS VARCHAR(8191))");
        QTest::newRow("designer's names") << "CLIENTES" << "NOME" << "select * from CLIENTES where NOME" + p1
                                          << "delete from CLIENTES where NOME = :OLD_NOME";
        // Quoting applies to the column in the statement, while the parameter name after OLD_ is
        // expected without quotation marks.
        QTest::newRow("digit") << "T" << "1" << "select * from T where \"1\"" + p1
                               << "delete from T where \"1\" = :OLD_1";
        QTest::newRow("reserved word") << "T" << "DATE" << "select * from T where \"DATE\"" + p1
                                       << "delete from T where \"DATE\" = :OLD_DATE";
        // Quotation marks keep the case of a name: unquoted, the server would read minha as MINHA
        // and look for another column.
        QTest::newRow("lower case") << "Itens" << "minha" << "select * from \"Itens\" where \"minha\"" + p1
                                    << "delete from \"Itens\" where \"minha\" = :OLD_minha";
        // A"B is expected as "A""B", the SQL way to write a quotation mark inside a quoted name.
        // The blank of "C D" turns into an underscore in the parameter name, which has no quotes
        // to hold it.
        QTest::newRow("inner quotation mark doubled")
            << "A\"B" << "C D" << "select * from \"A\"\"B\" where \"C D\"" + p1
            << "delete from \"A\"\"B\" where \"C D\" = :OLD_C_D";
    }

    void namesAreQuotedWhereTheServerNeedsIt()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, coluna);
        QFETCH(QString, filtro);
        QFETCH(QString, exclusao);
        // The same column name goes through both builders, so the select and the delete must agree
        // on when a name is quoted.
        const Filtro condicoes{NovaCondicao(coluna, QStringLiteral("TEXTO"), Operador::Igual, "X", "")};
        QCOMPARE(InstrucaoFiltro(tabela, condicoes).sql, filtro);
        if (!exclusao.isEmpty())
            QCOMPARE(InstrucaoExclusao(tabela, {coluna}), exclusao);
    }

    void dateValues_data()
    {
        QTest::addColumn<QString>("palavra");
        QTest::addColumn<QString>("valor1");
        QTest::addColumn<QString>("valor2");
        QTest::addColumn<fb::Value>("esperado1");
        QTest::addColumn<fb::Value>("esperado2");
        // An empty second value is accepted and stays text. A null QString compares equal to an
        // empty one, so QString() is a fit expectation for it.
        QTest::newRow("a DATA value is a date") << "DATA" << "05/03/2024" << "" << fb::Value(QDate(2024, 3, 5))
                                                << fb::Value(QString());
        QTest::newRow("both DATA values") << "DATA" << "05/03/2024" << "06/03/2024" << fb::Value(QDate(2024, 3, 5))
                                          << fb::Value(QDate(2024, 3, 6));
        // The type word decides, not the look of the text: something that could be read as a date
        // stays a string in a TEXTO column.
        QTest::newRow("other words keep the text") << "TEXTO" << "05/03/2024" << "ABC"
                                                   << fb::Value(QStringLiteral("05/03/2024"))
                                                   << fb::Value(QStringLiteral("ABC"));
    }

    void dateValues()
    {
        QFETCH(QString, palavra);
        QFETCH(QString, valor1);
        QFETCH(QString, valor2);
        QFETCH(fb::Value, esperado1);
        QFETCH(fb::Value, esperado2);
        // "entre" is used for all the rows because it is the operator for which both values
        // matter.
        const Condicao condicao = NovaCondicao("NASC", palavra, Operador::Entre, valor1, valor2);
        QCOMPARE(condicao.valor1, esperado1);
        QCOMPARE(condicao.valor2, esperado2);
    }

    void aTextThatIsNotADateIsRefused_data()
    {
        QTest::addColumn<QString>("valor1");
        QTest::addColumn<QString>("valor2");
        QTest::addColumn<QString>("recusado");
        QTest::newRow("no such day") << "31/02/2024" << "" << "31/02/2024";
        QTest::newRow("letters") << "ONTEM" << "" << "ONTEM";
        // The first value is good, so the message has to name the second one. Read day first,
        // 1/13/2024 asks for month 13; the row would be accepted if the month came first.
        QTest::newRow("second value") << "01/01/2024" << "1/13/2024" << "1/13/2024";
    }

    void aTextThatIsNotADateIsRefused()
    {
        QFETCH(QString, valor1);
        QFETCH(QString, valor2);
        QFETCH(QString, recusado);
        try {
            NovaCondicao("NASC", "DATA", Operador::Entre, valor1, valor2);
            // Reached when no exception was thrown; without it a value wrongly accepted would let
            // the test pass.
            QFAIL("accepted");
        } catch (const sys::Exception& e) {
            QCOMPARE(e.message(), QString::fromUtf8("'%1' não é uma data válida").arg(recusado));
        }
    }

    // Numbers are read as the program writes them, exactly, with the decimals typed.
    void numberValues_data()
    {
        QTest::addColumn<QString>("palavra");
        QTest::addColumn<int>("operador");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<fb::Value>("esperado");  // empty: refused
        QTest::newRow("integer") << "INTEIRO" << int(Operador::Igual) << "10" << fb::Value(fb::Decimal{10, 0});
        QTest::newRow("comma") << "VALOR" << int(Operador::Igual) << "1,5" << fb::Value(fb::Decimal{15, 1});
        // The dot groups thousands and the comma starts the decimals. The final zero counts as
        // typed, so the result is -123450 with 2 decimals and not -12345 with 1.
        QTest::newRow("thousands") << "NUMERO" << int(Operador::MaiorOuIgual) << "-1.234,50"
                                   << fb::Value(fb::Decimal{-123450, 2});
        // The value is neither rounded nor refused for an integer column: 2,5 is kept as 25 with 1
        // decimal.
        QTest::newRow("decimals of an integer column") << "INTEIRO" << int(Operador::Igual) << "2,5"
                                                       << fb::Value(fb::Decimal{25, 1});
        // An empty fb::Value() holds std::monostate, which the test reads as "must be refused".
        QTest::newRow("a dot is no decimal point") << "VALOR" << int(Operador::Igual) << "1.5" << fb::Value();
        QTest::newRow("letters") << "INTEIRO" << int(Operador::Igual) << "ABC" << fb::Value();
        // Unlike an empty date, an empty number is expected to be refused.
        QTest::newRow("empty") << "VALOR" << int(Operador::Igual) << "" << fb::Value();
        // The same "1.5" that is refused as a number passes here, since a pattern is matched
        // against text and is not converted.
        QTest::newRow("a pattern stays text") << "INTEIRO" << int(Operador::Contem) << "1.5"
                                              << fb::Value(QStringLiteral("1.5"));
    }

    void numberValues()
    {
        QFETCH(QString, palavra);
        QFETCH(int, operador);
        QFETCH(QString, texto);
        QFETCH(fb::Value, esperado);
        try {
            const Condicao condicao = NovaCondicao("N", palavra, operador, texto, "");
            // A row that should have been refused also fails here, because a converted value
            // differs from the empty one expected.
            QCOMPARE(condicao.valor1, esperado);
        } catch (const sys::Exception& e) {
            // An exception is right just for the rows expecting nothing; for the others this line
            // turns it into a failure.
            QVERIFY(std::holds_alternative<std::monostate>(esperado));
            QCOMPARE(e.message(), QString::fromUtf8("'%1' não é um número válido").arg(texto));
        }
    }

    void aPatternOverADateIsMadeOfItsText()
    {
        // The server reads a date written with slashes month first: 3/5/2024 is 5 March.
        const InstrucaoFiltrada instrucao =
            InstrucaoFiltro("CLIENTES", {NovaCondicao("NASC", "DATA", Operador::Contem, "05/03/2024", "")});
        // The date typed day first is turned round and loses its leading zeros, and it is bound as
        // a string rather than as a date.
        QCOMPARE(instrucao.parametros[0].second, fb::Value(QStringLiteral("3/5/2024")));
    }

    void conditionLine_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("valor1");
        QTest::addColumn<QString>("valor2");
        QTest::addColumn<QString>("linha");
        // The closing quotation mark belongs to the second value and is written even when that
        // value is empty, hence the lone mark at the end.
        QTest::newRow("one value") << "NOME  " << "igual" << "JOAO" << "" << "Campo: NOME igual \"JOAO\" \"";
        // The blanks around the operator's item are trimmed, and the second value has a closing
        // mark but no opening one.
        QTest::newRow("entre") << "CODIGO" << " entre " << "10" << "20" << "Campo: CODIGO entre \"10\" 20\"";
        QTest::newRow("values as typed") << "NASC" << "maior ou igual" << "05/03/2024" << ""
                                         << "Campo: NASC maior ou igual \"05/03/2024\" \"";
    }

    void conditionLine()
    {
        QFETCH(QString, campo);
        QFETCH(QString, item);
        QFETCH(QString, valor1);
        QFETCH(QString, valor2);
        QFETCH(QString, linha);
        QCOMPARE(LinhaCondicao(campo, item, valor1, valor2), linha);
    }

    void deleteStatementAndDescription_data()
    {
        QTest::addColumn<QStringList>("colunas");
        QTest::addColumn<QStringList>("valores");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("descricao");
        QTest::newRow("one column") << QStringList{"C"} << QStringList{"X"} << "delete from T where C = :OLD_C"
                                    << "C = X";
        // The lines of the description are parted by a carriage return alone, with none after the
        // last.
        QTest::newRow("two columns") << QStringList{"CODIGO", "NOME"} << QStringList{"7", "MARIA"}
                                     << "delete from T where CODIGO = :OLD_CODIGO and NOME = :OLD_NOME"
                                     << "CODIGO = 7\rNOME = MARIA";
        // Trimming applies to the names in the statement, in the parameters and in the description
        // alike. An empty value keeps its line, "B = ", so the columns stay complete.
        QTest::newRow("names trimmed, null value empty")
            << QStringList{" A ", "B  ", "C"} << QStringList{"1", "", "3"}
            << "delete from T where A = :OLD_A and B = :OLD_B and C = :OLD_C" << "A = 1\rB = \rC = 3";
    }

    void deleteStatementAndDescription()
    {
        QFETCH(QStringList, colunas);
        QFETCH(QStringList, valores);
        QFETCH(QString, sql);
        QFETCH(QString, descricao);
        // Statement and description are made from the same column list, so a row shows that both
        // keep its order.
        QCOMPARE(InstrucaoExclusao(QStringLiteral(" T "), colunas), sql);
        QCOMPARE(DescricaoDoRegistro(colunas, valores), descricao);
    }
};

// No widgets are needed, so a core application is enough and the test runs without a display. The
// moc output is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestNavegadorInstrucoes)
#include "tst_navegador_instrucoes.moc"
