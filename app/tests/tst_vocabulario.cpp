/*
 * Pins the words, SQL fragments, cleaned names and edit states that the column type vocabulary
 * produces, comparing them with literal expected values. The cases up to the type words call free
 * functions with plain values and need no server. The final case makes a real table, opens it
 * through the global data module and checks which word each column's type reads back as. That case
 * fills the global state first, then creates the module, and destroys it again before comparing.
 */
#include "data/Configuracao.h"
#include "data/DataModule.h"
#include "designer/Vocabulario.h"
#include "sys/Dialogs.h"
#include "testsupport/TestDatabase.h"

#include <QLineEdit>
#include <QtTest>

#include <iterator>

using dataset::FieldType;

// Lets FieldType travel through QTest's data table, which stores values by meta type. The macro
// must stand at global scope, hence its place before the anonymous namespace.
Q_DECLARE_METATYPE(FieldType)

namespace {

// Every data type the data access layer can report, with the word it reads back as.
constexpr std::pair<FieldType, const char*> PalavraDoTipo[] = {
    {FieldType::Unknown, "TEXTO"},     {FieldType::String, "TEXTO"},    {FieldType::FixedChar, "TEXTO"},
    {FieldType::WideString, "TEXTO"},  {FieldType::Smallint, ""},       {FieldType::Integer, "INTEIRO"},
    {FieldType::Word, ""},             {FieldType::AutoInc, "INTEIRO"}, {FieldType::Largeint, ""},
    {FieldType::Boolean, ""},          {FieldType::Float, "NUMERO"},    {FieldType::Currency, ""},
    {FieldType::BCD, "VALOR"},         {FieldType::FMTBcd, ""},         {FieldType::Date, "DATA"},
    {FieldType::Time, ""},             {FieldType::DateTime, "DATA"},   {FieldType::Bytes, ""},
    {FieldType::VarBytes, ""},         {FieldType::Blob, "MEMORANDO"},  {FieldType::Memo, "MEMORANDO"},
    {FieldType::Graphic, ""},          {FieldType::FmtMemo, ""},
};
// Holds while FmtMemo is the last enumerator and the values run from 0 without gaps. A type added
// before it breaks the build until the table has one more row.
static_assert(std::size(PalavraDoTipo) == std::size_t(FieldType::FmtMemo) + 1, "a row for every reported type");

} // namespace

// QTest runs the private slots as tests, except those ending in _data, which supply the rows for
// the slot of the same name.
class TestVocabulario : public QObject {
    Q_OBJECT

private slots:
    void wordsInListOrder()
    {
        // The list comparison covers order as well as content. The last word is NUMERICO, while a
        // Float column reads back as NUMERO in the table above, so the two sets of words are not
        // interchangeable.
        QCOMPARE(PalavrasTipo(), (QStringList{"INTEIRO", "DATA", "TEXTO", "VALOR", "MEMORANDO", "NUMERICO"}));
    }

    void columnTypeTexts_data()
    {
        // The enumerator goes in as an int, so Tipo::Indice needs no meta type declaration; the
        // test casts it back.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("tamanho");
        QTest::addColumn<QString>("precisao");
        QTest::addColumn<QString>("texto");
        // Size and precision are filled in on purpose: values left over from another type must not
        // leak into the text.
        QTest::newRow("INTEIRO ignores size") << int(Tipo::INTEIRO) << "5" << "1" << "INTEGER";
        QTest::newRow("DATA") << int(Tipo::DATA) << "" << "" << "DATE";
        // The precision 9 is dropped, since the text type takes a size alone.
        QTest::newRow("TEXTO") << int(Tipo::TEXTO) << "50" << "9" << "VARCHAR(50)";
        QTest::newRow("VALOR is always money") << int(Tipo::VALOR) << "3" << "" << "DECIMAL(18,2)";
        QTest::newRow("MEMORANDO") << int(Tipo::MEMORANDO) << "80" << "" << "BLOB SUB_TYPE TEXT SEGMENT SIZE 80";
        QTest::newRow("NUMERICO") << int(Tipo::NUMERICO) << "10" << "2" << "NUMERIC(10,2)";
        // Empty texts pass through unchecked, and the brackets and comma are still written.
        QTest::newRow("NUMERICO as typed") << int(Tipo::NUMERICO) << "" << "" << "NUMERIC(,)";
        // A comma gets past the key filter tested below, so "1,5" can be typed as a size and is
        // copied verbatim.
        QTest::newRow("size with a comma") << int(Tipo::TEXTO) << "1,5" << "" << "VARCHAR(1,5)";
    }

