#pragma once

#include <QString>
#include <functional>

class QWidget;

// The program's windows shown one after the other, as a user meets them, over a small
// fixture: a fresh database on the local server (a table of customers with masks and
// rules in Config.dat) and a program folder of its own. What the help pictures and
// what the small-screen check measures.
namespace vitrine {

// One window or page on screen, with what the help calls it.
struct Cena {
    QString id;      // the picture's name in the help's template
    QString titulo;  // the window's name as the help's reader knows it
    QWidget& janela;
};

// Opens every window and page in turn (main window, the designer's three pages, the
// browser with a filter and an ordering, the export menu, the entry screen, the field
// settings, the connection dialog, the login, backup and restore, about) and calls
// `ver` with each while it is shown, drawn in the skin `skin` (a .qss file) when one is
// given. Throws sys::Exception when the server gives no fixture or a window shows a
// message on the way.
void Percorrer(const std::function<void(const Cena&)>& ver, const QString& skin = {});

// Before the application object exists: Qt's offscreen platform with one screen of
// `largura` × `altura` and window frames, so windows are laid out as on such a screen.
void TelaVirtual(int largura, int altura);

}  // namespace vitrine
