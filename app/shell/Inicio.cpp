#include "shell/Inicio.h"

#include "data/Backup_Restore.h"
#include "data/DataModule.h"
#include "data/MensagensServidor.h"
#include "shell/Unit1.h"
#include "sys/Exception.h"
#include "sys/Guard.h"
#include "sys/TerminationSignals.h"

#include <QApplication>
#include <QScreen>

#include <cstdlib>

namespace {

// A lost display ends the process through exit() from inside the event loop. The
// database work ends here, before the client library's own shutdown (which fails
// with work still open), and the end counts as a normal one, as after "&Sair".
void EncerrarAoPerderATela()
{
    if (!DADOS)
        return;  // the start ended it
    try {
        DADOS->Base.close();
    } catch (const sys::Exception& e) {
        qWarning("The last work was not committed: %s", qUtf8Printable(e.message()));
        std::_Exit(EXIT_FAILURE);
    }
    std::_Exit(EXIT_SUCCESS);
}

} // namespace

int ExecutarTablaro(QApplication& aplicacao, const QString& pastaPrograma)
{
    sys::SetErrorText(MensagensServidor::Explicar);  // the default error box speaks plainly too
    TForm1 Form1(pastaPrograma);
    CriarDADOS();
    if (DADOS->LoginRecusado) {
        DestruirDADOS();
        return 0;
    }
    // The client library sets handlers of its own on its first connection attempt, just
    // made by the data module; ours replace them. A request to end leaves every window's
    // loop, as "&Sair" ends the main one, and the data module then commits and closes.
    const sys::TerminationSignals pedidoDeFim([] { QApplication::exit(0); });
    std::atexit(EncerrarAoPerderATela);
    // Without a window manager "maximised" means nothing: fill the screen ourselves.
    Form1.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    Form1.showMaximized();
    AvisarRestauracaoInterrompida();
    const int resultado = aplicacao.exec();
    DestruirDADOS();
    return resultado;
}
