// Changes of the cached data set reaching the database through the provider.

#include "DataSetTest.h"
#include "sys/Exception.h"

using dataset::ClientDataSet;

namespace {

// Without a key, so that two identical records can exist.
// refusedChangeWaitsWithoutHoldingBackOthers_data adds its constraints by replacing "TEXT)" and
// "(18,2)" in this text, so each must go on occurring just once.
const QString kTable = QStringLiteral("CREATE TABLE CLIENTES (CODIGO INTEGER, NOME VARCHAR(30), "
                                      "VALOR DECIMAL(18,2), OBS BLOB SUB_TYPE TEXT)");
// The ordering gives each record the number that the tests pass to SetRecNo, and fixes the order
// of the expected rows.
const QString kAll = QStringLiteral("SELECT CODIGO, NOME, VALOR, OBS FROM CLIENTES ORDER BY CODIGO, NOME");
// The statement the browser installs for a forced deletion.
const QString kInstalledDelete = QStringLiteral(
    "delete from CLIENTES where CODIGO = :OLD_CODIGO and NOME = :OLD_NOME and VALOR = :OLD_VALOR and OBS = :OLD_OBS");

// The two deletions differ in apply: DeleteInstalled sets kInstalledDelete first, DeleteOwn leaves
// the holder without a statement.
enum class Change { Insert, Update, DeleteOwn, DeleteInstalled };

// Read through kAll, the records are 1 ANA, 2 the nulls, 3 and 4 the equal pair. Test data refers
// to them by these numbers.
void fill(const testsupport::TestDatabase& db)
{
    db.exec(kTable);
    db.exec(QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'ANA', 10.5, 'primeira')"));
    db.exec(QStringLiteral("INSERT INTO CLIENTES VALUES (2, NULL, NULL, NULL)"));  // a record holding nulls
    db.exec(QStringLiteral("INSERT INTO CLIENTES VALUES (3, 'DUP', 1, 'x')"));     // two identical records
    db.exec(QStringLiteral("INSERT INTO CLIENTES VALUES (3, 'DUP', 1, 'x')"));
}

// Makes one change on the current record, which the caller has chosen. Sending it is left to the
// mode of the data set: nothing here calls ApplyUpdates.
void apply(ClientDataSet& data, dataset::UpdateSql& ibu, Change change)
{
    switch (change) {
    case Change::Insert:
        data.Insert();
        data.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(4);
        data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("JOÃO"));
        // The line break has to come back unchanged from the text blob.
        data.FieldByName(QStringLiteral("OBS")).SetAsString(QStringLiteral("linha 1\nlinha 2"));
        data.Post();
        break;
    case Change::Update:
        data.Edit();
        data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("ÉDEN"));
        // Typed the Brazilian way, with a point for thousands and a comma for decimals; the
        // database reads back 1234.50.
        data.FieldByName(QStringLiteral("VALOR")).SetAsString(QStringLiteral("1.234,5"));
        data.Post();
        break;
    case Change::DeleteInstalled:
        // Has to be set before Delete, because with sendEachChange the deletion goes out within
        // that call.
        ibu.SetDeleteSql(kInstalledDelete);
        data.Delete();
        break;
    case Change::DeleteOwn:
        data.Delete();
        break;
    }
}

} // namespace

// Test columns carry their values by meta-type. The macro specialises a Qt template, so it has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Change)

class TestProvider : public QObject {
    Q_OBJECT

private slots:
    void changeReachesTheDatabase_data();
    void changeReachesTheDatabase();
    void refusedChangeWaitsWithoutHoldingBackOthers_data();
    void refusedChangeWaitsWithoutHoldingBackOthers();
    void ownTransactionRollsBackWholeSending();
    void activeTransactionIsLeftOpen();
    void staleRowRefusedOthersStoredCancelShowsTheServersRow();
    void failedCommitKeepsTheChangesPending();
    void serverPrecisionTimesFindTheirRow_data();
    void serverPrecisionTimesFindTheirRow();
};