    void columnTypeTexts()
    {
        QFETCH(int, tipo);
        QFETCH(QString, tamanho);
        QFETCH(QString, precisao);
        QFETCH(QString, texto);
        QCOMPARE(TextoTipoColuna(Tipo::Indice(tipo), tamanho, precisao), texto);
    }

    void modifiersInTheirOrder()
    {
        // A modifier brings its own leading blank, so the result can be appended to a text such as
        // VARCHAR(50) as it stands. With neither flag the result is empty, not a lone blank.
        QCOMPARE(Modificadores(false, false), QString());
        QCOMPARE(Modificadores(true, false), QStringLiteral(" NOT NULL"));
        QCOMPARE(Modificadores(false, true), QStringLiteral(" UNIQUE"));
        QCOMPARE(Modificadores(true, true), QStringLiteral(" NOT NULL UNIQUE"));
    }

    void nameCleaning_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("semAcentos");
        QTest::addColumn<QString>("limpo");
        // The first step turns Ç and à into C and A; the second then drops the hyphen, the blank
        // and both brackets, which leaves ACAO2NOVO.
        QTest::newRow("accents then symbols") << QString::fromUtf8("AÇÃO-2 (NOVO)") << QString::fromUtf8("ACAO-2 (NOVO)")
                                              << "ACAO2NOVO";
        // Case survives the replacement, and since the list holds no symbols the second step
        // changes nothing.
        QTest::newRow("the whole accent list") << QString::fromUtf8("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ")
                                               << "aaeouaoaeioucuAAEOUAOAEIOUCU" << "aaeouaoaeioucuAAEOUAOAEIOUCU";
        // Letters such as Ñ and Î pass both steps unchanged, so a cleaned name is not necessarily
        // plain ASCII.
        QTest::newRow("letters outside the list") << QString::fromUtf8("ÈÑèñÎÄ") << QString::fromUtf8("ÈÑèñÎÄ")
                                                  << QString::fromUtf8("ÈÑèñÎÄ");
        // A name can come out empty, which callers have to reckon with.
        QTest::newRow("only symbols") << "---" << "---" << "";
        QTest::newRow("every symbol") << "./><+=[]{}()-$&@* X" << "./><+=[]{}()-$&@* X" << "X";
        QTest::newRow("blanks") << "NOME DO CLIENTE" << "NOME DO CLIENTE" << "NOMEDOCLIENTE";
        QTest::newRow("dollar") << "VALOR-R$" << "VALOR-R$" << "VALORR";
        QTest::newRow("other punctuation stays") << "1A,B;C:_#%'\"" << "1A,B;C:_#%'\"" << "1A,B;C:_#%'\"";
        QTest::newRow("empty") << "" << "" << "";
    }

    void nameCleaning()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, semAcentos);
        QFETCH(QString, limpo);
        QCOMPARE(RemoveAcentos(digitado), semAcentos);
        // This step is fed the expected text rather than the output of RemoveAcentos, so a failure
        // points at one function. LimparNome then gets the raw text and must equal both steps in
        // turn.
        QCOMPARE(RemoveSimbolos(semAcentos), limpo);
        QCOMPARE(LimparNome(digitado), limpo);
    }

    void sizeKeyFilter_data()
    {
        QTest::addColumn<QChar>("tecla");
        QTest::addColumn<bool>("aceita");
        for (char digito = '0'; digito <= '9'; ++digito)
            QTest::addRow("digit %c", digito) << QChar::fromLatin1(digito) << true;
        QTest::newRow("comma") << QChar(u',') << true;
        // Backspace arrives as a character too, so a filter that let through digits and the comma
        // alone would refuse it.
        QTest::newRow("backspace") << QChar(u'\b') << true;
        QTest::newRow("letter") << QChar(u'a') << false;
        QTest::newRow("full stop") << QChar(u'.') << false;
        QTest::newRow("minus") << QChar(u'-') << false;
        QTest::newRow("blank") << QChar(u' ') << false;
        // QChar::isDigit is true for this character, so the row fails if the filter accepts
        // Unicode digits instead of 0 to 9.
        QTest::newRow("other digit") << QChar(0x0663) << false;  // ARABIC-INDIC DIGIT THREE
    }

    void sizeKeyFilter()
    {
        QFETCH(QChar, tecla);
        QFETCH(bool, aceita);
        // Set up before the call, so that it is there to record the beep. A refused key must beep
        // exactly once and show no message text.
        sys::ScriptedResponder responder;
        QCOMPARE(FiltrarTeclaTamanho(tecla), aceita);
        QCOMPARE(responder.beeps(), aceita ? 0 : 1);
        QCOMPARE(responder.texts().size(), 0);
    }

    void fieldStatesOnLeavingTheTypeList_data()
    {
        QTest::addColumn<int>("tipo");
        // For the rows with a chosen type the start state is the opposite of the size field's
        // expected state, so a function that did nothing would fail them.
        QTest::addColumn<bool>("antesSomenteLeitura");
        QTest::addColumn<bool>("tamanhoEditavel");
        QTest::addColumn<bool>("precisaoEditavel");
        QTest::newRow("INTEIRO") << int(Tipo::INTEIRO) << false << false << false;
        QTest::newRow("DATA") << int(Tipo::DATA) << false << false << false;
        QTest::newRow("TEXTO") << int(Tipo::TEXTO) << true << true << false;
        QTest::newRow("VALOR") << int(Tipo::VALOR) << false << false << false;
        QTest::newRow("MEMORANDO") << int(Tipo::MEMORANDO) << true << true << false;
        QTest::newRow("NUMERICO") << int(Tipo::NUMERICO) << true << true << true;
        // With no type chosen both fields keep their state; it takes two rows with opposite starts
        // to tell this from setting a fixed one.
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

    void tipoCampoOfEveryReportedType_data()
    {
        QTest::addColumn<FieldType>("tipo");
        QTest::addColumn<QString>("palavra");
        // Several types share a word, so the row is named by the type's number to keep the names
        // distinct.
        for (const auto& [tipo, palavra] : PalavraDoTipo)
            QTest::addRow("type %d", int(tipo)) << tipo << QString::fromLatin1(palavra);
    }

    void tipoCampoOfEveryReportedType()
    {
        QFETCH(FieldType, tipo);
        QFETCH(QString, palavra);
        // An empty word is a valid expectation: Boolean, Time and others have none.
        QCOMPARE(TipoCampo(tipo), palavra);
    }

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
        // CriarDADOS takes no arguments and finds the connection details in this global state, so
        // the assignment has to come first.
        Estado() = EstadoAplicacao{{}, login.host, db.path(), login.user, login.password};
        CriarDADOS();
        QVERIFY(DADOS->Base.connected());
        // T stays without rows; the column descriptions that come with an open query are enough
        // for this check.
        DADOS->IBTable.setSql(QStringLiteral("select * from T"));
        DADOS->TABELA.Open();

        // Storage decides the word. Firebird keeps NUMERIC(4,0) as a SMALLINT but DECIMAL(4,0) as
        // an INTEGER, so N4 is empty and D4 is INTEIRO; NUMERIC(10,0) needs a BIGINT and is empty
        // again. Scale matters too: four decimals still read as VALOR, five as nothing.
        const QStringList esperado{"C=TEXTO",   "V=TEXTO",   "I=INTEIRO",   "N9=INTEIRO", "D4=INTEIRO",
                                   "S=",        "N4=",       "B=",          "N10=",       "N10_2=VALOR",
                                   "D18_2=VALOR", "N18_4=VALOR", "N18_5=",  "DP=NUMERO",  "F=NUMERO",
                                   "DT=DATA",   "TS=DATA",   "TM=",         "M=MEMORANDO", "BB=MEMORANDO",
                                   "BO="};
        QStringList lido;
        for (const dataset::Field* campo : DADOS->TABELA.Fields())
            lido << campo->FieldName() + QLatin1Char('=') + TipoCampo(campo->DataType());
        // QCOMPARE leaves the slot when it fails, so the module is destroyed first; the texts in
        // lido do not depend on it.
        DestruirDADOS();
        QCOMPARE(lido, esperado);
    }
};

// The test class is defined in a .cpp file, so the moc output has to be included at its end.
QTEST_MAIN(TestVocabulario)
#include "tst_vocabulario.moc"
