/*
 * Calls holdBack before any Qt object exists, then names the application, loads Qt's translation
 * and hands over to ExecutarTablaro, whose result becomes the exit code of the process.
 */
#include "shell/Inicio.h"
#include "shell/Traducao.h"
#include "shell/Unit1.h"
#include "sys/TerminationSignals.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    sys::TerminationSignals::holdBack();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tablaro"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(TituloPrograma));
    QApplication::setApplicationVersion(QStringLiteral(TABLARO_VERSION));
    CarregarTraducaoDoQt(application);
    return ExecutarTablaro(application, QCoreApplication::applicationDirPath());
}