// Expected rows are written as db.rows gives them: columns joined by "|", NULL as <null>, VALOR
// with two decimals.
void TestProvider::changeReachesTheDatabase_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("recNo");  // the record changed, in the order of kAll
    QTest::addColumn<QStringList>("expected");

    const QString ana = QStringLiteral("1|ANA|10.50|primeira");
    const QString nulls = QStringLiteral("2|<null>|<null>|<null>");
    const QString dup = QStringLiteral("3|DUP|1.00|x");
    // VALOR is never set by the insertion and must arrive as NULL. The new row comes last whatever
    // its place in the data set, because kAll orders by CODIGO.
    QTest::newRow("insert") << Change::Insert << 1
                            << QStringList{ana, nulls, dup, dup, QStringLiteral("4|JOÃO|<null>|linha 1\nlinha 2")};
    QTest::newRow("update") << Change::Update << 1
                            << QStringList{QStringLiteral("1|ÉDEN|1234.50|primeira"), nulls, dup, dup};
    // A record whose old values are NULL must still be found, although in SQL a comparison with
    // NULL by "=" is never true. OBS is not edited and stays NULL.
    QTest::newRow("update of nulls") << Change::Update << 2
                                     << QStringList{ana, QStringLiteral("2|ÉDEN|1234.50|<null>"), dup, dup};
    // The old values match two rows, yet only one may change. Being identical, it does not matter
    // which of them is hit; the changed one sorts after DUP.
    QTest::newRow("update of one of two equal")
        << Change::Update << 3 << QStringList{ana, nulls, dup, QStringLiteral("3|ÉDEN|1234.50|x")};
    QTest::newRow("delete") << Change::DeleteOwn << 1 << QStringList{nulls, dup, dup};
    QTest::newRow("delete of nulls") << Change::DeleteOwn << 2 << QStringList{ana, dup, dup};
    // Starts from the second record of the pair, while the installed deletion below starts from
    // the first; one DUP row must remain in both cases.
    QTest::newRow("delete of one of two equal") << Change::DeleteOwn << 4 << QStringList{ana, nulls, dup};
    QTest::newRow("installed delete") << Change::DeleteInstalled << 1 << QStringList{nulls, dup, dup};
    // Run literally, "NOME = :OLD_NOME" with a NULL value would match nothing. The row must go all
    // the same.
    QTest::newRow("installed delete of nulls") << Change::DeleteInstalled << 2 << QStringList{ana, dup, dup};
    // The installed condition fits both DUP rows, and still only one may be deleted.
    QTest::newRow("installed delete of one of two equal")
        << Change::DeleteInstalled << 3 << QStringList{ana, nulls, dup};
}

void TestProvider::changeReachesTheDatabase()
{
    QFETCH(Change, change);
    QFETCH(int, recNo);
    QFETCH(QStringList, expected);
    testsupport::TestDatabase db;
    fill(db);
    testsupport::CachedTable w(db);
    // No ApplyUpdates follows, so Post or Delete alone has to send the change and empty the list
    // of pending ones.
    w.sendEachChange();
    w.open(kAll);
    w.data.SetRecNo(recNo);

    apply(w.data, w.ibu, change);

    // An empty change list alone would not prove storage. The rows are therefore read over a
    // separate connection, which sees committed data only.
    QCOMPARE(w.data.ChangeCount(), 0);
    QCOMPARE(w.provider.LastError(), QString());
    QCOMPARE(db.rows(kAll), expected);
    if (change == Change::DeleteInstalled)
        QCOMPARE(w.ibu.DeleteSql(), kInstalledDelete);  // kept as installed
}

// Each case names a constraint, the field that breaks it, a value that mends it and a fragment of
// the server's message that must reach the user.
void TestProvider::refusedChangeWaitsWithoutHoldingBackOthers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("refusedField");
    QTest::addColumn<QString>("refusedValue");  // empty: null
    QTest::addColumn<QString>("mendedValue");
    QTest::addColumn<QString>("serverText");

    // The new record repeats the stored pair (1, ANA). Setting CODIGO to 9 ends the clash.
    QTest::newRow("duplicate key") << QString(kTable).replace(QStringLiteral("TEXT)"), QStringLiteral("TEXT, UNIQUE (CODIGO, NOME))"))
                                   << QStringLiteral("CODIGO") << QStringLiteral("1") << QStringLiteral("9")
                                   << QStringLiteral("violation of PRIMARY or UNIQUE KEY");
    // Only VALOR becomes mandatory; the null refusedValue breaks the rule and 7 satisfies it.
    QTest::newRow("not null") << QString(kTable).replace(QStringLiteral("(18,2)"), QStringLiteral("(18,2) NOT NULL"))
                              << QStringLiteral("VALOR") << QString() << QStringLiteral("7")
                              << QStringLiteral("validation error for column");
}

