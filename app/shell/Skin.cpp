/*
 * Each setActive call replaces the application's whole style sheet, rereading the file or clearing
 * the sheet when inactive.
 */
#include "shell/Skin.h"

#include <QApplication>
#include <QFile>

void TSkin::setActive(bool active)
{
    Active = active;
    QString folha;
    QFile arquivo(SkinDirectory + SkinName + QStringLiteral(".qss"));
    if (active && arquivo.open(QIODevice::ReadOnly))
        folha = QString::fromUtf8(arquivo.readAll());
    qApp->setStyleSheet(folha);
}
