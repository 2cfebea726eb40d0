#include "data/TarefaServidor.h"

#include "base/Estado.h"
#include "fb/Service.h"
#include "sys/TerminationSignals.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

QStringList LimiteLinhas::Receber(const QStringList& linhas, qint64 agoraMs)
{
    guardadas_ += linhas;
    agoraMs_ = agoraMs;
    if (guardadas_.isEmpty() || !ritmo_.Devido())
        return {};
    return std::exchange(guardadas_, {});
}

QStringList LimiteLinhas::Restantes()
{
    return std::exchange(guardadas_, {});
}

TarefaInterrompida::TarefaInterrompida()
    : sys::Exception(QString::fromUtf8("O programa foi encerrado durante a tarefa do servidor; nada mais foi feito."))
{
}

void SemPedidoDeFim()
{
    if (sys::TerminationSignals::requested())
        throw TarefaInterrompida();
}

TfrmTarefaServidor::TfrmTarefaServidor(QWidget* dono, const QString& titulo, const QString& rotulo,
                                       AcompanhamentoTarefa tarefa, AoReceberLinhas aoReceber)
    : QDialog(dono), tarefa_(std::move(tarefa)), aoReceber_(std::move(aoReceber))
{
    setObjectName(QStringLiteral("frmTarefaServidor"));
    setWindowTitle(titulo);
    // A title without the close box; the rest of the program waits for the job.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);  // holds the keyboard itself: it has no field

    lbRotulo = new QLabel(rotulo, this);
    lbRotulo->setObjectName(QStringLiteral("lbRotulo"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 0);  // busy: the server does not say how far it has come
    ProgressBar1->setTextVisible(false);
    lbLinha = new QLabel(this);
    lbLinha->setObjectName(QStringLiteral("lbLinha"));
    lbLinha->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lbRotulo);
    layout->addWidget(ProgressBar1);
    layout->addWidget(lbLinha);

    // Each step waits for the server briefly, so the window repaints between steps.
    passos_.setInterval(0);
    connect(&passos_, &QTimer::timeout, this, &TfrmTarefaServidor::Passo);
}

void TfrmTarefaServidor::Acompanhar()
{
    passos_.start();
    exec();
    passos_.stop();
    hide();  // a loop left for the program's end leaves the window up
    // The owner takes the keyboard back (a second job may follow before the system
    // has moved the activation off this window).
    if (QWidget* dono = parentWidget(); dono && dono->isVisible())
        dono->window()->activateWindow();
    if (falha_)
        std::rethrow_exception(falha_);
    // The loop also ends when the program is asked to end: that is no end of the job.
    if (!terminou_ || sys::TerminationSignals::requested()) {
        EsperarFim();
        throw TarefaInterrompida();
    }
}

void TfrmTarefaServidor::EsperarFim()
{
    try {
        while (tarefa_.emAndamento())
            tarefa_.ler();
    } catch (const sys::Exception&) {
        // The job failed: it has ended too.
    }
}

void TfrmTarefaServidor::Passo()
{
    // A poll may wait for the server a while: the window is drawn before the first one.
    if (const QWindow* janela = windowHandle(); !janela || !janela->isExposed())
        return;
    try {
        Entregar(limite_.Receber(tarefa_.ler(), ProgressoAdiado::Agora()));
        if (tarefa_.emAndamento() || ProgressoAdiado::Segurando())
            return;
        terminou_ = true;
    } catch (...) {
        falha_ = std::current_exception();  // shown by the caller, once the window is gone
    }
    passos_.stop();
    Entregar(limite_.Restantes());
    done(falha_ ? Rejected : Accepted);
}

void TfrmTarefaServidor::Entregar(const QStringList& linhas)
{
    if (linhas.isEmpty())
        return;
    lbLinha->setText(lbLinha->fontMetrics().elidedText(linhas.back(), Qt::ElideRight, lbLinha->width()));
    if (aoReceber_)
        aoReceber_(linhas);
}

void TfrmTarefaServidor::reject() {}

void TfrmTarefaServidor::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void ExecutarTarefa(QWidget* dono, const TarefaServidor& tarefa)
{
    SemPedidoDeFim();
    const EstadoAplicacao& estado = Estado();
    fb::Service servico({tarefa.servidor, estado.UsuarioBanco, estado.SenhaBanco});
    tarefa.iniciar(servico);
    TfrmTarefaServidor janela(dono, tarefa.titulo, tarefa.rotulo,
                              {[&servico] { return servico.poll(); }, [&servico] { return servico.running(); }},
                              tarefa.aoReceber);
    janela.Acompanhar();
}