void TestProvider::refusedChangeWaitsWithoutHoldingBackOthers()
{
    QFETCH(QString, table);
    QFETCH(QString, refusedField);
    QFETCH(QString, refusedValue);
    QFETCH(QString, mendedValue);
    QFETCH(QString, serverText);
    testsupport::TestDatabase db;
    db.exec(table);
    db.exec(QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'ANA', 10, NULL)"));
    testsupport::CachedTable w(db);
    w.sendEachChange();
    w.open(kAll);

    w.data.Insert();
    w.data.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(1);
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("ANA"));
    w.data.FieldByName(QStringLiteral("VALOR")).SetAsString(QStringLiteral("10"));
    // Replaces one of the three valid values above, so the record has exactly one fault.
    w.data.FieldByName(refusedField).SetAsString(refusedValue);
    w.data.Post();  // refused: no error, the change stays pending

    QCOMPARE(w.data.ChangeCount(), 1);
    QVERIFY2(w.provider.LastError().contains(serverText), qPrintable(w.provider.LastError()));
    // The refused record remains in the data set beside the stored one.
    QCOMPARE(w.data.RecordCount(), 2);

    // A later change goes at once: the refused one (inserted before it, at 1) waits
    // for its record to be stored again instead of holding it back.
    w.data.SetRecNo(2);
    w.data.Edit();
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("ANA MARIA"));
    w.data.Post();
    // In the duplicate key case this renaming frees the pair (1, ANA), so the waiting insertion
    // would now succeed if sent along. That it still counts as pending shows it was not sent again
    // by itself.
    QCOMPARE(w.data.ChangeCount(), 1);
    QCOMPARE(db.rows(kAll), QStringList{QStringLiteral("1|ANA MARIA|10.00|<null>")});

    // Mended, it goes.
    w.data.SetRecNo(1);
    // The refusal is kept with its record: it is still there after another change went through and
    // the cursor came back.
    QVERIFY2(w.data.RecordRefusal().contains(serverText), qPrintable(w.data.RecordRefusal()));
    QCOMPARE(w.data.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("ANA"));
    w.data.Edit();
    w.data.FieldByName(refusedField).SetAsString(mendedValue);
    w.data.Post();

    QCOMPARE(w.data.ChangeCount(), 0);
    QCOMPARE(w.provider.LastError(), QString());
    const QString mended = refusedField == QLatin1String("CODIGO") ? QStringLiteral("9|ANA|10.00|<null>")
                                                                   : QStringLiteral("1|ANA|7.00|<null>");
    // Ordered by NOME, since the mended record may have CODIGO 9 or 1. ANA comes before ANA MARIA
    // in both cases, which kAll would not give for 9.
    QCOMPARE(db.rows(QStringLiteral("SELECT CODIGO, NOME, VALOR, OBS FROM CLIENTES ORDER BY NOME")),
             (QStringList{mended, QStringLiteral("1|ANA MARIA|10.00|<null>")}));
}

// Without sendEachChange, Post only gathers changes and ApplyUpdates sends them together. Covers
// the case where no transaction is active beforehand, so the provider opens and ends its own.
void TestProvider::ownTransactionRollsBackWholeSending()
{
    testsupport::TestDatabase db;
    db.exec(kTable);
    db.exec(QStringLiteral("ALTER TABLE CLIENTES ADD CONSTRAINT UQ_CODIGO UNIQUE (CODIGO)"));
    db.exec(QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'ANA', 10, NULL)"));
    testsupport::CachedTable w(db);
    w.open(kAll);
    w.data.Edit();
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("BIA"));
    w.data.Post();
    w.data.Insert();
    // The update before it leaves CODIGO at 1, so this insertion breaks UQ_CODIGO whichever of the
    // two is sent first.
    w.data.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(1);
    w.data.Post();
    QVERIFY(!w.transaction.inTransaction());

    // The result is the number of refused changes, one of the two sent.
    QCOMPARE(w.data.ApplyUpdates(0), 1);

    // The update went through, the insert was refused: the provider's own
    // transaction is rolled back, so the update stays pending as well.
    QVERIFY(!w.transaction.inTransaction());
    QCOMPARE(w.data.ChangeCount(), 2);
    QCOMPARE(db.rows(kAll), QStringList{QStringLiteral("1|ANA|10.00|<null>")});

    QVERIFY(w.data.FieldByName(QStringLiteral("NOME")).IsNull());  // the refused insert is current
    w.data.Edit();
    w.data.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(2);
    w.data.Post();
    // With CODIGO 2 nothing clashes, and the second sending stores both the insertion and the
    // update that was rolled back with it.
    QCOMPARE(w.data.ApplyUpdates(0), 0);
    QVERIFY(!w.transaction.inTransaction());
    QCOMPARE(db.rows(kAll), (QStringList{QStringLiteral("1|BIA|10.00|<null>"), QStringLiteral("2|<null>|<null>|<null>")}));
}

