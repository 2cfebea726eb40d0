#include "shell/Inicio.h"

#include "base/MensagensServidor.h"
#include "data/Backup_Restore.h"
#include "data/DataModule.h"
#include "fb/ClientLibrary.h"
#include "shell/Unit1.h"
#include "sys/Exception.h"
#include "sys/Guard.h"
#include "sys/TerminationSignals.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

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

// SIGTERM, SIGINT and SIGHUP at any moment, from before the first window on: every
// window's loop is left, as "&Sair" ends the main one, and so is every loop that starts
// afterwards (a question or the login of the start), so the start returns at once.
class PedidoDeFim {
public:
    PedidoDeFim() : sinais_([this] { Pedir(); })
    {
        sair_.setInterval(0);
        QObject::connect(&sair_, &QTimer::timeout, [] { QApplication::exit(0); });
    }

    bool pedido() const { return pedido_; }

private:
    void Pedir()
    {
        pedido_ = true;
        sair_.start();
        QApplication::exit(0);
    }

    bool pedido_ = false;
    QTimer sair_;
    const sys::TerminationSignals sinais_;
};

} // namespace

int ExecutarTablaro(QApplication& aplicacao, const QString& pastaPrograma)
{
    // The client library sets handlers of its own for the end signals on its first use:
    // that is over with before ours are set, so that ours are the ones that run.
    fb::initializeClientLibrary();
    const PedidoDeFim fim;
    sys::SetErrorText(MensagensServidor::Explicar);  // the default error box speaks plainly too
    EsquecerBancosAdmitidos();
    TForm1 Form1(pastaPrograma);
    if (!fim.pedido())
        CriarDADOS();
    if (fim.pedido() || DADOS->LoginRecusado) {
        DestruirDADOS();
        return 0;
    }
    std::atexit(EncerrarAoPerderATela);
    // Without a window manager "maximised" means nothing: fill the screen ourselves.
    Form1.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    Form1.showMaximized();
    AvisarRestauracaoInterrompida();
    const int resultado = aplicacao.exec();
    DestruirDADOS();
    return resultado;
}
