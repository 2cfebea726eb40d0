/*
 * Judges typed text one character or one key event at a time, and sets the editable state and
 * digit validator of the fields handed in, keeping no state of its own.
 */
#include "designer/FiltrosCampos.h"

#include "base/Vocabulario.h"
#include "sys/Dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>

bool FiltrarTeclaTamanho(QChar tecla)
{
    const bool aceita = tecla == u'\b' || tecla == u',' || (tecla >= u'0' && tecla <= u'9');
    if (!aceita)
        sys::Beep();
    return aceita;
}

bool RecusarTeclaTamanho(const QKeyEvent& tecla)
{
    const QString texto = tecla.text();
    if (texto.isEmpty() || (texto.size() == 1 && texto[0].category() == QChar::Other_Control && texto[0] != u'\b'))
        return false;
    // all_of stops at the first refused character, so a key carrying several bad ones beeps once.
    return !std::all_of(texto.begin(), texto.end(), FiltrarTeclaTamanho);
}

void AjustarCamposTamanho(int tipo, QLineEdit& tamanho, QLineEdit& precisao)
{
    if (tipo < Tipo::INTEIRO || tipo > Tipo::NUMERICO)
        return;
    tamanho.setReadOnly(!TomaTamanho(tipo));
    precisao.setReadOnly(!TomaPrecisao(tipo));
}

void SoAlgarismos(QLineEdit& campo)
{
    // `campo` is the validator's parent, so it owns the validator and deletes it with itself.
    campo.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &campo));
}