// Counterpart of ownTransactionRollsBackWholeSending: here the caller has a transaction open, and
// ending it stays the caller's task.
void TestProvider::activeTransactionIsLeftOpen()
{
    testsupport::TestDatabase db;
    db.exec(kTable);
    db.exec(QStringLiteral("INSERT INTO CLIENTES VALUES (1, 'ANA', 10, NULL)"));
    testsupport::CachedTable w(db);
    w.open(kAll);
    w.data.Delete();
    // Must be active before ApplyUpdates, which otherwise would work in a transaction of its own
    // and commit it.
    w.transaction.startTransaction();

    QCOMPARE(w.data.ApplyUpdates(0), 0);

    QVERIFY(w.transaction.inTransaction());
    // The change counts as sent once the statement has run, even though the caller has not
    // committed yet.
    QCOMPARE(w.data.ChangeCount(), 0);
    QCOMPARE(db.rows(kAll).size(), 1);  // not yet committed
    w.transaction.commit();
    QCOMPARE(db.rows(kAll), QStringList());
}

// A row changed by someone else between reading and sending must not be overwritten, and reverting
// must show what the server holds now.
void TestProvider::staleRowRefusedOthersStoredCancelShowsTheServersRow()
{
    testsupport::TestDatabase db;
    fill(db);
    testsupport::CachedTable w(db);
    w.sendEachChange();
    w.open(kAll);
    // Has to come after open: the cache then still has ANA as the old value, and no stored row
    // answers to it any more.
    db.exec(QStringLiteral("UPDATE CLIENTES SET NOME = 'OUTRO' WHERE CODIGO = 1"));  // another user's change

    w.data.Edit();
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("MEU"));
    w.data.Post();
    QCOMPARE(w.data.ChangeCount(), 1);
    // An update that matches no row is no error for the server, so this text comes from the
    // program and not from the database.
    QVERIFY2(w.data.RecordRefusal().startsWith(QStringLiteral("O registro não foi encontrado")),
             qPrintable(w.data.RecordRefusal()));
    QCOMPARE(w.data.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("MEU"));  // still shown

    w.data.Insert();
    w.data.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(9);
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("NOVO"));
    w.data.Post();
    QCOMPARE(w.data.ChangeCount(), 1);  // only the refused one
    // OUTRO is untouched by the refused MEU, and NOVO is stored although the refusal came before
    // it.
    const QStringList server{QStringLiteral("1|OUTRO|10.50|primeira"), QStringLiteral("2|<null>|<null>|<null>"),
                             QStringLiteral("3|DUP|1.00|x"), QStringLiteral("3|DUP|1.00|x"),
                             QStringLiteral("9|NOVO|<null>|<null>")};
    QCOMPARE(db.rows(kAll), server);

    // The insertion moved the cursor to the new record, so the refused one has to be found again.
    QVERIFY(w.data.Locate(QStringLiteral("CODIGO"), {QStringLiteral("1")}));
    w.data.RevertRecord();
    QCOMPARE(w.data.ChangeCount(), 0);
    QVERIFY(w.data.Locate(QStringLiteral("CODIGO"), {QStringLiteral("1")}));
    // Reverting to the values read at open would give ANA. OUTRO shows that the row was read again
    // from the server.
    QCOMPARE(w.data.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("OUTRO"));
    // The four records of fill and NOVO: reverting neither drops nor doubles one.
    QCOMPARE(w.data.RecordCount(), 5);
    QCOMPARE(db.rows(kAll), server);
}

