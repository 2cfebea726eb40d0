/*
 * Drives the browser's data module, reached through DADOS, against a second data module or a plain
 * connection on the same database, and checks what each side ends up storing. A test opens
 * CLIENTES through abrir, lets the two sides insert, edit or delete in a chosen order, then
 * compares three things: the messages caught by the ScriptedResponder, the rows shown in the grid,
 * and the rows noServidor reads back from the database. The order of the calls is the point of
 * these tests, since a conflict arises only when one side stores after the other has already read
 * or begun its record.
 */
#include "base/AutoNumero.h"
#include "dataset/Field.h"
#include "dbctrls/DBNavigator.h"
#include "editing/Tela_Cadastro.h"
#include "sys/Dialogs.h"
#include "testsupport/Connection.h"
#include "testsupport/NavegadorTeste.h"
#include "testsupport/Widgets.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using navegadorteste::Coluna;
using navegadorteste::escolher;

namespace {

// Another desktop on the same database: the program's data module of its own, on a
// connection of its own, numbering a new record as the browser does.
struct OutraMesa {
    TDADOS dados;

    // The rows are read here, so where a test builds this object matters: it has to exist before
    // the other side stores its change if it is to hold the older state.
    OutraMesa()
    {
        dados.IBTable.setSql(QStringLiteral("select * from CLIENTES"));
        dados.TABELA.Open();
    }

    // Leaves the record in insert state with its number proposed and its name filled in. Nothing
    // is stored until the test calls Post, which is what lets two inserts be open at the same
    // time.
    void inserir(const QString& nome)
    {
        dados.TABELA.Insert();
        dataset::Field& codigo = dados.TABELA.FieldByName(QStringLiteral("CODIGO"));
        // The proposal goes through this object's own Query, so it sees what this connection can
        // see: with 1 as the highest stored number it gives 2, even while the browser has an
        // unposted 2.
        codigo.SetAsInteger(dados.AutoNumeracao.Propor(dados.Query, QStringLiteral("CLIENTES"),
                                                       QStringLiteral("CODIGO"), codigo.DataType()));
        dados.TABELA.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
    }

    // Reads this desktop's own dataset and not the server, so a row stored by the browser after
    // the opening does not appear in it.
    QStringList codigos() const { return testsupport::column(dados.TABELA, QStringLiteral("CODIGO")); }
};

// The prefix of a refused store. A number that cannot be proposed during Insert gives its message
// without it, which is how the limit test tells the two moments apart.
const QString Refusal = QString::fromUtf8("Registro não Gravado. Erro: ");

}  // namespace

// The automatic number with several desktops on one database, and two desktops on
// the same record.
class TestAutoNumero : public QObject {
    Q_OBJECT

    std::optional<testsupport::TestDatabase> db_;
    // Declared after db_, so it is destroyed first; cleanup keeps the same order by hand.
    navegadorteste::Programa programa_;

    // The browser open on CLIENTES (made by `definicao`), its CODIGO numbered.
    TfrmForm& abrir(const QString& definicao, const QStringList& linhas = {})
    {
        // The table and its rows have to exist before the browser opens and CLIENTES is chosen.
        // Each entry of linhas is pasted as the whole VALUES list: "1, 'ANTIGO'" becomes VALUES
        // (1, 'ANTIGO').
        programa_.db().exec(definicao);
        for (const QString& linha : linhas)
            programa_.db().exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, NOME) VALUES (%1)").arg(linha));
        programa_.configurar(QStringLiteral("CLIENTES"), {QString::fromUtf8("FCODIGO=AUTO NUMERÁVEL")});
        TfrmForm& f = programa_.abrir();
        escolher(f.Tabela, QStringLiteral("CLIENTES"));
        return f;
    }

    QStringList noServidor()
    {
        // Sorted by both columns, so the expected lists do not depend on the order in which rows
        // were stored. A row comes back as one string, such as "1|ANTIGO".
        return programa_.consultar(QStringLiteral("SELECT CODIGO, NOME FROM CLIENTES ORDER BY CODIGO, NOME"));
    }

    // Writes into the browser's current record, so the callers put the dataset in Insert or Edit
    // first.
    static void digitarNome(const QString& nome)
    {
        DADOS->TABELA.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
    }

    // Kept outside the private slots, so Qt Test does not run it by itself; the _data slots call
    // it to share the two tables whose constraint refuses a repeated CODIGO.
    static void tabelasComChave_data()
    {
        QTest::addColumn<QString>("definicao");
        QTest::newRow("primary key") << "CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))";
        QTest::newRow("unique") << "CREATE TABLE CLIENTES (CODIGO INTEGER UNIQUE, NOME VARCHAR(20))";
    }

