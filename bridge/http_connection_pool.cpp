/*
 * Keeps idle sockets per server string in a multi-hash, at most six for each server. Keep takes a
 * socket by parenting it to the pool and watching it for any signal. Take hands one back
 * unparented and unwatched, discarding any that closed or has unread bytes. Drop removes a socket
 * that spoke or closed while idle.
 */
#include "bridge/http_connection_pool.h"

#include <QAbstractSocket>

namespace quillon {

HttpConnectionPool::HttpConnectionPool(QObject* parent) : QObject(parent) {}

HttpConnectionPool::Connection HttpConnectionPool::Take(const QString& server)
{
    // Loops because unusable entries are discarded one at a time until a usable one is found or
    // none is left.
    while (m_idle.contains(server)) {
        const Connection kept = m_idle.take(server);
        QAbstractSocket* socket = kept.socket;
        socket->disconnect(this);
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0) {
            socket->setParent(nullptr);
            return kept;
        }
        socket->deleteLater();
    }
    return {};
}

void HttpConnectionPool::Keep(const QString& server, Connection connection)
{
    QAbstractSocket* socket = connection.socket;
    // A seventh connection to the same server is deleted instead of kept.
    if (m_idle.count(server) >= kMaxPerServer) {
        socket->deleteLater();
        return;
    }
    socket->setParent(this);
    m_idle.insert(server, connection);
    // An idle connection has nothing to say: anything it says ends it.
    connect(socket, &QAbstractSocket::readyRead, this, [this, socket] { Drop(socket); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { Drop(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { Drop(socket); });
}

void HttpConnectionPool::Drop(QAbstractSocket* socket)
{
    for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
        if (it.value().socket == socket) {
            m_idle.erase(it);
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
            return;
        }
    }
}

}  // namespace quillon