// The statement succeeds and the commit fails, a path that a constraint checked with the statement
// does not reach.
void TestProvider::failedCommitKeepsTheChangesPending()
{
    testsupport::TestDatabase db;
    db.exec(kTable);
    db.exec(QStringLiteral("CREATE EXCEPTION E_FALHA 'commit recusado'"));
    // A database trigger that fires at the commit of any transaction. It objects only where a row
    // named FALHA is visible, so other transactions commit normally.
    db.exec(QStringLiteral("CREATE TRIGGER NO_COMMIT ACTIVE ON TRANSACTION COMMIT AS BEGIN "
                           "IF (EXISTS (SELECT 1 FROM CLIENTES WHERE NOME = 'FALHA')) THEN EXCEPTION E_FALHA; END"));
    testsupport::CachedTable w(db);
    w.sendEachChange();
    w.open(kAll);

    w.data.Insert();
    w.data.FieldByName(QStringLiteral("CODIGO")).SetAsInteger(1);
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("FALHA"));
    QString refusal;
    // Unlike a refused statement, which Post takes silently, a failed commit comes out as an
    // exception. If none is thrown, refusal stays empty and the check below fails.
    try {
        w.data.Post();
    } catch (const sys::Exception& e) {
        refusal = e.message();
    }

    QVERIFY2(refusal.contains(QStringLiteral("commit recusado")), qPrintable(refusal));
    // The failed transaction must not stay open, or the next Post would find it active and leave
    // its change uncommitted.
    QVERIFY(!w.transaction.inTransaction());
    QCOMPARE(w.data.ChangeCount(), 1);  // not stored, so still pending
    QCOMPARE(db.rows(kAll), QStringList());
    // The inserted record is still current, so it can be corrected in place; BOA no longer trips
    // the trigger.
    w.data.Edit();
    w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("BOA"));
    w.data.Post();
    QCOMPARE(w.data.ChangeCount(), 0);
    QCOMPARE(db.rows(kAll), QStringList{QStringLiteral("1|BOA|<null>|<null>")});
}

// The fourth decimal, 6, is what matters: cut to milliseconds, the value would be 10:11:12.345 and
// differ from the stored one. Deletions expect an empty table.
void TestProvider::serverPrecisionTimesFindTheirRow_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");
    const QString kept = QStringLiteral("2024-03-05T10:11:12.3456|10:11:12.3456");
    QTest::newRow("edit") << Change::Update << QStringList{QStringLiteral("ÉDEN|") + kept};
    QTest::newRow("delete") << Change::DeleteOwn << QStringList();
    QTest::newRow("installed delete") << Change::DeleteInstalled << QStringList();
}

// Firebird keeps 1/10000 s; a value cut to milliseconds finds no row.
void TestProvider::serverPrecisionTimesFindTheirRow()
{
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    testsupport::TestDatabase db;
    db.exec(QStringLiteral("CREATE TABLE MARCAS (NOME VARCHAR(30), MOMENTO TIMESTAMP, HORA TIME)"));
    db.exec(QStringLiteral("INSERT INTO MARCAS VALUES ('ANA', '2024-03-05 10:11:12.3456', '10:11:12.3456')"));
    testsupport::CachedTable w(db);
    w.sendEachChange();
    w.open(QStringLiteral("SELECT * FROM MARCAS"));
    // Checks the reading first: if the cache lost the last digit here, the failures further down
    // would be misleading.
    QCOMPARE(testsupport::valueText(w.data.FieldByName(QStringLiteral("MOMENTO")).Value()),
             QStringLiteral("2024-03-05T10:11:12.3456"));

    // apply cannot serve here, since its fields and its installed statement belong to CLIENTES.
    switch (change) {
    case Change::Update:
        w.data.Edit();
        w.data.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("ÉDEN"));
        // What an editor writes back of the times it shows changes nothing.
        for (const char* name : {"MOMENTO", "HORA"}) {
            dataset::Field& field = w.data.FieldByName(QLatin1String(name));
            field.SetAsString(field.EditText());
        }
        // The editing text must show all four decimals, or writing it back would alter the time.
        QCOMPARE(w.data.FieldByName(QStringLiteral("MOMENTO")).EditText(), QStringLiteral("05/03/2024 10:11:12,3456"));
        w.data.Post();
        break;
    case Change::DeleteInstalled:
        w.ibu.SetDeleteSql(QStringLiteral(
            "delete from MARCAS where NOME = :OLD_NOME and MOMENTO = :OLD_MOMENTO and HORA = :OLD_HORA"));
        w.data.Delete();
        break;
    // Only DeleteOwn comes here; the data function has no row for Insert.
    default:
        w.data.Delete();
        break;
    }

    QCOMPARE(w.provider.LastError(), QString());
    QCOMPARE(w.data.ChangeCount(), 0);
    QCOMPARE(db.rows(QStringLiteral("SELECT NOME, MOMENTO, HORA FROM MARCAS")), expected);
}

// Creates a QCoreApplication without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestProvider)
#include "tst_dataset_provider.moc"