private slots:
    // Qt Test calls this before every data row, not just once per function, so each row starts
    // from its own database and can reuse the name CLIENTES.
    void init()
    {
        TABLARO_FRESH_DATABASE(db_);
        programa_.preparar(db_);
    }

    void cleanup()
    {
        // The program is shut down before its database goes away. The second desktop is a local of
        // the test function, so it is already gone by now.
        programa_.encerrar();
        db_.reset();
    }

    void twoDesktopsInsertingAtOnceStoreTwoNumbers_data()
    {
        tabelasComChave_data();
        // Here nothing on the server refuses a second 2, so the expected 3 can only come from
        // reading the numbers again when the record is stored.
        QTest::newRow("no key") << "CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(20))";
    }

    void twoDesktopsInsertingAtOnceStoreTwoNumbers()
    {
        QFETCH(QString, definicao);
        abrir(definicao, {"1, 'ANTIGO'"});
        sys::ScriptedResponder responder;
        OutraMesa outra;

        // Both inserts begin while 1 is the highest stored number, so both show 2. ANA is posted
        // first and keeps it; BIA's later Post has to move on to 3.
        DADOS->TABELA.Insert();
        outra.inserir(QStringLiteral("BIA"));
        QCOMPARE(DADOS->TABELA.FieldByName("CODIGO").AsString(), QStringLiteral("2"));
        QCOMPARE(outra.dados.TABELA.FieldByName("CODIGO").AsString(), QStringLiteral("2"));
        digitarNome(QStringLiteral("ANA"));
        DADOS->TABELA.Post();
        outra.dados.TABELA.Post();

        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(noServidor(), QStringList({"1|ANTIGO", "2|ANA", "3|BIA"}));
        QCOMPARE(Coluna("CODIGO"), QStringList({"2", "1"}));  // the new record where it was inserted
        QCOMPARE(outra.codigos(), QStringList({"3", "1"}));   // the number stored is the one shown
        // Neither side may be left with a change still waiting to be stored.
        QCOMPARE(DADOS->TABELA.ChangeCount() + outra.dados.TABELA.ChangeCount(), 0);
    }

    // The reading just before the insert cannot see a number another desktop stored
    // but has not committed yet: the server's refusal of the repeat brings the next one.
    void aNumberHeldByAnUncommittedInsertIsPassedOver_data() { tabelasComChave_data(); }

    void aNumberHeldByAnUncommittedInsertIsPassedOver()
    {
        QFETCH(QString, definicao);
        abrir(definicao, {"1, 'ANTIGO'"});
        sys::ScriptedResponder responder;
        // A bare connection whose transaction stays open until the commit below, holding 2 and 3
        // where the browser's reading cannot find them.
        testsupport::Connection outra(programa_.db());
        outra.exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, NOME) VALUES (2, 'RETIDO')"));
        outra.exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, NOME) VALUES (3, 'RETIDO')"));

        DADOS->TABELA.Insert();
        QCOMPARE(DADOS->TABELA.FieldByName("CODIGO").AsString(), QStringLiteral("2"));
        digitarNome(QStringLiteral("ANA"));
        DADOS->TABELA.Post();
        // Committed only after Post, so both numbers were still held while ANA was stored: 2 and 3
        // are passed over and 4 is taken. The commit also makes the RETIDO rows visible to the
        // check that follows.
        outra.transaction.commit();

        QCOMPARE(responder.texts(), QStringList());
        QCOMPARE(noServidor(), QStringList({"1|ANTIGO", "2|RETIDO", "3|RETIDO", "4|ANA"}));
        QCOMPARE(DADOS->TABELA.FieldByName("CODIGO").AsString(), QStringLiteral("4"));
        QCOMPARE(DADOS->TABELA.ChangeCount(), 0);
    }

    void aTypedNumberIsNeverChanged_data() { tabelasComChave_data(); }

    void aTypedNumberIsNeverChanged()
    {
        QFETCH(QString, definicao);
        abrir(definicao, {"1, 'ANTIGO'"});
        sys::ScriptedResponder responder;

        DADOS->TABELA.Insert();
        // Replaces the proposed 2 with 1, which ANTIGO already has. As the user chose this number,
        // the repeat must be reported and not renumbered.
        DADOS->TABELA.FieldByName("CODIGO").SetAsInteger(1);
        digitarNome(QStringLiteral("ANA"));
        DADOS->TABELA.Post();

        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(
            responder.texts().front().startsWith(Refusal + QString::fromUtf8("Já existe um registro com esse valor")),
            qPrintable(responder.texts().front()));
        // The refused record stays as typed and counts as one pending change, so nothing entered
        // is lost.
        QCOMPARE(DADOS->TABELA.FieldByName("CODIGO").AsString(), QStringLiteral("1"));
        QCOMPARE(DADOS->TABELA.FieldByName("NOME").AsString(), QStringLiteral("ANA"));
        QCOMPARE(DADOS->TABELA.ChangeCount(), 1);
        QCOMPARE(noServidor(), QStringList{"1|ANTIGO"});
    }

    // The limits are the largest signed 32-bit and 16-bit values. They travel as text because the
    // same string goes into the SQL, the expected message and the expected row.
    void aNumberColumnAtItsLimitRefusesTheNextInsert_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("limite");
        QTest::newRow("integer") << "INTEGER"
                                 << "2147483647";
        QTest::newRow("smallint") << "SMALLINT"
                                  << "32767";
    }

    void aNumberColumnAtItsLimitRefusesTheNextInsert()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, limite);
        abrir(QStringLiteral("CREATE TABLE CLIENTES (CODIGO %1 NOT NULL PRIMARY KEY, NOME VARCHAR(20))").arg(tipo),
              {"5, 'ANTIGO'"});
        const QString mensagem = QString::fromUtf8("O campo CODIGO não comporta um número maior que %1").arg(limite);
        sys::ScriptedResponder responder;

        // The limit reached after the insert began: the store is refused.
        DADOS->TABELA.Insert();
        // The highest number is 5 at this moment, so 6 is proposed; the row stored next puts the
        // column at its limit while this insert is still open.
        QCOMPARE(DADOS->TABELA.FieldByName("CODIGO").AsString(), QStringLiteral("6"));
        programa_.db().exec(QStringLiteral("INSERT INTO CLIENTES (CODIGO, NOME) VALUES (%1, 'ULTIMO')").arg(limite));
        digitarNome(QStringLiteral("ANA"));
        DADOS->TABELA.Post();
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.texts().front().startsWith(Refusal + mensagem), qPrintable(responder.texts().front()));
        // Drops the refused ANA record, so the second half starts with a new insert and not with
        // the pending one.
        DADOS->TABELA.RevertRecord();

        // Reached before: the insert says so and stays editable.
        responder.clear();
        DADOS->TABELA.Insert();
        QCOMPARE(responder.texts().size(), 1);
        QVERIFY2(responder.texts().front().startsWith(mensagem), qPrintable(responder.texts().front()));
        // A failed proposal does not cancel the insert: CODIGO is left null for the user to fill
        // in.
        QCOMPARE(DADOS->TABELA.State(), dataset::DataSetState::Insert);
        QVERIFY(DADOS->TABELA.FieldByName("CODIGO").IsNull());
        QCOMPARE(noServidor(), QStringList({"5|ANTIGO", limite + "|ULTIMO"}));
    }

    // The second desktop stores its edit after the browser has read the row, so the browser's
    // first Post works from an outdated copy. Refreshing replaces the copy, and the same edit then
    // succeeds.
    void aRowChangedByAnotherDesktopIsRefusedAndCanBeReadAgain()
    {
        TfrmForm& f
            = abrir(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"),
                    {"1, 'ANA'"});
        sys::ScriptedResponder responder;
        OutraMesa outra;
        outra.dados.TABELA.Edit();
        outra.dados.TABELA.FieldByName("NOME").SetAsString(QStringLiteral("BIA"));
        outra.dados.TABELA.Post();

        DADOS->TABELA.Edit();
        digitarNome(QStringLiteral("CLARA"));
        DADOS->TABELA.Post();
        QCOMPARE(responder.texts(),
                 QStringList{Refusal
                             + QString::fromUtf8("O registro não foi encontrado na tabela CLIENTES: ele pode ter "
                                                 "sido alterado ou excluído por outro usuário")});
        QCOMPARE(Coluna("NOME"), QStringList{"CLARA"});  // what was typed stays

        // The refresh discards the refused CLARA along with its pending change and brings in BIA.
        QTest::mouseClick(f.DBNavigator1->button(dbctrls::nbRefresh), Qt::LeftButton);
        QCOMPARE(Coluna("NOME"), QStringList{"BIA"});
        QCOMPARE(DADOS->TABELA.ChangeCount(), 0);
        DADOS->TABELA.Edit();
        digitarNome(QStringLiteral("CLARA"));
        DADOS->TABELA.Post();

        // The one message is still the earlier refusal: the second Post added none.
        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(noServidor(), QStringList{"1|CLARA"});
    }

    // With a key, a missing row can only have been deleted. Without one, the row is sought by its
    // contents, so a changed row looks the same as a deleted one and the message has to allow for
    // both.
    void deletingARecordAnotherDesktopDeletedSaysSo_data()
    {
        QTest::addColumn<QString>("definicao");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("primary key") << "CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"
                                     << QString::fromUtf8("O registro já tinha sido excluído da tabela CLIENTES por "
                                                          "outro usuário: ele foi retirado da lista");
        QTest::newRow("no key") << "CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(20))"
                                << QString::fromUtf8("O registro não está mais na tabela CLIENTES como foi lido: outro "
                                                     "usuário o excluiu ou alterou. Ele foi retirado da lista; "
                                                     "atualize-a para ver a tabela como está");
    }

    void deletingARecordAnotherDesktopDeletedSaysSo()
    {
        QFETCH(QString, definicao);
        QFETCH(QString, mensagem);
        TfrmForm& f = abrir(definicao, {"1, 'ANA'", "2, 'BIA'"});
        sys::ScriptedResponder responder;
        OutraMesa outra;
        // Deletes the record the dataset opened on, ANA, which is also the browser's current one.
        outra.dados.TABELA.Delete();

        QTest::mouseClick(f.DBNavigator1->button(dbctrls::nbDelete), Qt::LeftButton);

        // The responder records the confirmation question too, so the notice about the missing row
        // comes second.
        QCOMPARE(responder.texts(), QStringList({"Delete record?", mensagem}));
        QCOMPARE(Coluna("NOME"), QStringList{"BIA"});
        QCOMPARE(DADOS->TABELA.ChangeCount(), 0);
        QCOMPARE(noServidor(), QStringList{"2|BIA"});
    }

    // On the entry screen: the refused change outlives the screen, and the browser's
    // navigator reads the record again.
    void aRefusedChangeStaysWhenTheEntryScreenCloses()
    {
        TfrmForm& f
            = abrir(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"),
                    {"1, 'ANA'"});
        sys::ScriptedResponder responder;
        OutraMesa outra;
        outra.dados.TABELA.Edit();
        outra.dados.TABELA.FieldByName("NOME").SetAsString(QStringLiteral("BIA"));
        outra.dados.TABELA.Post();
        bool fechou = false;
        // Set up before the click on btCad, because the steps have to run while the entry screen
        // is open as a modal window.
        testsupport::whenModal([&](QWidget* janela) {
            QVERIFY(QTest::qWaitForWindowActive(janela));
            auto* nome = testsupport::control<QLineEdit>(janela, "dbNOME");
            nome->setFocus();
            // Selects the old name, so the typed text replaces it and is not added to it.
            QTest::keyClick(nome, Qt::Key_A, Qt::ControlModifier);
            testsupport::typeText(nome, QStringLiteral("CLARA"));
            QTest::keyClick(nome, Qt::Key_F2);
            QTest::keyClick(nome, Qt::Key_Escape);
            fechou = !janela->isVisible();
        });
        QTest::mouseClick(f.btCad, Qt::LeftButton);

        // A QVERIFY that fails inside the lambda leaves only the lambda, so fechou still being
        // false here also catches steps that never ran to their end.
        QVERIFY(fechou);
        QCOMPARE(responder.texts().size(), 1);
        QCOMPARE(Coluna("NOME"), QStringList{"CLARA"});
        // The change is still pending in the browser's dataset after the screen is gone; the
        // refresh below is what drops it.
        QCOMPARE(DADOS->TABELA.ChangeCount(), 1);
        QTest::mouseClick(f.DBNavigator1->button(dbctrls::nbRefresh), Qt::LeftButton);
        QCOMPARE(Coluna("NOME"), QStringList{"BIA"});
        QCOMPARE(noServidor(), QStringList{"1|BIA"});
    }

    // With a key, a row another desktop changed is still there: its deletion is refused.
    void deletingARowAnotherDesktopChangedIsRefused()
    {
        TfrmForm& f
            = abrir(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"),
                    {"1, 'ANA'"});
        sys::ScriptedResponder responder;
        OutraMesa outra;
        outra.dados.TABELA.Edit();
        outra.dados.TABELA.FieldByName("NOME").SetAsString(QStringLiteral("BIA"));
        outra.dados.TABELA.Post();

        QTest::mouseClick(f.DBNavigator1->button(dbctrls::nbDelete), Qt::LeftButton);

        // The first text is the confirmation and the second the refusal, hence the index 1.
        QCOMPARE(responder.texts().size(), 2);
        QVERIFY2(
            responder.texts()[1].contains(QString::fromUtf8("pode ter sido alterado ou excluído por outro usuário")),
            qPrintable(responder.texts()[1]));
        // The grid keeps the row as it was read, since a refused deletion neither removes it nor
        // reads it again; the server holds the other desktop's BIA.
        QCOMPARE(Coluna("NOME"), QStringList{"ANA"});
        QCOMPARE(noServidor(), QStringList{"1|BIA"});
    }
};

QTEST_MAIN(TestAutoNumero)
#include "tst_auto_numero.moc"
