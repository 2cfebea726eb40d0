#pragma once

#include "common/ProgressoAdiado.h"

#include <QObject>
#include <QTimer>
#include <cstdint>

class QWidget;

namespace dataset { class ClientDataSet; }

// While a data set reads a large table (open, filter, refresh), shows how many
// records have arrived and lets the user cancel; the data set is then left closed.
// A read that ends quickly shows nothing. Installed for the life of a window.
class TProgressoLeitura : public QObject {
    Q_OBJECT

public:
    // `espera`: how long a read runs before the window appears.
    TProgressoLeitura(dataset::ClientDataSet& dados, QWidget* dono, int esperaMs = 1000);
    ~TProgressoLeitura() override;

private:
    bool Avancar(std::int64_t lidos);
    void VerificarFim();

    dataset::ClientDataSet& dados_;
    ProgressoAdiado progresso_;
    QTimer fim_;
    std::int64_t ultimo_ = 0;
    bool emLeitura_ = false;
    bool lendo_ = false;
};
