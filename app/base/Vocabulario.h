#pragma once

#include "dataset/Field.h"

#include <QString>
#include <QStringList>

// The table designer's words for column types. The user never sees an SQL type:
// a column is a name, one of six words and, for some words, a size and a precision.

namespace Tipo {
// The words in the order of the type lists; the pages choose by this index.
enum Indice : int { Nenhum = -1, INTEIRO, DATA, TEXTO, VALOR, MEMORANDO, NUMERICO };
} // namespace Tipo

// "INTEIRO", "DATA", "TEXTO", "VALOR", "MEMORANDO", "NUMERICO", in list order.
const QStringList& PalavrasTipo();

// The column type text of a word; size and precision go in exactly as typed.
QString TextoTipoColuna(Tipo::Indice tipo, const QString& tamanho, const QString& precisao);
// " NOT NULL" for an obligatory column, then " UNIQUE" for a unique one.
QString Modificadores(bool obrigatorio, bool unico);

// Accented Portuguese letters become their plain letters; every other character stays.
QString RemoveAcentos(const QString& texto);
// Drops the characters ./><+=[]{}()-$&@* and the blank.
QString RemoveSimbolos(const QString& texto);
// What a typed table or column name becomes on leaving its field: accents first, then symbols.
QString LimparNome(const QString& nome);

// Whether a word takes a size, and a precision; Nenhum takes neither.
bool TomaTamanho(int tipo);
bool TomaPrecisao(int tipo);

// The word a field's reported data type reads back as: one of the list's words but
// NUMERICO, "NUMERO" for floating point, or the empty text for types with no word.
// It belongs with the field settings dialog's class; it lives here, with the other
// words, so that every window and rule can call it without that dialog.
QString TipoCampo(dataset::FieldType tipo);
