#pragma once

#include <QHash>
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

    // A kept connection to `server`, now the caller's, or null.
    QAbstractSocket* Take(const QString& server);
    // Keeps `socket` for `server`. A kept connection that the server ends or
    // sends anything on is dropped.
    void Keep(const QString& server, QAbstractSocket* socket);

private:
    void Drop(QAbstractSocket* socket);

    static constexpr int kMaxPerServer = 6;
    QMultiHash<QString, QAbstractSocket*> m_idle;
};

}  // namespace quillon
