#include "common/ProgressoLeitura.h"

#include "dataset/ClientDataSet.h"
#include "sys/Formats.h"

#include <QCoreApplication>
#include <QProgressDialog>

TProgressoLeitura::TProgressoLeitura(dataset::ClientDataSet& dados, QWidget* dono, int esperaMs)
    : QObject(dono), dados_(dados), dono_(dono), esperaMs_(esperaMs)
{
    // The data set reports nothing when a read ends: the window goes once the
    // program is back in its own loop, out of the read.
    fim_.setSingleShot(true);
    fim_.setInterval(150);
    connect(&fim_, &QTimer::timeout, this, &TProgressoLeitura::VerificarFim);
    dados_.SetOnFetchProgress([this](std::int64_t lidos) { return Avancar(lidos); });
}

TProgressoLeitura::~TProgressoLeitura()
{
    dados_.SetOnFetchProgress({});
}

bool TProgressoLeitura::Avancar(std::int64_t lidos)
{
    // Counts only grow within a read: a count that does not is a new read, which
    // starts afresh even before the program got back to its loop.
    if (lidos <= ultimo_ || !duracao_.isValid()) {
        janela_.reset();
        duracao_.start();
    }
    ultimo_ = lidos;
    if (!janela_ && duracao_.elapsed() >= esperaMs_) {
        janela_ = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancelar"), 0, 0, dono_);
        janela_->setObjectName(QStringLiteral("ProgressoLeitura"));
        janela_->setWindowTitle(QStringLiteral("Abrindo a Tabela"));
        janela_->setWindowModality(Qt::WindowModal);
        janela_->setMinimumDuration(0);
        janela_->show();
    }
    if (!janela_)
        return true;
    janela_->setLabelText(
        QStringLiteral("Lendo os registros: %1").arg(sys::formats().locale().toString(qlonglong(lidos))));
    lendo_ = true;
    QCoreApplication::processEvents();
    lendo_ = false;
    fim_.start();
    return !janela_->wasCanceled();
}

void TProgressoLeitura::VerificarFim()
{
    if (lendo_) {
        fim_.start();
        return;
    }
    janela_.reset();
    duracao_.invalidate();
    ultimo_ = 0;
}
