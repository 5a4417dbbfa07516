#pragma once

#include <QHash>
#include <QNetworkProxy>
#include <QObject>
#include <QString>

class QAbstractSocket;

namespace quillon {

// Connections of the fetch thread that a finished response left open, kept
// for the next request to the same server (as a browser keeps them), so that
// a page asking again and again pays for no new connection or handshake.
class HttpConnectionPool : public QObject
{
public:
    explicit HttpConnectionPool(QObject* parent);

    // A connection and the proxy it goes through.
    struct Connection
    {
        QAbstractSocket* socket = nullptr;
        QNetworkProxy proxy;
    };

    // A kept connection to `server` ("scheme://host[:port]"), now the
    // caller's; one without a socket when there is none. Taking one asks the
    // system for no proxy: the connection keeps the way it was made.
    Connection Take(const QString& server);
    // Keeps `connection` to `server`. A kept connection that the server ends
    // or sends anything on is dropped.
    void Keep(const QString& server, Connection connection);

private:
    void Drop(QAbstractSocket* socket);

    static constexpr int kMaxPerServer = 6;
    QMultiHash<QString, Connection> m_idle;
};

}  // namespace quillon
