/*
 * Performs one HTTP/1.1 GET over a Qt socket. The constructor arms the idle timer and calls Open.
 * Open either reuses a pooled connection and sends at once, or opens a new one and sends when it
 * connects or finishes TLS. Read feeds the incoming bytes to HttpResponseParser, whose body
 * callback passes them to the sink. Finish runs at most once, reached through completion, close or
 * a queued Abort. It returns a reusable socket to the pool or destroys it, then emits finished.
 */
#include "bridge/http_exchange.h"

#include "bridge/http_connection_pool.h"

#include <QNetworkProxyFactory>
#include <QSslSocket>
#include <QTcpSocket>

namespace quillon {

namespace {

constexpr std::size_t kReadSize = 256 * 1024;

bool IsHttps(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The first proxy the system lists for the URL, or a direct connection when it lists none.
QNetworkProxy SystemProxyFor(const QUrl& url)
{
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    return proxies.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : proxies.first();
}

// A plain-http request to an HTTP proxy names the whole address; anything else
// is tunnelled, or goes straight to the server.
bool AsksProxy(const QNetworkProxy& proxy, const QUrl& url)
{
    // For example, https through an HTTP proxy is tunnelled by the socket itself, so only plain
    // http gets the absolute-form target.
    return proxy.type() == QNetworkProxy::HttpProxy && !IsHttps(url);
}

QByteArray HostLine(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = url.port();
    if (port != -1 && port != (IsHttps(url) ? 443 : 80))
        host += ':' + QByteArray::number(port);
    return host;
}

}  // namespace

HttpExchange::HttpExchange(const QUrl& url, const QByteArray& target, const QByteArray& headerLines, int idleMs,
                           HttpConnectionPool& pool, BodySink sink, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_host(HostLine(url))
    , m_target(target)
    , m_headerLines(headerLines)
    , m_server(url.scheme().toLower() + QLatin1String("://") + QString::fromLatin1(m_host))
    , m_pool(pool)
    , m_sink(std::move(sink))
    , m_response([this](const char* data, std::size_t size) {
        // After the sink returns false, no more body bytes reach it, and Read finishes the
        // exchange when it sees m_stopped.
        if (!m_stopped && !m_sink(m_response, data, size))
            m_stopped = true;
    })
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(idleMs);
    connect(&m_idle, &QTimer::timeout, this, &HttpExchange::Abort);
    Open(true);
}

HttpExchange::~HttpExchange()
{
    // Finish nulls m_socket, so this deletes a socket only for an exchange destroyed before it
    // finished.
    delete m_socket;
}

void HttpExchange::Open(bool allowKept)
{
    // allowKept is false only on OnClosed's retry, which forces a new connection.
    const HttpConnectionPool::Connection kept = allowKept ? m_pool.Take(m_server) : HttpConnectionPool::Connection();
    m_socket = kept.socket;
    m_keptConnection = m_socket != nullptr;
    m_idle.start();
    if (m_keptConnection) {
        m_proxy = kept.proxy;
        connect(m_socket, &QAbstractSocket::readyRead, this, &HttpExchange::Read);
        connect(m_socket, &QAbstractSocket::bytesWritten, &m_idle, qOverload<>(&QTimer::start));
        connect(m_socket, &QAbstractSocket::disconnected, this, &HttpExchange::OnClosed);
        connect(m_socket, &QAbstractSocket::errorOccurred, this, &HttpExchange::OnClosed);
        // Take returns only a connected socket with nothing unread, so the request is written at
        // once.
        Send();
        return;
    }

    m_proxy = SystemProxyFor(m_url);
    const bool https = IsHttps(m_url);
    QSslSocket* tls = https ? new QSslSocket : nullptr;
    m_socket = tls ? static_cast<QAbstractSocket*>(tls) : new QTcpSocket;
    connect(m_socket, &QAbstractSocket::readyRead, this, &HttpExchange::Read);
    connect(m_socket, &QAbstractSocket::bytesWritten, &m_idle, qOverload<>(&QTimer::start));
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpExchange::OnClosed);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &HttpExchange::OnClosed);

