#pragma once

#include "common/ProgressoAdiado.h"
#include "sys/Exception.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <exception>
#include <functional>

class QCloseEvent;
class QLabel;
class QProgressBar;

namespace fb { class Service; }

using AoReceberLinhas = std::function<void(const QStringList& linhas)>;

// Hands on a job's lines at most ten times a second (the pace of every delayed
// progress): each delivery holds every line gathered since the one before.
class LimiteLinhas {
public:
    LimiteLinhas() = default;
    LimiteLinhas(const LimiteLinhas&) = delete;
    LimiteLinhas& operator=(const LimiteLinhas&) = delete;
    // Lines received at `agoraMs`; returns what is due now (empty: nothing yet).
    QStringList Receber(const QStringList& linhas, qint64 agoraMs);
    // At the end of the job: what is still held.
    QStringList Restantes();

private:
    qint64 agoraMs_ = 0;  // the time of the latest lines: the pace's clock
    ProgressoAdiado ritmo_{0, [this] { return agoraMs_; }};
    QStringList guardadas_;
};

// How the window follows a job: `ler` returns the lines since its last call and
// throws when the job failed; `emAndamento` is false once the job has ended.
struct AcompanhamentoTarefa {
    std::function<QStringList()> ler;
    std::function<bool()> emAndamento;
};

// The program was asked to end while a job ran: the job was let end, and nothing that
// was to follow it may start.
class TarefaInterrompida : public sys::Exception {
public:
    TarefaInterrompida();
};

// Between the steps of a work: throws TarefaInterrompida once the program was asked to end.
void SemPedidoDeFim();

// Shown while the server runs a job: what the job does, a busy bar and its latest
// line. It goes when the job ends and cannot be closed before (Esc, the close box).
class TfrmTarefaServidor : public QDialog {
    Q_OBJECT

public:
    TfrmTarefaServidor(QWidget* dono, const QString& titulo, const QString& rotulo,
                       AcompanhamentoTarefa tarefa, AoReceberLinhas aoReceber);

    QLabel* lbRotulo;
    QProgressBar* ProgressBar1;
    QLabel* lbLinha;

    // Modal over the whole program until the job ends; rethrows the job's failure.
    // When the program is asked to end meanwhile, waits for the job's end without the
    // window and throws TarefaInterrompida, whatever the job's end.
    void Acompanhar();

    void reject() override;  // Esc: the job cannot be left

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Passo();
    void Entregar(const QStringList& linhas);
    void EsperarFim();

    AcompanhamentoTarefa tarefa_;
    AoReceberLinhas aoReceber_;
    LimiteLinhas limite_;
    QTimer passos_;
    std::exception_ptr falha_;
    bool terminou_ = false;  // the job's end was seen, not only the loop's
};

// One backup or restore job of the service manager at `servidor`, with the program's
// credentials: `iniciar` starts it, and the call returns when the server has ended
// it, the progress window shown meanwhile. A job that fails, also late, throws
// sys::Exception with the server's text. After a request to end the program none
// starts (TarefaInterrompida).
struct TarefaServidor {
    QString servidor;
    QString titulo;
    QString rotulo;
    std::function<void(fb::Service&)> iniciar;
    AoReceberLinhas aoReceber{};
};

void ExecutarTarefa(QWidget* dono, const TarefaServidor& tarefa);
