/*
 * Passes bytes both ways between local clients and the server, and breaks those links on request.
 * LinkRelay lives in the test's thread and LinkRelayWorker in thread_; each command is a blocking
 * queued call, so its effect is complete when the method returns. The worker pairs each accepted
 * client with an upstream socket, and a disconnect on one side closes the other.
 */
#include "testsupport/LinkRelay.h"

#include <QTcpServer>
#include <QTcpSocket>

class LinkRelayWorker : public QObject {
    Q_OBJECT

public:
    LinkRelayWorker(QString host, quint16 port) : server_(new QTcpServer(this)), host_(std::move(host)), port_(port) {}

    quint16 listen()
    {
        connect(server_, &QTcpServer::newConnection, this, &LinkRelayWorker::accept);
        // Port 0 lets the system choose a free port; it is kept in listening_ so that up() can
        // reopen the same one.
        server_->listen(QHostAddress::LocalHost, 0);
        listening_ = server_->serverPort();
        return listening_;
    }

    void cut()
    {
        // Finds both ends of each link, because accept() makes the sockets children of the worker.
        for (QTcpSocket* socket : findChildren<QTcpSocket*>())
            socket->abort();
    }

    void down()
    {
        // Listening stops first, so a client that reconnects as soon as it is cut off is refused.
        server_->close();
        cut();
    }

    void up()
    {
        if (!server_->isListening())
            server_->listen(QHostAddress::LocalHost, listening_);
    }

private:
    void accept()
    {
        while (QTcpSocket* client = server_->nextPendingConnection()) {
            client->setParent(this);
            auto* upstream = new QTcpSocket(this);
            upstream->connectToHost(host_, port_);
            upstream->waitForConnected();
            relay(client, upstream);
            relay(upstream, client);
        }
    }

    void relay(QTcpSocket* from, QTcpSocket* to)
    {
        connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
        connect(from, &QTcpSocket::disconnected, to, &QTcpSocket::disconnectFromHost);
    }

    QTcpServer* server_;
    QString host_;
    quint16 port_;
    quint16 listening_ = 0;
};

namespace testsupport {

LinkRelay::LinkRelay(const QString& host, quint16 port) : worker_(new LinkRelayWorker(host, port))
{
    // The server moves along as the worker's child; the worker itself has no parent, which
    // moveToThread requires.
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
    QMetaObject::invokeMethod(worker_, &LinkRelayWorker::listen, Qt::BlockingQueuedConnection, &port_);
}

LinkRelay::~LinkRelay()
{
    // The thread must have ended before thread_ is destroyed; its finished signal also has the
    // worker deleted.
    thread_.quit();
    thread_.wait();
}

void LinkRelay::cut()
{
    QMetaObject::invokeMethod(worker_, &LinkRelayWorker::cut, Qt::BlockingQueuedConnection);
}

void LinkRelay::down()
{
    QMetaObject::invokeMethod(worker_, &LinkRelayWorker::down, Qt::BlockingQueuedConnection);
}

void LinkRelay::up()
{
    QMetaObject::invokeMethod(worker_, &LinkRelayWorker::up, Qt::BlockingQueuedConnection);
}

} // namespace testsupport

#include "LinkRelay.moc"
