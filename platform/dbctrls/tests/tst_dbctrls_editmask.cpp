/*
 * Checks EditMask as a pure text conversion, without a widget or a data set. One table pairs the
 * program's masks with the Qt input masks they turn into; the other pairs displayed texts with
 * their classification and the text to store.
 */
#include "dbctrls/EditMask.h"

#include <QTest>

using dbctrls::EditMask;

// How the program's masks become Qt input masks and stored texts.
class tst_EditMask : public QObject {
    Q_OBJECT
private slots:
    void qtInputMask_data();
    void qtInputMask();
    void storedText_data();
    void storedText();
};

void tst_EditMask::qtInputMask_data()
{
    QTest::addColumn<QString>("programMask");
    QTest::addColumn<QString>("qtMask");
    // A 0 becomes Qt's 9, the digit that must be filled; Qt's own 0 would make it optional. The
    // ";_" names the blank character.
    QTest::newRow("telefone") << "(00) 0000-0000" << "(99) 9999-9999;_";
    QTest::newRow("cpf") << "000.000.000-00" << "999.999.999-99;_";
    QTest::newRow("data") << "00/00/0000" << "99/99/9999;_";
    QTest::newRow("cnpj") << "00.000.000/0000-00" << "99.999.999/9999-99;_";
    // Letters and signs that mean something to Qt are literals in the program's masks.
    QTest::newRow("qt meta literals") << "R$ ###,##0.00" << "R$ \\#\\#\\#,\\#\\#9.99;_";
    // Only the 0 is a digit place here. A, 9 and b would be places to Qt, so each gets a backslash
    // to stay literal.
    QTest::newRow("letters") << "A-0 9b" << "\\A-9 \\9\\b;_";
    QTest::newRow("sections") << "00/00/0000;1;_" << "99/99/9999;_";
    // The third section is a space, which replaces the underscore as the blank.
    QTest::newRow("other blank") << "(00);0; " << "(99); ";
    // An empty mask stays empty, without ";_", since Qt takes an empty input mask as none.
    QTest::newRow("no mask") << "" << "";
}

void tst_EditMask::qtInputMask()
{
    QFETCH(QString, programMask);
    QFETCH(QString, qtMask);
    QCOMPARE(EditMask(programMask).qtInputMask(), qtMask);
}

void tst_EditMask::storedText_data()
{
    QTest::addColumn<QString>("programMask");
    QTest::addColumn<QString>("displayText");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<QString>("stored");
    QTest::newRow("complete") << "(00) 0000-0000" << "(44) 1234-5678" << true << false << "(44) 1234-5678";
    QTest::newRow("partial") << "(00) 0000-0000" << "(44) 12__-____" << false << false << "";
    QTest::newRow("blank") << "(00) 0000-0000" << "(__) ____-____" << false << true << "";
    QTest::newRow("without literals") << "000.000.000-00;0;_" << "123.456.789-09" << true << false << "12345678909";
}

void tst_EditMask::storedText()
{
    QFETCH(QString, programMask);
    QFETCH(QString, displayText);
    QFETCH(bool, complete);
    QFETCH(bool, blank);
    QFETCH(QString, stored);
    const EditMask mask(programMask);
    QCOMPARE(mask.isComplete(displayText), complete);
    QCOMPARE(mask.isBlank(displayText), blank);
    // Each text is exactly one of complete, blank or partial.
    QCOMPARE(mask.isPartial(displayText), !complete && !blank);
    // Only complete texts are converted, so the empty "stored" values of the other rows are not
    // compared.
    if (complete)
        QCOMPARE(mask.storedText(displayText), stored);
}

QTEST_APPLESS_MAIN(tst_EditMask)
#include "tst_dbctrls_editmask.moc"
