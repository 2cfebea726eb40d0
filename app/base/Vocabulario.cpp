/*
 * Turns the table designer's words into SQL column types, turns field types back into words, and
 * cleans typed names. Palavras, indexed by Tipo::Indice, feeds the word list and the questions
 * about size and precision. TextoTipoColuna and TipoCampo have switches of their own, so a new or
 * renamed word must be carried into them as well. The functions keep no changing state and can be
 * called in any order.
 */
#include "base/Vocabulario.h"

#include <iterator>

namespace {

// Each word in list order, with the inputs it takes; a field a word does not take is read-only.
struct Palavra {
    const char* texto;
    bool tamanho;
    bool precisao;
};

// A row's position is its Tipo::Indice value: TEXTO is 2, so it must stay the third row.
constexpr Palavra Palavras[] = {
    {"INTEIRO", false, false},
    {"DATA", false, false},
    {"TEXTO", true, false},
    {"VALOR", false, false},
    {"MEMORANDO", true, false},
    {"NUMERICO", true, true},
};
// Six rows against NUMERICO + 1 = 6: a missing or extra row stops the build. Two rows swapped
// would still pass.
static_assert(std::size(Palavras) == Tipo::NUMERICO + 1);

// Read in parallel with SemAcento: "ç" is at position 12 here, and position 12 there is "c". A
// letter added to one string needs its partner at the same position in the other.
const QString ComAcento = QString::fromUtf8("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
const QString SemAcento = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
const QString Simbolos = QStringLiteral("./><+=[]{}()-$&@* ");

} // namespace

const QStringList& PalavrasTipo()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList palavras = [] {
        QStringList lista;
        for (const Palavra& p : Palavras)
            lista << QLatin1String(p.texto);
        return lista;
    }();
    return palavras;
}

// NUMERICO with "10" and "3" gives "NUMERIC(10,3)". Words without inputs ignore both texts, and
// Nenhum gives the empty text.
QString TextoTipoColuna(Tipo::Indice tipo, const QString& tamanho, const QString& precisao)
{
    switch (tipo) {
    case Tipo::INTEIRO: return QStringLiteral("INTEGER");
    case Tipo::DATA: return QStringLiteral("DATE");
    case Tipo::TEXTO: return QStringLiteral("VARCHAR(") + tamanho + QLatin1Char(')');
    case Tipo::VALOR: return QStringLiteral("DECIMAL(18,2)");
    case Tipo::MEMORANDO: return QStringLiteral("BLOB SUB_TYPE TEXT SEGMENT SIZE ") + tamanho;
    case Tipo::NUMERICO: return QStringLiteral("NUMERIC(") + tamanho + QLatin1Char(',') + precisao + QLatin1Char(')');
    case Tipo::Nenhum: break;
    }
    return {};
}

// Each part starts with a blank so that the result can be appended straight to the type text:
// "INTEGER" becomes "INTEGER NOT NULL UNIQUE".
QString Modificadores(bool obrigatorio, bool unico)
{
    QString texto;
    if (obrigatorio)
        texto += QStringLiteral(" NOT NULL");
    if (unico)
        texto += QStringLiteral(" UNIQUE");
    return texto;
}

QString RemoveAcentos(const QString& texto)
{
    QString limpo = texto;
    // Letters are replaced one for one in the copy, so the length stays the same and the caller's
    // text is untouched.
    for (QChar& c : limpo) {
        const qsizetype posicao = ComAcento.indexOf(c);
        if (posicao >= 0)
            c = SemAcento.at(posicao);
    }
    return limpo;
}

QString RemoveSimbolos(const QString& texto)
{
    QString limpo;
    limpo.reserve(texto.size());
    for (QChar c : texto)
        if (!Simbolos.contains(c))
            limpo.append(c);
    return limpo;
}

// Case is kept: "Preço (R$)" becomes "PrecoR".
QString LimparNome(const QString& nome)
{
    return RemoveSimbolos(RemoveAcentos(nome));
}

bool TomaTamanho(int tipo)
{
    // The range is tested before the table is indexed, since Nenhum is -1 and callers may pass any
    // int.
    return tipo >= Tipo::INTEIRO && tipo <= Tipo::NUMERICO && Palavras[tipo].tamanho;
}

bool TomaPrecisao(int tipo)
{
    return tipo >= Tipo::INTEIRO && tipo <= Tipo::NUMERICO && Palavras[tipo].precisao;
}

// The words are written out here, not read from Palavras. Unknown counts as TEXTO.
QString TipoCampo(dataset::FieldType tipo)
{
    using dataset::FieldType;
    switch (tipo) {
    case FieldType::Unknown:
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
        return QStringLiteral("TEXTO");
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("INTEIRO");
    case FieldType::Float:
        return QStringLiteral("NUMERO");
    case FieldType::BCD:
        return QStringLiteral("VALOR");
    case FieldType::Date:
    case FieldType::DateTime:
        return QStringLiteral("DATA");
    case FieldType::Blob:
    case FieldType::Memo:
        return QStringLiteral("MEMORANDO");
    // Named one by one instead of under a default, so that the compiler can warn when a new field
    // type has not been placed.
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::Largeint:
    case FieldType::Boolean:
    case FieldType::Currency:
    case FieldType::FMTBcd:
    case FieldType::Time:
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Graphic:
    case FieldType::FmtMemo:
        break;
    }
    return {};
}
