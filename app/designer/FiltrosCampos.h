#pragma once

#include <QChar>

class QKeyEvent;
class QLineEdit;

// What the designer's size and precision fields accept as they are typed.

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

// Whatever reaches `campo` (typed, pasted, composed) is kept only when it is digits.
void SoAlgarismos(QLineEdit& campo);
