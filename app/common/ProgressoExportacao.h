#pragma once

#include "common/ProgressoAdiado.h"

#include <QString>

class QWidget;

// While a report or a copy walks many records, shows how many are done and lets the
// user cancel; a walk that ends within `esperaMs` shows nothing. One per walk.
class TProgressoExportacao {
public:
    TProgressoExportacao(QWidget* dono, const QString& titulo, int esperaMs = 1000);

    // `feitos` of `total` records are done; false once the user cancelled.
    bool Avancar(int feitos, int total) { return progresso_.Avancar(feitos, total); }

private:
    ProgressoAdiado progresso_;
};
