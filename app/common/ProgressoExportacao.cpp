/*
 * Shows a cancellable progress window once a walk over records has lasted esperaMs_. Avancar
 * returns early between updates and takes its time from RelogioExportacao, whose current instance,
 * when there is one, replaces the walk's own timer.
 */
#include "common/ProgressoExportacao.h"

#include "sys/Formats.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr qint64 IntervaloMs = 100;  // the window is brought up to date at most ten times a second

RelogioExportacao* RelogioAtual = nullptr;

} // namespace

RelogioExportacao::RelogioExportacao(std::function<qint64()> agora) : agora_(std::move(agora)), anterior_(RelogioAtual)
{
    // Clocks nest: each destructor puts back the one before it, so they must end in reverse order.
    RelogioAtual = this;
}

RelogioExportacao::~RelogioExportacao() { RelogioAtual = anterior_; }

qint64 RelogioExportacao::Agora(const QElapsedTimer& duracao)
{
    return RelogioAtual ? RelogioAtual->agora_() : duracao.elapsed();
}

TProgressoExportacao::TProgressoExportacao(QWidget* dono, const QString& titulo, int esperaMs)
    : dono_(dono), titulo_(titulo), esperaMs_(esperaMs)
{
    duracao_.start();
}

TProgressoExportacao::~TProgressoExportacao() = default;

bool TProgressoExportacao::Avancar(int feitos, int total)
{
    if (janela_ && janela_->wasCanceled())
        return false;
    const qint64 agora = RelogioExportacao::Agora(duracao_);
    // With a wait of 1000, a call at 1000 ms opens the window, one at 1050 is skipped and one at
    // 1100 updates it.
    if (agora < esperaMs_ || agora - ultimoAviso_ < IntervaloMs)
        return true;
    ultimoAviso_ = agora;
    if (!janela_) {
        janela_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancelar"), 0, total, dono_);
        janela_->setObjectName(QStringLiteral("ProgressoExportacao"));
        janela_->setWindowTitle(titulo_);
        janela_->setWindowModality(Qt::WindowModal);
        janela_->setMinimumDuration(0);
        janela_->setAutoReset(false);
        janela_->setAutoClose(false);
        janela_->show();
    }
    const QLocale& local = sys::formats().locale();
    janela_->setLabelText(QStringLiteral("Registros: %1 de %2").arg(local.toString(feitos), local.toString(total)));
    janela_->setValue(feitos);
    // Lets a click on Cancel arrive before it is read below.
    QCoreApplication::processEvents();
    return !janela_->wasCanceled();
}
