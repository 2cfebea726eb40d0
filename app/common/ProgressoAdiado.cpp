/*
 * Decides when a long work should show its progress and, for the kit's own window, shows it. Each
 * Avancar asks Devido whether the wait and the interval have passed, creates the dialog the first
 * time they have, and then processes events so that a cancel can arrive. Time comes from the given
 * clock, or from Agora, which looks through the chain of live test hooks before the real timer.
 */
#include "common/ProgressoAdiado.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <utility>

namespace {

constexpr qint64 IntervaloMs = 100;  // a window is brought up to date at most ten times a second

ProgressoEmTeste* GanchoAtual = nullptr;  // the latest test hook alive; each one knows the one before

qint64 RelogioReal()
{
    static const QElapsedTimer inicio = [] {
        QElapsedTimer relogio;
        relogio.start();
        return relogio;
    }();
    return inicio.elapsed();
}

}  // namespace

ProgressoEmTeste::ProgressoEmTeste(Opcoes opcoes) : opcoes_(std::move(opcoes)), anterior_(GanchoAtual)
{
    GanchoAtual = this;
}

// Hooks must end in the reverse order of their creation, as nested scopes do, for the chain to
// stay valid.
ProgressoEmTeste::~ProgressoEmTeste()
{
    GanchoAtual = anterior_;
}

void ProgressoEmTeste::Soltar()
{
    opcoes_.segurar = false;
}

qint64 ProgressoAdiado::Agora()
{
    // A hook without a clock leaves the choice to the older ones.
    for (const ProgressoEmTeste* gancho = GanchoAtual; gancho; gancho = gancho->anterior_)
        if (gancho->opcoes_.agora)
            return gancho->opcoes_.agora();
    return RelogioReal();
}

bool ProgressoAdiado::Segurando()
{
    for (const ProgressoEmTeste* gancho = GanchoAtual; gancho; gancho = gancho->anterior_)
        if (gancho->opcoes_.segurar)
            return true;
    return false;
}

// inicio_ calls relogio_, so relogio_ must stay declared before it in the class.
ProgressoAdiado::ProgressoAdiado(int esperaMs, Relogio relogio)
    : relogio_(relogio ? std::move(relogio) : Relogio(&ProgressoAdiado::Agora)),
      esperaMs_(esperaMs),
      inicio_(relogio_())
{
}

ProgressoAdiado::ProgressoAdiado(Janela janela, int esperaMs) : ProgressoAdiado(esperaMs)
{
    modelo_ = std::move(janela);
}

// Defined here, where QProgressDialog is a complete type, as unique_ptr needs to delete it.
ProgressoAdiado::~ProgressoAdiado() = default;

void ProgressoAdiado::Recomecar()
{
    // Dropping the dialog also forgets a cancel, which is kept only there.
    janela_.reset();
    inicio_ = relogio_();
    ultimaVez_.reset();
}

bool ProgressoAdiado::Devido()
{
    // With a wait of 1000, calls at 990, 1000, 1050 and 1100 ms answer false, true, false, true.
    const qint64 agora = relogio_();
    if (agora - inicio_ < esperaMs_ || (ultimaVez_ && agora - *ultimaVez_ < IntervaloMs))
        return false;
    ultimaVez_ = agora;
    return true;
}

bool ProgressoAdiado::Avancar(qint64 feitos, qint64 total)
{
    Q_ASSERT(modelo_);  // a progress of the caller's window asks Devido() only
    if (Cancelado())
        return false;
    if (!Devido())
        return true;
    if (!janela_)
        Mostrar(total);
    janela_->setLabelText(modelo_->texto(feitos, total));
    if (total > 0)
        janela_->setValue(int(feitos));
    QCoreApplication::processEvents();
    return !Cancelado();
}

bool ProgressoAdiado::Cancelado() const
{
    return janela_ && janela_->wasCanceled();
}

void ProgressoAdiado::Mostrar(qint64 total)
{
    // A total of 0 gives the range 0 to 0, which Qt draws as a busy bar. The range stays as set by
    // this first step.
    janela_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancelar"), 0, int(total), modelo_->dono);
    janela_->setObjectName(modelo_->nome);
    janela_->setWindowTitle(modelo_->titulo);
    janela_->setWindowModality(Qt::WindowModal);
    janela_->setMinimumDuration(0);
    // Otherwise reaching the total would reset and hide the dialog while the work may still go on.
    janela_->setAutoReset(false);
    janela_->setAutoClose(false);
    janela_->show();
}
