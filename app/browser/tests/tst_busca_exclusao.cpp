/*
 * Drives the form with real F4 and F1 key presses, then compares the rows left on the server, the
 * rows and position of the DADOS->TABELA data set, and the dialogs recorded by a
 * ScriptedResponder. The tables are created before the form opens, then a table is picked, ordered
 * or filtered through the form's own controls. Answers are queued on the responder before the key
 * is pressed, since the dialogs come up while the key is handled. One test skips the form and
 * checks the text of the positional delete statement directly.
 */
#include "base/ExclusaoForcada.h"
#include "dataset/Field.h"
#include "dbctrls/DBGrid.h"
#include "sys/Dialogs.h"
#include "testsupport/NavegadorTeste.h"
#include "testsupport/Widgets.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using navegadorteste::Coluna;
using navegadorteste::escolher;

namespace {

// In the grid's order ÁGUA, ANA, ana, ÉDEN, EVA, ZÉ; the server orders bytes: ANA, EVA, ZÉ, ana, ÁGUA, ÉDEN.
const QString Acentos = QString::fromUtf8(
    "EXECUTE BLOCK AS BEGIN "
    "INSERT INTO PESSOAS VALUES (1, 'ZÉ', 10, NULL); INSERT INTO PESSOAS VALUES (2, 'ana', 20, NULL); "
    "INSERT INTO PESSOAS VALUES (3, 'ÉDEN', 30, NULL); INSERT INTO PESSOAS VALUES (4, 'ANA', 40, NULL); "
    "INSERT INTO PESSOAS VALUES (5, 'ÁGUA', 50, NULL); INSERT INTO PESSOAS VALUES (6, 'EVA', 60, 'memo'); "
    "END");
// Record numbers without an ordering follow the IDs: DORA 1, BIA 2, EVA 3, ANA 4, CAIO 5, JOANA 6.
// By NOME the IDs run 4, 2, 5, 1, 3, 6. IDADE 20 appears twice, which the search tests use to tell
// the first match from a later one.
const QString Simples = QStringLiteral(
    "EXECUTE BLOCK AS BEGIN "
    "INSERT INTO PESSOAS VALUES (1, 'DORA', 10, NULL); INSERT INTO PESSOAS VALUES (2, 'BIA', 20, NULL); "
    "INSERT INTO PESSOAS VALUES (3, 'EVA', 30, 'memo'); INSERT INTO PESSOAS VALUES (4, 'ANA', 40, NULL); "
    "INSERT INTO PESSOAS VALUES (5, 'CAIO', 50, NULL); INSERT INTO PESSOAS VALUES (6, 'JOANA', 20, NULL); "
    "END");


} // namespace

// The browser's keys F1 (search the grid's column) and F4 (delete the current record
// by its position, only when the server's row at that position is that record).
class TestBuscaExclusao : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    // Keeps the running form between the helpers and the tests; init prepares it with db_ and
    // cleanup ends it.
    navegadorteste::Programa programa_;

    TfrmForm& form() { return programa_.form(); }

    // Creates and fills the table before opening the form, so both the table list and the grid's
    // first read find the rows in place.
    TfrmForm& abrirPessoas(const QString& linhas)
    {
        // The column order matters: the search tests address NOME, IDADE and OBS as grid columns
        // 1, 2 and 3. UNIQUE on NOME is what lets a test provoke a refused change.
        programa_.db().exec(QStringLiteral(
            "CREATE TABLE PESSOAS (ID INTEGER, NOME VARCHAR(20) UNIQUE, IDADE INTEGER, OBS BLOB SUB_TYPE TEXT)"));
        programa_.db().exec(linhas);
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("PESSOAS"));
        return f;
    }

    void ordenarPor(const QString& coluna) { escolher(form().OrdCampos, coluna); }

    // Asks the server instead of the data set, so a row dropped from the grid but still stored, or
    // the reverse, is noticed. Sorting by ID keeps the expected lists independent of the grid's
    // ordering.
    QStringList NoServidor() { return programa_.consultar(QStringLiteral("SELECT ID FROM PESSOAS ORDER BY ID")); }

