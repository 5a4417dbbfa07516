#pragma once

#include "bridge/http_response_parser.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <vector>

class QAbstractSocket;

namespace quillon {

class HttpConnectionPool;

// One GET and its response, in the fetch thread, over a kept connection to
// the server or a new one (through the proxy the system names for it, TLS for
// https). It
// sends exactly the header lines it is given besides "Host" and
// "Connection"; nothing is added behind the caller's back.
class HttpExchange : public QObject
{
    Q_OBJECT

public:
    // Gets the body's bytes as they arrive; false stops the exchange.
    using BodySink = std::function<bool(const HttpResponseParser& response, const char* data, std::size_t size)>;

    // `target` is the request target as it goes on the wire (path and query);
    // `headerLines` the caller's own lines, each ending in CRLF. Starts at once;
    // a connection that goes `idleMs` without transferring anything fails it.
    HttpExchange(const QUrl& url, const QByteArray& target, const QByteArray& headerLines, int idleMs,
                 HttpConnectionPool& pool, BodySink sink, QObject* parent);
    ~HttpExchange() override;

    // Whether the whole response arrived; valid once finished.
    bool Complete() const { return m_response.Done() && !m_stopped; }
    const HttpResponseParser& Response() const { return m_response; }

    // Ends the exchange as failed; `finished` follows (not from inside this call).
    void Abort();

signals:
    void finished();

private:
    void Open(bool allowKept);
    void Send();
    void Read();
    void OnClosed();
    void Finish();

    QUrl m_url;
    QByteArray m_host;
    QByteArray m_target;
    QByteArray m_headerLines;
    QString m_server;
    QNetworkProxy m_proxy;
    HttpConnectionPool& m_pool;
    BodySink m_sink;
    HttpResponseParser m_response;
    QAbstractSocket* m_socket = nullptr;
    bool m_keptConnection = false;
    bool m_received = false;
    bool m_stopped = false;
    bool m_finished = false;
    std::vector<char> m_buffer;
    QTimer m_idle;
};

}  // namespace quillon
