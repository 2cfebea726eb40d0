#include "data/DataModule.h"
#include "shell/Unit1.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tablaro"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(TituloPrograma));
    QApplication::setApplicationVersion(QStringLiteral(TABLARO_VERSION));

    TForm1 Form1(QCoreApplication::applicationDirPath());
    CriarDADOS();
    // Without a window manager "maximised" means nothing: fill the screen ourselves.
    Form1.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    Form1.showMaximized();
    const int resultado = application.exec();
    DestruirDADOS();
    return resultado;
}
