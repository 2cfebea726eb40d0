#include "common/ProgressoLeitura.h"

#include "dataset/ClientDataSet.h"
#include "sys/Formats.h"

#include <QWidget>

TProgressoLeitura::TProgressoLeitura(dataset::ClientDataSet& dados, QWidget* dono, int esperaMs)
    : QObject(dono),
      dados_(dados),
      progresso_(
          {dono, QStringLiteral("ProgressoLeitura"), QStringLiteral("Abrindo a Tabela"),
           [](qint64 lidos, qint64) {
               return QStringLiteral("Lendo os registros: %1").arg(sys::formats().locale().toString(qlonglong(lidos)));
           }},
          esperaMs)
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
    if (lidos <= ultimo_ || !emLeitura_) {
        progresso_.Recomecar();
        emLeitura_ = true;
    }
    ultimo_ = lidos;
    lendo_ = true;
    const bool seguir = progresso_.Avancar(lidos);
    lendo_ = false;
    fim_.start();
    return seguir;
}

void TProgressoLeitura::VerificarFim()
{
    if (lendo_) {
        fim_.start();
        return;
    }
    progresso_.Recomecar();
    emLeitura_ = false;
    ultimo_ = 0;
}
