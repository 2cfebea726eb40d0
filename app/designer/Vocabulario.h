#pragma once

#include "dataset/Field.h"

#include <QString>
#include <QStringList>

class QKeyEvent;
class QLineEdit;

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

// Key filter of the size and precision fields: a backspace, a comma or a digit is
// accepted; any other character beeps and is to be discarded (false).
bool FiltrarTeclaTamanho(QChar tecla);
// The filter over a whole key event of a size field: true when it is to be discarded.
// Only typed characters count (Tab, Enter, Esc and the editing shortcuts are keys, not
// characters); a key may carry several characters (an emoji, a composed text): each must pass.
bool RecusarTeclaTamanho(const QKeyEvent& tecla);

// Field states on leaving a type list: the size and precision fields become editable
// or read-only by the word chosen; with nothing chosen they stay as they are.
void AjustarCamposTamanho(int tipo, QLineEdit& tamanho, QLineEdit& precisao);

// Letters typed into `campo` become upper case as they are typed.
void LetrasMaiusculas(QLineEdit& campo);
// Whatever reaches `campo` (typed, pasted, composed) is kept only when it is digits.
void SoAlgarismos(QLineEdit& campo);

// The word a field's reported data type reads back as: one of the list's words but
// NUMERICO, "NUMERO" for floating point, or the empty text for types with no word.
// It belongs with the field settings dialog's class; it lives here, with the other
// words, so that every window can call it without that dialog.
QString TipoCampo(dataset::FieldType tipo);
