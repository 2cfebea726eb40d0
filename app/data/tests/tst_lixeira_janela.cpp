/*
 * Tests the trash window over real records, from listing and filtering to restoring and removing
 * for good. Each test fills the trash through excluido(), which uses a connection of its own, then
 * opens the window with abrir(), clicks, and compares three views: the rows shown, the message
 * boxes, and the tables read back from the database. The trash must be filled before the window
 * opens, since the list and the removal of old records happen on opening.
 */
#include "base/Estado.h"
#include "base/Lixeira.h"
#include "data/DataModule.h"
#include "data/TelaLixeira.h"
#include "fb/Query.h"
#include "sys/Dialogs.h"
#include "testsupport/Connection.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/Widgets.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// The trash window driven as the user does, over records deleted by another desktop.
class TestLixeiraJanela : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::TestDatabase> db_;
    // Made by abrir() and destroyed in cleanup() before the data module it works through.
    std::unique_ptr<TfrmLixeira> janela_;

    TfrmLixeira& janela() { return *janela_; }

    // A record of `tabela` deleted `dias` days ago by `usuario`, kept in the trash.
    void excluido(const QString& tabela, int codigo, const QString& nome, int dias = 0)
    {
        testsupport::Connection outra(*db_);
        // The trash table does not exist until the first deletion, so it must be ensured before
        // Gravar() writes to it.
        Lixeira::Garantir(outra.database);
        outra.exec(QStringLiteral("DELETE FROM %1 WHERE CODIGO = %2").arg(tabela).arg(codigo));
        // Descricao() turns these into the text of the last column: for code 3 named MESA, "CODIGO
        // = 3; NOME = MESA".
        const std::vector<Lixeira::Campo> campos{
            {QStringLiteral("CODIGO"), QStringLiteral("INTEGER"), std::int64_t(codigo)},
            {QStringLiteral("NOME"), QStringLiteral("VARCHAR(20)"), nome}};
        Lixeira::Gravar(outra.transaction, tabela, QStringLiteral("BIA"), Lixeira::Descricao(campos), campos);
        // The row just written has the highest ID. Its date is moved by a negative number of days:
        // dias = 91 adds -91 and puts it past the limit of 90.
        outra.exec(QStringLiteral("UPDATE LIXEIRA SET EXCLUIDO_EM = DATEADD(%1 DAY TO EXCLUIDO_EM) WHERE ID = "
                                  "(SELECT MAX(ID) FROM LIXEIRA)")
                       .arg(-dias));
        // Until this commit the window's own connection would not see the deletion or the trash
        // row.
        outra.transaction.commit();
    }

    void abrir()
    {
        janela_ = std::make_unique<TfrmLixeira>(nullptr);
        janela_->show();
        QVERIFY(QTest::qWaitForWindowActive(janela_.get()));
        // The focus may arrive after the window becomes active, so this retries; the keys that
        // follow depend on it.
        QTRY_VERIFY(janela().Lista->hasFocus());
    }

    // Joins columns 0, 2 and 3 of each row, as in "CLIENTES|BIA|CODIGO = 1; NOME = ANA"; column 1
    // is left out of the comparison.
    QStringList Linhas()
    {
        QStringList linhas;
        for (int i = 0; i < janela().Lista->rowCount(); ++i)
            linhas << janela().Lista->item(i, 0)->text() + QLatin1Char('|') + janela().Lista->item(i, 2)->text()
                    + QLatin1Char('|') + janela().Lista->item(i, 3)->text();
        return linhas;
    }

    QStringList Clientes() { return db_->rows(QStringLiteral("SELECT * FROM CLIENTES ORDER BY CODIGO")); }

