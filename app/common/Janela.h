#pragma once

#include "sys/Dialogs.h"
#include "sys/Guard.h"

#include <QIcon>
#include <QObject>
#include <functional>
#include <utility>

class QAbstractButton;
class QKeyEvent;
class QToolButton;
class QLineEdit;
class QWidget;

// The small kit every window of the program is built with.

// Runs a modal window owned by `dono` and releases it when it closes, also on failure.
template <typename Janela, typename... Args>
int ExecutarModal(QWidget* dono, Args&&... args)
{
    Janela janela(dono, std::forward<Args>(args)...);
    return sys::ExecModal(janela);
}

// Runs `comando` through the handler guard each time `sinal` of `emissor` fires,
// so no failure of a command crosses into the event loop.
template <typename Emissor, typename Sinal>
void AoSinal(Emissor* emissor, Sinal sinal, std::function<void()> comando)
{
    QObject::connect(emissor, sinal, emissor, [comando = std::move(comando)] { sys::Guard(comando); });
}

// How a button of the kit takes the keyboard.
enum class FocoBotao {
    Nenhum,   // never: a press leaves the focus where it was, so a field's editing goes on
    Teclado,  // by Tab and its Alt letter, and Enter or Space runs it (BotaoDeTeclado)
    Qt,       // as Qt gives a tool button
};

// The flat button of every window: named `nome`, showing `texto` with `icone` beside it
// when there is one, the hand cursor over it; a click runs `comando` through the
// handler guard.
QToolButton* NovoBotao(QWidget* pai, const QString& nome, const QString& texto, std::function<void()> comando,
                       FocoBotao foco, const QIcon& icone = {});

// The program's windows have a white background.
void FundoBranco(QWidget& janela);
// Centres the window, its frame included, on the available area of its screen, once it
// fits there (CaberNaTela).
void Centralizar(QWidget& janela);
// A window whose size (its laid-out or fixed size, frame included) is larger than the
// available area of its screen shrinks to that area, and its content scrolls instead of
// being squeezed below its layout's minimum. A window that fits is left exactly as it is.
void CaberNaTela(QWidget& janela);

// A flat button the keyboard reaches: its Alt letter runs it or, when other controls of
// the window share the letter, moves the focus to each of them in turn (Qt's answer),
// and Enter or Space runs the one focused. Tab reaches it too; a mouse click leaves the
// focus where it was, so a field being edited stays so.
void BotaoDeTeclado(QAbstractButton& botao);

// Enter of the main keyboard or of the keypad.
bool Enter(const QKeyEvent& tecla);
// Moves the focus to the next (or previous) control of the window, as Tab does,
// once the current key has been handled.
void MoverFoco(QWidget& janela, bool adiante);
// The dialogs' keys: Enter and Down go to the next control, Up to the previous one.
// True when the key was one of them.
bool TeclaDeDialogo(QWidget& janela, const QKeyEvent& tecla);

// Letters typed into `campo` become upper case as they are typed.
void LetrasMaiusculas(QLineEdit& campo);
