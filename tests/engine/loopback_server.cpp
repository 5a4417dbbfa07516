/*
 * Serves HTTP on a loopback port. Each connection's bytes are buffered until a full head and its
 * Content-Length body have arrived; they are then parsed into a Request, logged, and answered from
 * held paths first, then served paths, then a 404. Held requests keep their sockets until Release
 * answers them, and every answer closes its connection.
 */
#include "loopback_server.h"


namespace quillon {

LoopbackServer::LoopbackServer()
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // A buffer for each connection, captured by the lambda, so a request that comes in
            // over several readyRead signals is joined up.
            auto pending = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] {
                *pending += socket->readAll();
                const qsizetype end = pending->indexOf("\r\n\r\n");
                // No blank line yet means the head is incomplete, so wait for more bytes.
                if (end < 0)
                    return;
                Request request;
                // The head is split on \n alone; trimmed() removes each line's trailing \r.
                const QList<QByteArray> lines = pending->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.path = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    // colon > 0 skips lines without a name; names are lower-cased so lookups
                    // ignore case.
                    if (colon > 0)
                        request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
                }
                // A missing or non-numeric Content-Length reads as 0.
                const qsizetype length = request.headers.value("content-length").toLongLong();
                // For example, a head ending at 100 with length 3 puts the body at bytes 104 to
                // 106, so 107 bytes are needed.
                if (pending->size() < end + 4 + length)
                    return;
                request.body = pending->mid(end + 4, length);
                // The buffer starts empty again for any later request on this socket.
                pending->clear();
                OnRequest(socket, request);
            });
            // Each socket deletes itself once the peer, or Answer, closes it.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LoopbackServer::OnRequest(QTcpSocket* socket, const Request& request)
{
    // Requests are logged before any answer, held ones included, so Requests can see a request
    // that is still waiting.
    m_log.push_back(request);
    const qsizetype query = request.path.indexOf('?');
    const QByteArray path = query < 0 ? request.path : request.path.left(query);
    // Held paths come before served ones. Sockets are kept as QPointer so that Release skips any
    // that have already closed.
    if (auto held = m_held.find(path); held != m_held.end()) {
        held->second.second.emplace_back(socket);
        return;
    }
    const auto found = m_responses.find(path);
    if (found != m_responses.end()) {
        Answer(socket, found->second);
        return;
    }
    Response none;
    none.status = 404;
    none.body = "<html><body>none</body></html>";
    Answer(socket, none);
}

QString LoopbackServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

QString LoopbackServer::OtherOriginUrl(const QString& path) const
{
    return QStringLiteral("http://localhost:%1%2").arg(m_server.serverPort()).arg(path);
}

void LoopbackServer::Serve(const QString& path, Response response)
{
    // Keys are UTF-8 paths without a query, matching the lookup in OnRequest; serving a path again
    // replaces its earlier answer.
    m_responses[path.toUtf8()] = std::move(response);
}

void LoopbackServer::ServeHtml(const QString& path, const QString& html)
{
    Response page;
    page.body = html.toUtf8();
    Serve(path, page);
}

void LoopbackServer::Redirect(const QString& path, const QString& to)
{
    Serve(path, Response{302, "moved", "text/plain", {{"Location", to.toUtf8()}}});
}

void LoopbackServer::Hold(const QString& path, Response response)
{
    m_held[path.toUtf8()] = {std::move(response), {}};
}

void LoopbackServer::Release(const QString& path)
{
    const auto held = m_held.find(path.toUtf8());
    if (held == m_held.end())
        return;
    // Copied out before the entry is erased, so the response and sockets stay valid while they are
    // answered.
    const auto [response, sockets] = held->second;
    m_held.erase(held);
    for (const QPointer<QTcpSocket>& socket : sockets) {
        if (socket)
            Answer(socket, response);
    }
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests(const QString& path) const
{
    std::vector<Request> found;
    for (const Request& request : m_log) {
        // Matches the bare path or the path with any query, but not a longer path that shares its
        // prefix.
        if (request.path == path.toUtf8() || request.path.startsWith(path.toUtf8() + '?'))
            found.push_back(request);
    }
    return found;
}

void LoopbackServer::Answer(QTcpSocket* socket, const Response& response)
{
    // Connection: close together with disconnectFromHost ends every connection after one answer;
    // no-store keeps the engine from reusing an earlier answer.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\nContent-Type: " + response.contentType
        + "\r\nContent-Length: " + QByteArray::number(response.body.size())
        + "\r\nCache-Control: no-store\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    socket->write(head + "\r\n" + response.body);
    socket->disconnectFromHost();
}

}  // namespace quillon
