/*
 * Carries a signal from its handler to the event loop through a pipe. holdBack() blocks the
 * signals; the constructor opens the pipe, installs onSignal and only then unblocks them. The
 * handler sets a flag, which requested() reads at once, and writes a byte, which wakes the
 * notifier so that received() runs the callback. The pipe outlives the object and serves the next
 * one. Off Unix no request ever arrives.
 */
#include "sys/TerminationSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

namespace sys {

#ifdef Q_OS_UNIX

namespace {

constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};  // one process-wide pipe: a handler can reach nothing else
volatile std::sig_atomic_t requestArrived = 0;

void onSignal(int number)
{
    requestArrived = 1;
    // write() may change errno while the interrupted code is about to read it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

sigset_t endingSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int number : endingSignals)
        sigaddset(&set, number);
    return set;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : endingSignals)
        ::sigaction(number, &action, nullptr);
}

} // namespace

void TerminationSignals::holdBack()
{
    const sigset_t set = endingSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void()> onRequest, QObject* parent)
    : QObject(parent), onRequest_(std::move(onRequest))
{
    // Non-blocking, so that a full pipe cannot hang the handler and the loop in received() ends
    // once the pipe is empty.
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("No pipe for the end signals: %s", strerror(errno));
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::received);
    requestArrived = 0;
    setHandler(onSignal);
    const sigset_t set = endingSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // one held back meanwhile arrives now
}

TerminationSignals::~TerminationSignals()
{
    setHandler(SIG_DFL);
    requestArrived = 0;
}

bool TerminationSignals::requested()
{
    return requestArrived != 0;
}

void TerminationSignals::received()
{
    // Empties the pipe, or the notifier would fire again at once; signals that arrived together
    // thus make one call.
    unsigned char bytes[16];
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    onRequest_();
}

#else

void TerminationSignals::holdBack() {}

TerminationSignals::TerminationSignals(std::function<void()> onRequest, QObject* parent)
    : QObject(parent), onRequest_(std::move(onRequest))
{
}

TerminationSignals::~TerminationSignals() = default;

bool TerminationSignals::requested()
{
    return false;
}

void TerminationSignals::received() {}

#endif

} // namespace sys