private slots:
    void init()
    {
        db_ = std::make_unique<testsupport::TestDatabase>();
        db_->exec(QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        db_->exec(QStringLiteral("CREATE TABLE PRODUTOS (CODIGO INTEGER, NOME VARCHAR(20))"));
        for (const char* linha :
             {"INSERT INTO CLIENTES VALUES (1, 'ANA')", "INSERT INTO CLIENTES VALUES (2, 'EVA')",
              "INSERT INTO PRODUTOS VALUES (3, 'MESA')", "INSERT INTO CLIENTES VALUES (4, 'VELHO')"})
            db_->exec(QString::fromLatin1(linha));
        const testsupport::ServerLogin login = testsupport::serverLogin();
        // The state must name the new database before CriarDADOS(), which connects with it.
        Estado() = EstadoAplicacao{db_->folder().path() + '/', login.host, db_->path(), login.user, login.password};
        CriarDADOS();
        QVERIFY(DADOS->Base.connected());
    }

    // The window and the data module go before the database they use.
    void cleanup()
    {
        janela_.reset();
        DestruirDADOS();
        db_.reset();
    }

    // Before the first deletion there is no trash table: the window is empty, and
    // opening it makes none.
    void emptyBeforeTheFirstDeletion()
    {
        sys::ScriptedResponder responder;
        abrir();
        QCOMPARE(Linhas(), QStringList());
        QCOMPARE(responder.texts(), QStringList());
        QVERIFY(!janela().btRestaurar->isEnabled() && !janela().btEsvaziar->isEnabled());
        // Read from the system tables: the window copes with the missing table and does not create
        // it.
        QCOMPARE(db_->rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'LIXEIRA'")),
                 QStringList{"0"});
    }

    // Newest first; the filter by table; what is older than 90 days is removed on
    // opening, after the user was told.
    void listsNewestFirstAndRemovesTheOld()
    {
        // Ages of 91, 2 and 1 days: the first is past the limit, and the other two must come out
        // with the 1-day MESA above the 2-day ANA.
        excluido(QStringLiteral("CLIENTES"), 4, QStringLiteral("VELHO"), 91);
        excluido(QStringLiteral("CLIENTES"), 1, QStringLiteral("ANA"), 2);
        excluido(QStringLiteral("PRODUTOS"), 3, QStringLiteral("MESA"), 1);
        sys::ScriptedResponder responder;
        abrir();

        QCOMPARE(responder.texts(),
                 QStringList{QString::fromUtf8("Um registro está na lixeira há mais de 90 dias e será removido dela "
                                               "definitivamente.")});
        QCOMPARE(Linhas(),
                 QStringList({"PRODUTOS|BIA|CODIGO = 3; NOME = MESA", "CLIENTES|BIA|CODIGO = 1; NOME = ANA"}));
        // The third row is gone from the table itself, not merely hidden from the list.
        QCOMPARE(db_->rows(QStringLiteral("SELECT COUNT(*) FROM LIXEIRA")), QStringList{"2"});
        janela().ComboTabela->setFocus();
        testsupport::pressKey(Qt::Key_Down);  // (Todas) -> CLIENTES
        QCOMPARE(janela().ComboTabela->currentText(), QStringLiteral("CLIENTES"));
        // Retried, as the list may be refilled a moment after the choice changes.
        QTRY_COMPARE(Linhas(), QStringList{"CLIENTES|BIA|CODIGO = 1; NOME = ANA"});
    }

    // Restored: the record is back and leaves the trash. A key taken since: the user is
    // told which column and the record stays.
    void restoreAndItsRefusal()
    {
        excluido(QStringLiteral("CLIENTES"), 1, QStringLiteral("ANA"));
        excluido(QStringLiteral("CLIENTES"), 2, QStringLiteral("EVA"));
        // Takes key 2 again after EVA's deletion, so putting her back must break the primary key.
        db_->exec(QStringLiteral("INSERT INTO CLIENTES VALUES (2, 'OUTRA')"));
        sys::ScriptedResponder responder;
        abrir();

        QCOMPARE(Linhas().value(0), QStringLiteral("CLIENTES|BIA|CODIGO = 2; NOME = EVA"));  // the newest, chosen
        QTest::keyClick(janela_.get(), Qt::Key_R, Qt::AltModifier);                          // "&Restaurar Registro"
        QTRY_COMPARE(
            responder.texts().join("|"),  // a mnemonic clicks the button a moment later
            QString::fromUtf8("Já existe na tabela CLIENTES um registro com o mesmo valor em CODIGO; o registro "
                              "continua na lixeira."));
        // The refusal leaves the table as it was: OUTRA keeps key 2, and ANA is still in the
        // trash.
        QCOMPARE(Clientes(), QStringList({"2|OUTRA", "4|VELHO"}));

        responder.clear();
        // EVA, deleted last, is row 0, so row 1 is ANA, whose key is free.
        janela().Lista->selectRow(1);
        QTest::mouseClick(janela().btRestaurar, Qt::LeftButton);
        QCOMPARE(responder.texts(), QStringList{"Registro Restaurado na Tabela CLIENTES"});
        QCOMPARE(Clientes(), QStringList({"1|ANA", "2|OUTRA", "4|VELHO"}));
        // A successful restore takes its own row out of the list and leaves the refused one.
        QCOMPARE(Linhas(), QStringList{"CLIENTES|BIA|CODIGO = 2; NOME = EVA"});
    }

    // Removing for good asks first; No keeps the record. Emptying takes every record.
    void removalsAskFirst()
    {
        excluido(QStringLiteral("CLIENTES"), 1, QStringLiteral("ANA"));
        excluido(QStringLiteral("PRODUTOS"), 3, QStringLiteral("MESA"));
        sys::ScriptedResponder responder;
        abrir();

        // The answer is set before the click, because the question opens and closes inside it.
        responder.answer(sys::ButtonNo);
        QTest::mouseClick(janela().btExcluir, Qt::LeftButton);
        QCOMPARE(responder.records().back().caption, QStringLiteral("Excluir Definitivamente"));
        // No is the default, so a stray Enter does not remove the record.
        QCOMPARE(responder.records().back().defaultButton, sys::ButtonNo);
        QVERIFY(responder.records().back().text.startsWith(
            QString::fromUtf8("Excluir definitivamente o registro da tabela PRODUTOS excluído em ")));
        QCOMPARE(Linhas().size(), qsizetype(2));
        responder.answer(sys::ButtonYes);
        QTest::mouseClick(janela().btExcluir, Qt::LeftButton);
        // Yes removes the chosen row, the newest one (MESA), and the older ANA stays.
        QCOMPARE(Linhas(), QStringList{"CLIENTES|BIA|CODIGO = 1; NOME = ANA"});

        responder.answer(sys::ButtonYes);
        QTest::mouseClick(janela().btEsvaziar, Qt::LeftButton);
        // The number is the count of records left, 1 after the removal above.
        QCOMPARE(responder.records().back().text,
                 QString::fromUtf8("Excluir definitivamente todos os 1 registros da lixeira? Eles não poderão mais ser "
                                   "restaurados."));
        QCOMPARE(Linhas(), QStringList());
        QVERIFY(!janela().btRestaurar->isEnabled());
        // The trash table itself remains; emptying takes its rows.
        QCOMPARE(db_->rows(QStringLiteral("SELECT COUNT(*) FROM LIXEIRA")), QStringList{"0"});
    }

    // Another desktop restored the record while this window listed it.
    void restoredElsewhereMeanwhile()
    {
        excluido(QStringLiteral("CLIENTES"), 1, QStringLiteral("ANA"));
        sys::ScriptedResponder responder;
        abrir();
        testsupport::Connection outra(*db_);
        // The window loaded its list before this, so it still holds an id that is no longer in the
        // trash.
        Lixeira::Restaurar(outra.database, janela().Itens().front().id);

        QTest::mouseClick(janela().btRestaurar, Qt::LeftButton);
        QCOMPARE(responder.texts(),
                 QStringList{QString::fromUtf8("Este registro não está mais na lixeira: outro "
                                               "usuário já o restaurou ou o excluiu definitivamente.")});
        // ANA is back once, from the other desktop; the late click adds nothing, and the list
        // drops the stale row.
        QCOMPARE(Clientes(), QStringList({"1|ANA", "2|EVA", "4|VELHO"}));
        QCOMPARE(Linhas(), QStringList());
    }
};

QTEST_MAIN(TestLixeiraJanela)
#include "tst_lixeira_janela.moc"
