#pragma once

#include <QString>
#include <QThread>

class LinkRelayWorker;

namespace testsupport {

// A TCP relay to the server on a port of its own: a connection made through it can be
// cut the way a stopped server or a broken network cuts it. It runs in a thread of its
// own, since the client library blocks the test's thread while it waits for an answer.
class LinkRelay {
public:
    LinkRelay(const QString& host, quint16 port);
    ~LinkRelay();
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;

    quint16 port() const { return port_; }
    void cut();   // drops every relayed connection at once (a restarted server)
    void down();  // drops them and refuses new ones (a stopped server)
    void up();    // takes new connections again, on the same port

private:
    QThread thread_;
    LinkRelayWorker* worker_;
    quint16 port_ = 0;
};

} // namespace testsupport
