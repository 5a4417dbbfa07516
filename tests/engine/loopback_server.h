#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <vector>

namespace quillon {

// An HTTP/1.1 server on 127.0.0.1 for the engine's tests: answers each path
// with what a test gave for it, holds answers until a test releases them, and
// keeps a log of every request.
class LoopbackServer : public QObject
{
    Q_OBJECT
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        std::vector<std::pair<QByteArray, QByteArray>> headers;
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };

    LoopbackServer();

    // "http://127.0.0.1:<port><path>", and the same server under its other
    // name, localhost, which is another origin.
    QString Url(const QString& path) const;
    QString OtherOriginUrl(const QString& path) const;

    // Paths are matched without their query.
    void Serve(const QString& path, Response response);
    void ServeHtml(const QString& path, const QString& html);
    void Redirect(const QString& path, const QString& to);
    // Answers `path` only once Release(path) is called.
    void Hold(const QString& path, Response response);
    void Release(const QString& path);

    std::vector<Request> Requests(const QString& path) const;

private:
    void OnRequest(QTcpSocket* socket, const Request& request);
    static void Answer(QTcpSocket* socket, const Response& response);

    QTcpServer m_server;
    std::map<QByteArray, Response> m_responses;
    std::map<QByteArray, std::pair<Response, std::vector<QPointer<QTcpSocket>>>> m_held;
    std::vector<Request> m_log;
};

}  // namespace quillon
