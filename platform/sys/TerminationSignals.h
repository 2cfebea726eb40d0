#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace sys {

// Turns the requests to end the process (SIGTERM, SIGINT, SIGHUP) into a call of
// `onRequest` from the event loop. The signal handler only writes the signal's number
// into a pipe; everything else happens in the loop. Libraries that set handlers of their
// own (the database client does, on its first connection) must have done so already:
// these replace them.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Keeps the end signals waiting until a TerminationSignals exists, so that none
    // reaches another library's handler or the default action meanwhile. Call it first
    // thing in main: threads started later inherit the hold and never take them.
    static void holdBack();

    explicit TerminationSignals(std::function<void()> onRequest, QObject* parent = nullptr);
    ~TerminationSignals() override;  // the default actions come back

    // True once a request arrived while this TerminationSignals lives, also before the
    // event loop has handed it on: work of several steps asks between them
    // and starts no further step.
    static bool requested();

private:
    void received();

    std::function<void()> onRequest_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace sys
