/*
 * Forwards bytes both ways between a local TCP port and a server, so that a test can break a live
 * connection at will. A worker holding the listener and the sockets runs in its own thread.
 * LinkRelay starts it, learns its port and reaches it through blocking queued calls, so the
 * listener is ready when the constructor returns.
 */
#include "LinkRelay.h"

#include <QTcpServer>
#include <QTcpSocket>

class LinkRelayWorker : public QObject {
    Q_OBJECT

public:
    LinkRelayWorker(QString host, quint16 port) : server_(new QTcpServer(this)), host_(std::move(host)), port_(port) {}

    quint16 listen()
    {
        connect(server_, &QTcpServer::newConnection, this, &LinkRelayWorker::accept);
        server_->listen(QHostAddress::LocalHost, 0);
        return server_->serverPort();
    }

    void cut()
    {
        // The listener stays open, so a client can connect again on the same port after the cut.
        for (QTcpSocket* socket : findChildren<QTcpSocket*>())
            socket->abort();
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
};

LinkRelay::LinkRelay(const QString& host, quint16 port) : worker_(new LinkRelayWorker(host, port))
{
    worker_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_.start();
    QMetaObject::invokeMethod(worker_, &LinkRelayWorker::listen, Qt::BlockingQueuedConnection, &port_);
}

LinkRelay::~LinkRelay()
{
    // Ending the event loop leads to finished, which deletes the worker; after wait() the port no
    // longer listens.
    thread_.quit();
    thread_.wait();
}

void LinkRelay::cut()
{
    QMetaObject::invokeMethod(worker_, &LinkRelayWorker::cut, Qt::BlockingQueuedConnection);
}

#include "LinkRelay.moc"