private slots:
    // Every test function and every data row gets its own fresh database, so a deletion in one
    // cannot shift the positions another counts on.
    void init() { TABLARO_FRESH_DATABASE(db_); programa_.preparar(db_); }
    void cleanup() { programa_.encerrar(); }

    void positionalStatement_data()
    {
        // The ordering is given as the form keeps it, with columns split by semicolons: "B;A" must
        // come out as "order by B,A".
        QTest::addColumn<QString>("ordenacao");
        QTest::addColumn<bool>("comFiltro");
        QTest::addColumn<QString>("sql");
        // "rows(3) to 3" takes exactly the third row, and the returning clause hands back the
        // columns of the deleted row.
        QTest::newRow("natural order") << "" << false << "delete from T rows(3) to 3 returning A, B";
        QTest::newRow("ordered") << "B;A" << false << "delete from T order by B,A rows(3) to 3 returning A, B";
        // The filter must stand before the ordering and the row range, so that position 3 is
        // counted among the filtered rows. The values 2 and X travel as parameters P1 and P2 and
        // never appear in the SQL text.
        QTest::newRow("filtered") << "B" << true
                                  << "delete from T where A >= CAST(:P1 AS NUMERIC(18,0)) and "
                                     "B LIKE '%' || CAST(:P2 AS VARCHAR(8191)) || '%' order by B "
                                     "rows(3) to 3 returning A, B";
    }

    void positionalStatement()
    {
        QFETCH(QString, ordenacao);
        QFETCH(bool, comFiltro);
        QFETCH(QString, sql);
        Filtro filtro;
        // Two conditions of different types and operators: a number compared with >=, and a text
        // searched with LIKE between wildcards.
        if (comFiltro)
            filtro = {NovaCondicao(QStringLiteral("A"), QStringLiteral("INTEIRO"), Operador::MaiorOuIgual,
                                   QStringLiteral("2"), {}),
                      NovaCondicao(QStringLiteral("B"), QStringLiteral("TEXTO"), Operador::Contem, QStringLiteral("X"), {})};
        // The spaces around T are deliberate: the expected SQL has none, so the table name must be
        // trimmed.
        const InstrucaoFiltrada instrucao =
            InstrucaoExclusaoPosicional(QStringLiteral(" T "), ordenacao, filtro, 3, {"A", "B"});
        QCOMPARE(instrucao.sql, sql);
        // Two conditions need two bound values; without a filter the list must be empty.
        QCOMPARE(instrucao.parametros.size(), std::size_t(comFiltro ? 2 : 0));
    }

    // The grid's 4th row by NOME is ÉDEN, the server's 4th is "ana": nothing is deleted
    // and the user is told why.
    void accentedOrderRefusedWithEveryRowKept()
    {
        sys::ScriptedResponder responder;
        // The Yes is for the confirmation. The refusal comes after it, so the user's consent alone
        // is not enough to delete.
        responder.answer(sys::ButtonYes);
        abrirPessoas(Acentos);
        ordenarPor(QStringLiteral("NOME"));
        DADOS->TABELA.SetRecNo(4);
        QCOMPARE(DADOS->TABELA.FieldByName(QStringLiteral("NOME")).AsString(), QString::fromUtf8("ÉDEN"));
        testsupport::pressKey(Qt::Key_F4);

        QCOMPARE(responder.records().size(), std::size_t(2));
        QCOMPARE(responder.records()[0].caption, QStringLiteral("Deseja Excluir este Registro: "));
        // The confirmation lists every field of the grid's record, and a null such as OBS shows as
        // nothing after the equals sign.
        QCOMPARE(responder.records()[0].text,
                 QString::fromUtf8("Deseja Excluir este Registro:\rID = 3\rNOME = ÉDEN\rIDADE = 30\rOBS = "));
        // With No as the default, pressing Enter by habit keeps the record.
        QCOMPARE(responder.records()[0].defaultButton, sys::ButtonNo);
        QCOMPARE(responder.records()[1].text, OutroRegistroNaPosicao(4));
        QCOMPARE(NoServidor(), QStringList({"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(DADOS->TABELA.RecordCount(), 6);
    }

    // Plain capitals order alike on both sides: the third record by NOME goes, only it.
    void thirdRecordByNameDeleted()
    {
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        TfrmForm& f = abrirPessoas(Simples);
        ordenarPor(QStringLiteral("NOME"));
        DADOS->TABELA.SetRecNo(3);  // ANA, BIA, CAIO
        testsupport::pressKey(Qt::Key_F4);

        // A successful deletion shows the confirmation and no further message.
        QCOMPARE(responder.records().size(), std::size_t(1));
        // Position 3 is CAIO, whose ID is 5; that ID alone is missing.
        QCOMPARE(NoServidor(), QStringList({"1", "2", "3", "4", "6"}));
        // The rows read again after the deletion still follow the chosen ordering.
        QCOMPARE(Coluna(QStringLiteral("NOME")), QStringList({"ANA", "BIA", "DORA", "EVA", "JOANA"}));
        QCOMPARE(f.Campo->currentIndex(), -1);
        QCOMPARE(f.Edit1->text(), QStringLiteral("NOME"));
    }

    // Under a filter the position counts among the filtered rows, on both sides.
    void filteredRecordDeleted()
    {
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        TfrmForm& f = abrirPessoas(Simples);
        // A condition is built in steps: column, operator, value, then btE adds it, and BtFiltro
        // runs the filter. IDADE >= 30 leaves EVA, ANA and CAIO.
        escolher(f.Campo, QStringLiteral("IDADE"));
        escolher(f.Comboopcao, ItensOperador().at(Operador::MaiorOuIgual));
        testsupport::typeText(f.Filtro1, QStringLiteral("30"));
        QTest::mouseClick(f.btE, Qt::LeftButton);
        // A condition added but not executed does not count.
        QTest::mouseClick(f.BtFiltro, Qt::LeftButton);
        // If this condition took part, no row would match and position 2 would not exist.
        escolher(f.Campo, QStringLiteral("NOME"));
        testsupport::typeText(f.Filtro1, QStringLiteral("ZZZ"));
        QTest::mouseClick(f.btE, Qt::LeftButton);
        ordenarPor(QStringLiteral("NOME"));
        QCOMPARE(Coluna(QStringLiteral("NOME")), QStringList({"ANA", "CAIO", "EVA"}));
        // Record 2 of the filtered rows is CAIO, ID 5. Counted over the whole table, position 2 by
        // NOME would be BIA, ID 2, so a delete that forgot the filter would not pass.
        DADOS->TABELA.SetRecNo(2);
        testsupport::pressKey(Qt::Key_F4);

        QCOMPARE(responder.records().size(), std::size_t(1));
        QCOMPARE(NoServidor(), QStringList({"1", "2", "3", "4", "6"}));
        QCOMPARE(Coluna(QStringLiteral("NOME")), QStringList({"ANA", "EVA"}));
    }

    // Two ANA rows told apart only by a memo or by a blob; another desktop inserts a
    // row after the grid was read. A row before them moves the shown record down a
    // place on the server, where the other ANA now is: nothing is deleted. A row after
    // them moves nothing: the shown record goes.
    void aConcurrentInsertDeletesTheShownRecordOrNothing_data()
    {
        QTest::addColumn<QString>("primeira");  // OBS, FOTO of the first ANA; the second's are shown
        QTest::addColumn<QString>("segunda");
        QTest::addColumn<QString>("inserido");
        QTest::addColumn<QStringList>("restantes");  // CLIENTE/OBS/the blob's length
        // The outcome when nothing is deleted: both ANA rows and the new AAA, whose null memo and
        // blob read as an empty text and length 0.
        const QStringList nenhum{"AAA//0", "ANA/PRIMEIRA/1", "ANA/SEGUNDA/1"};
        QTest::newRow("memo, row before") << "'PRIMEIRA', x'01'"
                                          << "'SEGUNDA', x'01'"
                                          << "AAA" << nenhum;
        // ZZZ sorts last, so position 2 is still the ANA with SEGUNDA on both sides, and that row
        // goes.
        QTest::newRow("memo, row after") << "'PRIMEIRA', x'01'"
                                         << "'SEGUNDA', x'01'"
                                         << "ZZZ" << QStringList{"ANA/PRIMEIRA/1", "ZZZ//0"};
        // The memos are equal here, so just the blob's bytes, one against two, tell the rows
        // apart.
        QTest::newRow("blob, row before") << "'NOTA', x'01'"
                                          << "'NOTA', x'0102'"
                                          << "AAA" << QStringList{"AAA//0", "ANA/NOTA/1", "ANA/NOTA/2"};
        QTest::newRow("blob, row after") << "'NOTA', x'01'"
                                         << "'NOTA', x'0102'"
                                         << "ZZZ" << QStringList{"ANA/NOTA/1", "ZZZ//0"};
    }

    void aConcurrentInsertDeletesTheShownRecordOrNothing()
    {
        QFETCH(QString, primeira);
        QFETCH(QString, segunda);
        QFETCH(QString, inserido);
        QFETCH(QStringList, restantes);
        // No key or unique column, so two rows may share the same CLIENTE.
        programa_.db().exec(
            QStringLiteral("CREATE TABLE NOTAS (CLIENTE VARCHAR(10), OBS BLOB SUB_TYPE TEXT, FOTO BLOB)"));
        programa_.db().exec(QStringLiteral("INSERT INTO NOTAS VALUES ('ANA', %1)").arg(primeira));
        programa_.db().exec(QStringLiteral("INSERT INTO NOTAS VALUES ('ANA', %1)").arg(segunda));
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonYes);
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("NOTAS"));
        ordenarPor(QStringLiteral("CLIENTE"));
        DADOS->TABELA.SetRecNo(2);
        // Must come after the grid has read its rows and before F4. With AAA the server's order
        // becomes AAA, ANA, ANA, and position 2 is the first ANA while the grid still shows the
        // second.
        programa_.db().exec(QStringLiteral("INSERT INTO NOTAS (CLIENTE) VALUES ('%1')").arg(inserido));
        testsupport::pressKey(Qt::Key_F4);

        // Each row is flattened to one text. COALESCE is needed because a single null would turn
        // the whole concatenation into null.
        QCOMPARE(programa_.consultar(
                     QStringLiteral("SELECT CLIENTE || '/' || COALESCE(CAST(OBS AS VARCHAR(20)), '') || '/' || "
                                    "COALESCE(OCTET_LENGTH(FOTO), 0) AS LINHA FROM NOTAS ORDER BY 1")),
                 restantes);
        // The table holds three rows after the insert, so an expected list of two means one was
        // deleted.
        const bool excluido = restantes.size() == 2;
        // A deletion shows the confirmation alone; a refusal adds the message about the other
        // record.
        QCOMPARE(responder.texts().size(), excluido ? 1 : 2);
        if (!excluido)
            QCOMPARE(responder.texts().back(), OutroRegistroNaPosicao(2));
        // Nothing deleted, nothing read again; a deletion reloads the server's rows.
        QCOMPARE(DADOS->TABELA.RecordCount(), 2);
        if (!excluido)
            QCOMPARE(DADOS->TABELA.RecNo(), 2);
    }

    void noAnswerDeletesNothing()
    {
        sys::ScriptedResponder responder;
        responder.answer(sys::ButtonNo);
        abrirPessoas(Simples);
        testsupport::pressKey(Qt::Key_F4);
        QCOMPARE(responder.records().size(), std::size_t(1));
        QCOMPARE(NoServidor(), QStringList({"1", "2", "3", "4", "5", "6"}));
    }

    void withoutATableIgnored()
    {
        sys::ScriptedResponder responder;
        // A table exists but is not picked, so it is the missing choice that is tested, not an
        // empty database.
        programa_.db().exec(QStringLiteral("CREATE TABLE PESSOAS (ID INTEGER)"));
        TfrmForm& f = programa_.abrir();
        f.DBGrid1->setFocus();
        testsupport::pressKey(Qt::Key_F4);
        testsupport::pressKey(Qt::Key_F1);
        QCOMPARE(responder.records().size(), std::size_t(0));
    }

    // A change the server refused is still pending: F4 says so and sends nothing.
    void refusedWhileAChangeIsPending()
    {
        sys::ScriptedResponder responder;
        abrirPessoas(Simples);
        dataset::ClientDataSet& dados = DADOS->TABELA;
        dados.SetRecNo(2);
        dados.Edit();
        // DORA already belongs to ID 1, so the server turns the Post down and the edit of BIA
        // stays in the change log.
        dados.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("DORA"));  // not unique
        dados.Post();
        QCOMPARE(dados.ChangeCount(), 1);
        // Drops whatever the refused Post showed, so the count below covers F4 alone. No Yes is
        // queued: the message comes in place of the confirmation.
        responder.clear();
        testsupport::pressKey(Qt::Key_F4);

        QCOMPARE(responder.records().size(), std::size_t(1));
        QVERIFY2(responder.records()[0].text.contains(QString::fromUtf8("Nada foi excluído")),
                 qPrintable(responder.records()[0].text));
        QCOMPARE(NoServidor(), QStringList({"1", "2", "3", "4", "5", "6"}));
    }

    void searchOfTheSelectedColumn_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<int>("encontrado");  // record number, 0: not found
        QTest::newRow("text prefix, any case") << 1 << "jo" << 6;
        // The search starts with record 5 current, so reaching DORA at record 1 shows that it does
        // not just look onward.
        QTest::newRow("text found from the top") << 1 << "D" << 1;
        // IDADE 20 is at records 2 and 6; the first from the top wins, even though 6 is nearer to
        // the current record.
        QTest::newRow("integer, exact") << 2 << "20" << 2;
        // Were numbers matched by prefix like texts, 2 would find 20.
        QTest::newRow("integer, no prefix") << 2 << "2" << 0;
        QTest::newRow("not found") << 1 << "Xu" << 0;
        // No IDADE is 0, so the search fails, and the message must name 0 and not an empty text.
        QTest::newRow("empty searches 0") << 2 << "" << 0;
    }

    void searchOfTheSelectedColumn()
    {
        QFETCH(int, coluna);
        QFETCH(QString, digitado);
        QFETCH(int, encontrado);
        sys::ScriptedResponder responder;
        TfrmForm& f = abrirPessoas(Simples);
        // Record 5 is no row's expected result, so both a move and a failed search that stays put
        // can be seen.
        DADOS->TABELA.SetRecNo(5);
        f.DBGrid1->SetSelectedIndex(coluna);
        responder.answerInput(digitado);
        testsupport::pressKey(Qt::Key_F1);

        const QString nome = DADOS->TABELA.Fields()[std::size_t(coluna)]->FieldName();
        QCOMPARE(responder.records().at(0).kind, sys::DialogKind::Input);
        QCOMPARE(responder.records()[0].caption, QStringLiteral("Localizar"));
        QCOMPARE(responder.records()[0].text, QStringLiteral("Digite Aqui sua Busca por: [ ") + nome + " ]");
        if (encontrado) {
            QCOMPARE(responder.records().size(), std::size_t(1));
            QCOMPARE(DADOS->TABELA.RecNo(), encontrado);
        } else {
            const QString buscado = digitado.isEmpty() ? QStringLiteral("0") : digitado;
            QCOMPARE(responder.texts(), QStringList{"[ " + nome + " ] \" " + buscado + QString::fromUtf8(" \" Não Localizado")});
            QCOMPARE(DADOS->TABELA.RecNo(), 5);
        }
    }

    void searchRefusals()
    {
        sys::ScriptedResponder responder;
        TfrmForm& f = abrirPessoas(Simples);
        DADOS->TABELA.SetRecNo(5);
        // EVA's memo does contain "memo", so the refusal is due to the field's type and not to a
        // lack of matches.
        f.DBGrid1->SetSelectedIndex(3);  // OBS, a memo
        responder.answerInput(QStringLiteral("memo"));
        testsupport::pressKey(Qt::Key_F1);
        f.DBGrid1->SetSelectedIndex(2);
        responder.answerInput(QStringLiteral("vinte"));
        testsupport::pressKey(Qt::Key_F1);
        // A cancelled input ends the search silently.
        responder.cancelInput();
        testsupport::pressKey(Qt::Key_F1);

        QCOMPARE(responder.texts(),
                 QStringList({QString::fromUtf8("O campo OBS é do tipo memorando e não pode ser usado na busca"),
                              QString::fromUtf8("'VINTE' não é um valor válido para o campo IDADE")}));
        // Two searches gave an input and a message each, the cancelled one just its input: 2 + 2 +
        // 1. The memo column is therefore refused after the user has typed.
        QCOMPARE(responder.records().size(), std::size_t(5));
        QCOMPARE(DADOS->TABELA.RecNo(), 5);
    }
};

// Runs the private slots as tests. The .moc include below is required because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TestBuscaExclusao)
#include "tst_busca_exclusao.moc"
