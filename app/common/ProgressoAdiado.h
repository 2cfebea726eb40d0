#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class QProgressDialog;
class QWidget;

// A long work's progress as the user sees it: nothing while the work is shorter than
// its wait, then a window brought up to date at most ten times a second. The window is
// the kit's own (the text, a bar and "Cancelar", modal over its owner's window), or, for
// a work that cannot stop, the caller's, which asks Devido() when to bring it up to date.
class ProgressoAdiado {
public:
    // Milliseconds from any origin.
    using Relogio = std::function<qint64()>;

    // The kit's own window: its owner, object name, title, and its text for `feitos`
    // of `total` (0: a total not known, the bar then shows only that work goes on).
    struct Janela {
        QWidget* dono;
        QString nome;
        QString titulo;
        std::function<QString(qint64 feitos, qint64 total)> texto;
    };

    // `esperaMs`: how long a work runs before its window is due. `relogio`: the time it
    // counts in; without one, the test hook's clock while a hook gives one, else the real time.
    explicit ProgressoAdiado(int esperaMs, Relogio relogio = {});
    explicit ProgressoAdiado(Janela janela, int esperaMs = 1000);
    ~ProgressoAdiado();
    ProgressoAdiado(const ProgressoAdiado&) = delete;
    ProgressoAdiado& operator=(const ProgressoAdiado&) = delete;

    // A new work begins: the window goes and the wait counts from now.
    void Recomecar();
    // Whether the window is to be brought up to date now: the wait is over and the last
    // time was 100 ms ago or more. A true answer counts as that time.
    bool Devido();
    // A step of the work, for the kit's own window: when due, shows the window (the first
    // time) with `feitos` of `total` and lets the program answer the user. False once the
    // user has cancelled.
    bool Avancar(qint64 feitos, qint64 total = 0);

    // The time of the progresses without a clock of their own.
    static qint64 Agora();
    // A test hook asks that a window which goes by itself at its work's end stay up.
    static bool Segurando();

private:
    bool Cancelado() const;
    void Mostrar(qint64 total);

    Relogio relogio_;
    int esperaMs_;
    qint64 inicio_ = 0;
    std::optional<qint64> ultimaVez_;  // none: not yet due in this work
    std::optional<Janela> modelo_;
    std::unique_ptr<QProgressDialog> janela_;
};

// For tests, the one hook of every delayed progress. While one lives, each progress
// without a clock of its own counts in `agora` (when given), and with `segurar` a
// window that goes by itself at its work's end (a server job's) stays up until
// Soltar(): a test brings a window up without waiting out its delay, and drives it
// without racing a quick work.
class ProgressoEmTeste {
public:
    struct Opcoes {
        std::function<qint64()> agora{};
        bool segurar = false;
    };

    explicit ProgressoEmTeste(Opcoes opcoes);
    ~ProgressoEmTeste();
    ProgressoEmTeste(const ProgressoEmTeste&) = delete;
    ProgressoEmTeste& operator=(const ProgressoEmTeste&) = delete;

    void Soltar();

private:
    friend class ProgressoAdiado;

    Opcoes opcoes_;
    ProgressoEmTeste* anterior_;
};
