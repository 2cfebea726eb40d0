#include "base/Vocabulario.h"
#include "designer/FiltrosCampos.h"
#include "sys/Dialogs.h"

#include <QLineEdit>
#include <QtTest>

// What the designer's size and precision fields accept.
class TestFiltrosCampos : public QObject {
    Q_OBJECT

private slots:
    void sizeKeyFilter_data()
    {
        QTest::addColumn<QChar>("tecla");
        QTest::addColumn<bool>("aceita");
        for (char digito = '0'; digito <= '9'; ++digito)
            QTest::addRow("digit %c", digito) << QChar::fromLatin1(digito) << true;
        QTest::newRow("comma") << QChar(u',') << true;
        QTest::newRow("backspace") << QChar(u'\b') << true;
        QTest::newRow("letter") << QChar(u'a') << false;
        QTest::newRow("full stop") << QChar(u'.') << false;
        QTest::newRow("minus") << QChar(u'-') << false;
        QTest::newRow("blank") << QChar(u' ') << false;
        QTest::newRow("other digit") << QChar(0x0663) << false;  // ARABIC-INDIC DIGIT THREE
    }

    void sizeKeyFilter()
    {
        QFETCH(QChar, tecla);
        QFETCH(bool, aceita);
        sys::ScriptedResponder responder;
        QCOMPARE(FiltrarTeclaTamanho(tecla), aceita);
        QCOMPARE(responder.beeps(), aceita ? 0 : 1);
        QCOMPARE(responder.texts().size(), 0);
    }

    void fieldStatesOnLeavingTheTypeList_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("antesSomenteLeitura");
        QTest::addColumn<bool>("tamanhoEditavel");
        QTest::addColumn<bool>("precisaoEditavel");
        QTest::newRow("INTEIRO") << int(Tipo::INTEIRO) << false << false << false;
        QTest::newRow("DATA") << int(Tipo::DATA) << false << false << false;
        QTest::newRow("TEXTO") << int(Tipo::TEXTO) << true << true << false;
        QTest::newRow("VALOR") << int(Tipo::VALOR) << false << false << false;
        QTest::newRow("MEMORANDO") << int(Tipo::MEMORANDO) << true << true << false;
        QTest::newRow("NUMERICO") << int(Tipo::NUMERICO) << true << true << true;
        QTest::newRow("nothing chosen keeps editable") << int(Tipo::Nenhum) << false << true << true;
        QTest::newRow("nothing chosen keeps read-only") << int(Tipo::Nenhum) << true << false << false;
    }

    void fieldStatesOnLeavingTheTypeList()
    {
        QFETCH(int, tipo);
        QFETCH(bool, antesSomenteLeitura);
        QFETCH(bool, tamanhoEditavel);
        QFETCH(bool, precisaoEditavel);
        QLineEdit tamanho(QStringLiteral("12"));
        QLineEdit precisao(QStringLiteral("3"));
        tamanho.setReadOnly(antesSomenteLeitura);
        precisao.setReadOnly(antesSomenteLeitura);
        AjustarCamposTamanho(tipo, tamanho, precisao);
        QCOMPARE(!tamanho.isReadOnly(), tamanhoEditavel);
        QCOMPARE(!precisao.isReadOnly(), precisaoEditavel);
        QCOMPARE(tamanho.text(), QStringLiteral("12"));  // read-only fields keep their text
        QCOMPARE(precisao.text(), QStringLiteral("3"));
    }
};

QTEST_MAIN(TestFiltrosCampos)
#include "tst_filtros_campos.moc"
