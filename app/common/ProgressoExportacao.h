#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// While a report or a copy walks many records, shows how many are done and lets the
// user cancel; a walk that ends within `esperaMs` shows nothing. One per walk.
class TProgressoExportacao {
public:
    TProgressoExportacao(QWidget* dono, const QString& titulo, int esperaMs = 1000);
    ~TProgressoExportacao();
    TProgressoExportacao(const TProgressoExportacao&) = delete;
    TProgressoExportacao& operator=(const TProgressoExportacao&) = delete;

    // `feitos` of `total` records are done; false once the user cancelled.
    bool Avancar(int feitos, int total);

private:
    QWidget* dono_;
    QString titulo_;
    int esperaMs_;
    QElapsedTimer duracao_;
    qint64 ultimoAviso_ = -1000;
    std::unique_ptr<QProgressDialog> janela_;
};

// While one exists, every walk's time (milliseconds since it began) is what `agora`
// tells, so a test brings the window up without waiting a second.
class RelogioExportacao {
public:
    explicit RelogioExportacao(std::function<qint64()> agora);
    ~RelogioExportacao();
    RelogioExportacao(const RelogioExportacao&) = delete;
    RelogioExportacao& operator=(const RelogioExportacao&) = delete;

    // The walk's time: the clock that exists, else what `duracao` measured.
    static qint64 Agora(const QElapsedTimer& duracao);

private:
    std::function<qint64()> agora_;
    RelogioExportacao* anterior_;
};
