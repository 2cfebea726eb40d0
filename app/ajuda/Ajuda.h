#pragma once

#include <QImage>
#include <QMap>
#include <QString>

// The help document: its text is a template in the repository, its pictures are the
// program's windows as built.
namespace ajuda {

struct Figura {
    QString titulo;  // the window's name, the picture's caption
    QImage imagem;
};

// The marker of a picture in the template: <!--FIGURA id--> on a line of its own.
QString Marcador(const QString& id);

// `modelo` with each marker replaced by its picture, embedded in the page (a PNG as a
// data: address), so the page needs no other file. Throws sys::Exception naming the
// pictures the template asks for and were not taken, and those taken and not used.
QString Montar(const QString& modelo, const QMap<QString, Figura>& figuras);

}  // namespace ajuda
