/*
 * Checks the vocabulary that ties type words to column declarations, cleans typed names and turns
 * reported field types back into words. Most slots are fed row by row from a _data slot of the
 * same name. The reverse mapping takes its rows from the PalavraDoTipo table, whose length is
 * checked at compile time, so a type added at the end of the enumeration stops the build until it
 * has a row.
 */
#include "base/Vocabulario.h"

#include <QtTest>

#include <iterator>

using dataset::FieldType;

// Lets a FieldType travel in a QVariant, as the cells of a test table do.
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
// FmtMemo has the highest value, and values start at 0, so the number of rows must be that value
// plus one. The count is compared, not the contents: a new type needs a row of its own.
static_assert(std::size(PalavraDoTipo) == std::size_t(FieldType::FmtMemo) + 1, "a row for every reported type");

} // namespace

class TestVocabulario : public QObject {
    Q_OBJECT

private slots:
    void wordsInListOrder()
    {
        // The list has NUMERICO, whereas a Float reads back as NUMERO in the table above; the two
        // words are not interchangeable.
        QCOMPARE(PalavrasTipo(), (QStringList{"INTEIRO", "DATA", "TEXTO", "VALOR", "MEMORANDO", "NUMERICO"}));
    }

    void columnTypeTexts_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("tamanho");
        QTest::addColumn<QString>("precisao");
        QTest::addColumn<QString>("texto");
        // Size and precision are passed but must leave no trace in the text.
        QTest::newRow("INTEIRO ignores size") << int(Tipo::INTEIRO) << "5" << "1" << "INTEGER";
        QTest::newRow("DATA") << int(Tipo::DATA) << "" << "" << "DATE";
        QTest::newRow("TEXTO") << int(Tipo::TEXTO) << "50" << "9" << "VARCHAR(50)";
        // The size typed is ignored: 3 still gives 18 digits with 2 decimals.
        QTest::newRow("VALOR is always money") << int(Tipo::VALOR) << "3" << "" << "DECIMAL(18,2)";
        QTest::newRow("MEMORANDO") << int(Tipo::MEMORANDO) << "80" << "" << "BLOB SUB_TYPE TEXT SEGMENT SIZE 80";
        QTest::newRow("NUMERICO") << int(Tipo::NUMERICO) << "10" << "2" << "NUMERIC(10,2)";
        // Size and precision go into the text unchecked, so two empty ones leave just the comma.
        QTest::newRow("NUMERICO as typed") << int(Tipo::NUMERICO) << "" << "" << "NUMERIC(,)";
        QTest::newRow("size with a comma") << int(Tipo::TEXTO) << "1,5" << "" << "VARCHAR(1,5)";
    }

    void columnTypeTexts()
    {
        QFETCH(int, tipo);
        QFETCH(QString, tamanho);
        QFETCH(QString, precisao);
        QFETCH(QString, texto);
        // The table holds plain integers, which need no metatype declaration, and the cast gives
        // back the enumeration.
        QCOMPARE(TextoTipoColuna(Tipo::Indice(tipo), tamanho, precisao), texto);
    }

    void modifiersInTheirOrder()
    {
        // Each modifier brings its own leading blank, so the result can be put straight after a
        // column type, and with no modifier nothing is added.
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
        // The row shows both steps: accents go first, giving "ACAO-2 (NOVO)", then the hyphen, the
        // blank and the parentheses.
        QTest::newRow("accents then symbols") << QString::fromUtf8("AÇÃO-2 (NOVO)") << QString::fromUtf8("ACAO-2 (NOVO)")
                                              << "ACAO2NOVO";
        QTest::newRow("the whole accent list") << QString::fromUtf8("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ")
                                               << "aaeouaoaeioucuAAEOUAOAEIOUCU" << "aaeouaoaeioucuAAEOUAOAEIOUCU";
        // Accent removal works from a fixed list: letters outside it pass through both steps
        // untouched.
        QTest::newRow("letters outside the list") << QString::fromUtf8("ÈÑèñÎÄ") << QString::fromUtf8("ÈÑèñÎÄ")
                                                  << QString::fromUtf8("ÈÑèñÎÄ");
        // A name made of symbols ends up empty, a result that users of LimparNome have to expect.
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
        // The second step is fed the expected result of the first, so a failure points at one
        // function; LimparNome must then equal the two in sequence.
        QCOMPARE(RemoveSimbolos(semAcentos), limpo);
        QCOMPARE(LimparNome(digitado), limpo);
    }

    void tipoCampoOfEveryReportedType_data()
    {
        QTest::addColumn<FieldType>("tipo");
        QTest::addColumn<QString>("palavra");
        // The number in the row's name tells which type failed, as several types share a word or
        // have an empty one.
        for (const auto& [tipo, palavra] : PalavraDoTipo)
            QTest::addRow("type %d", int(tipo)) << tipo << QString::fromLatin1(palavra);
    }

    void tipoCampoOfEveryReportedType()
    {
        QFETCH(FieldType, tipo);
        QFETCH(QString, palavra);
        QCOMPARE(TipoCampo(tipo), palavra);
    }
};

// The class is defined in this source, so its moc output has to be included after it.
QTEST_MAIN(TestVocabulario)
#include "tst_vocabulario.moc"