    const QString host = m_url.host(QUrl::FullyEncoded);
    const quint16 port = quint16(m_url.port(https ? 443 : 80));
    if (AsksProxy(m_proxy, m_url)) {
        // The socket connects to the proxy as if it were the server, and Send writes the
        // absolute-form target itself.
        m_socket->setProxy(QNetworkProxy::NoProxy);
        connect(m_socket, &QAbstractSocket::connected, this, &HttpExchange::Send);
        m_socket->connectToHost(m_proxy.hostName(), m_proxy.port());
    } else if (tls) {
        // The socket handles any proxy tunnel itself; the request waits until encryption is up.
        tls->setProxy(m_proxy);
        connect(tls, &QSslSocket::encrypted, this, &HttpExchange::Send);
        tls->connectToHostEncrypted(host, port);
    } else {
        m_socket->setProxy(m_proxy);
        connect(m_socket, &QAbstractSocket::connected, this, &HttpExchange::Send);
        m_socket->connectToHost(host, port);
    }
}

void HttpExchange::Send()
{
    m_idle.start();
    const QByteArray target =
        AsksProxy(m_proxy, m_url) ? m_url.scheme().toLatin1().toLower() + "://" + m_host + m_target : m_target;
    m_socket->write("GET " + target + " HTTP/1.1\r\nHost: " + m_host + "\r\n" + m_headerLines
                    + "Connection: Keep-Alive\r\n\r\n");
}

void HttpExchange::Read()
{
    if (m_finished)
        return;
    m_idle.start();
    m_buffer.resize(kReadSize);
    // Reading stops once the response is done or failed, or the sink refuses more. Bytes left
    // unread then keep the socket out of the pool.
    while (m_socket->bytesAvailable() > 0 && !m_response.Done() && !m_response.Failed() && !m_stopped) {
        const qint64 size = m_socket->read(m_buffer.data(), qint64(m_buffer.size()));
        if (size <= 0)
            break;
        // Tells OnClosed that the server sent something, which rules out a silent retry.
        m_received = true;
        m_response.Feed(m_buffer.data(), std::size_t(size));
    }
    if (m_response.Done() || m_response.Failed() || m_stopped)
        Finish();
}

void HttpExchange::OnClosed()
{
    if (m_finished)
        return;
    // Bytes that arrived before the close are read first; they may complete the response.
    Read();
    if (m_finished)
        return;
    // A kept connection the server closed before answering: the request
    // never reached anyone, so it goes again on a new one.
    if (m_keptConnection && !m_received) {
        m_socket->disconnect(this);
        m_socket->deleteLater();
        m_socket = nullptr;
        Open(false);
        return;
    }
    // The parser is told the stream has ended before the exchange finishes.
    m_response.FeedEnd();
    Finish();
}

void HttpExchange::Abort()
{
    if (m_finished)
        return;
    m_stopped = true;
    // Setting m_stopped first makes Read and the sink ignore anything that arrives before the
    // queued Finish runs, and keeps the socket out of the pool.
    QMetaObject::invokeMethod(this, &HttpExchange::Finish, Qt::QueuedConnection);
}

void HttpExchange::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_idle.stop();
    m_socket->disconnect(this);
    // A socket goes back to the pool, with the proxy it was opened through, only when the exchange
    // was not stopped, the parser says it is reusable, and it is still connected with nothing
    // unread.
    if (!m_stopped && m_response.Reusable() && m_socket->state() == QAbstractSocket::ConnectedState
        && m_socket->bytesAvailable() == 0) {
        m_pool.Keep(m_server, {std::exchange(m_socket, nullptr), m_proxy});
    } else {
        m_socket->abort();
        std::exchange(m_socket, nullptr)->deleteLater();
    }
    emit finished();
}

}  // namespace quillon
