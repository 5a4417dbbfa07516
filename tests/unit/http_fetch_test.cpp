/*
 * Runs HttpFetch against ScriptedServer, a loopback HTTP or TLS server that answers every request
 * with one fixed response and records each request head. The tests check the request as it goes
 * out, connection reuse and resending, body decoding, redirects, framing errors, proxy variables
 * and certificate checks. Fetch starts a request, polls the PendingWork it gets back until that
 * reports done, and base64-decodes the payload handed to the callback. Each fetch's trace text is
 * captured through Traced.
 */
#include "bridge/http_fetch.h"
#include "platform/spare_buffer.h"
#include "traced.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// An HTTP server on the loopback that gives every request the same response
// and keeps what it was asked. It ends each connection after answering when
// `dropsConnections`, without saying so in the response.
class ScriptedServer
{
public:
    // Speaks TLS with `tls` when given; listens on `address`.
    ScriptedServer(QByteArray response, bool dropsConnections, const QSslConfiguration* tls = nullptr,
                   const QHostAddress& address = QHostAddress(QHostAddress::LocalHost))
        : m_server(tls ? new QSslServer : new QTcpServer)
        , m_response(std::move(response))
        , m_dropsConnections(dropsConnections)
    {
        // The TLS configuration is set before listening, so every accepted connection is
        // encrypted.
        if (tls)
            static_cast<QSslServer&>(*m_server).setSslConfiguration(*tls);
        m_server->listen(address);
        // An IPv6 address is put in brackets so Url yields an authority such as "[::1]:port".
        m_host = address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + address.toString().toStdString() + "]"
                                                                      : address.toString().toStdString();
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                ++connections;
                // One connection can carry several requests, so each socket keeps its own buffer
                // of bytes not yet parsed.
                auto pending = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                    *pending += socket->readAll();
                    // Each blank line ends one head. The head is recorded without its terminator,
                    // its bytes are removed, and the fixed response is written. If several heads
                    // arrive in one read, each gets its own answer. Request bodies are never
                    // looked for.
                    for (qsizetype end; (end = pending->indexOf("\r\n\r\n")) >= 0;) {
                        heads.push_back(pending->left(end));
                        pending->remove(0, end + 4);
                        socket->write(m_response);
                        if (!leftover.isEmpty()) {
                            // Written after the response on the same connection, the leftover
                            // reaches the client as bytes no request asked for.
                            QTimer::singleShot(5, socket, [this, socket] {
                                socket->write(leftover);
                                socket->flush();
                                ++leftoversSent;
                            });
                        }
                        // The drop follows a complete response that does not announce it, so the
                        // client learns of it only from the socket.
                        if (m_dropsConnections)
                            socket->disconnectFromHost();
                    }
                });
                // Each socket is freed once its peer has disconnected.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    std::string Url(const char* pathAndQuery, const char* scheme = "http") const
    {
        // The port is read from the listener at call time, since listen picked any free one.
        return scheme + std::string("://") + m_host + ":" + std::to_string(m_server->serverPort()) + pathAndQuery;
    }

    int connections = 0;
    // Each entry is one request head: the request line and header lines joined by CRLF, without
    // the blank line.
    std::vector<QByteArray> heads;
    // Written on the connection 5 ms after each response, when not empty.
    QByteArray leftover;
    int leftoversSent = 0;

private:
    std::unique_ptr<QTcpServer> m_server;
    std::string m_host;
    QByteArray m_response;
    bool m_dropsConnections;
};

struct Fetched
{
    // Starting as true means a Fetch whose callback never ran still reads as a failure.
    bool transportError = true;
    QByteArray payload;
    std::string body;
    std::string trace;
};

Fetched Fetch(const std::string& url, const std::string& referrer = {}, const std::string& cookie = {},
              ResultEncoder::Text text = ResultEncoder::Text::AsIs)
{
    Fetched fetched;
    bool over = false;
    fetched.trace = Traced([&] {
        // The callback keeps the raw base64 payload for the buffer test and the decoded body for
        // comparisons.
        const auto done = [&](bool transportError, QByteArray payload) {
            fetched.transportError = transportError;
            fetched.body = QByteArray::fromBase64(payload).toStdString();
            fetched.payload = std::move(payload);
            over = true;
        };
        // An empty PendingWork means the callback already ran during HttpFetch, so there is
        // nothing to wait for.
        const PendingWork work = HttpFetch(FetchSettings(), url, referrer, cookie, text, done);
        if (work) {
            // qWaitFor runs the event loop between polls, which the in-process server needs in
            // order to answer. A zero wait keeps each poll from blocking, and 20 s caps the whole
            // wait.
            EXPECT_TRUE(QTest::qWaitFor([&] { return work(std::chrono::milliseconds(0)); }, 20000)) << url;
        }
    });
    EXPECT_TRUE(over) << url;
    return fetched;
}

TEST(HttpFetchTest, AKeptConnectionCarriesTheNextRequests)
{
    ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nkept", false);
    for (int round = 0; round < 3; ++round) {
        const Fetched fetched = Fetch(server.Url("/page"));
        EXPECT_FALSE(fetched.transportError) << round;
        EXPECT_EQ(fetched.body, "kept") << round;
        // Three rounds on one server: each round must get the same body and trace, whether or not
        // a connection is new.
        EXPECT_EQ(fetched.trace, "str   =   body of 4 bytes\n ") << round;
    }
    EXPECT_EQ(server.heads.size(), 3u);
    // One connection for three requests shows the connection outlives each Fetch call.
    EXPECT_EQ(server.connections, 1);
}

TEST(HttpFetchTest, AKeptConnectionTheServerDroppedGetsTheRequestAgainOnANewOne)
{
    // Whether the drop is seen before the next request or only by it, every
    // request gets its answer, each once.
    ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\ndropped", true);
    for (int round = 0; round < 5; ++round) {
        const Fetched fetched = Fetch(server.Url("/page"));
        EXPECT_FALSE(fetched.transportError) << round;
        EXPECT_EQ(fetched.body, "dropped") << round;
    }
    EXPECT_EQ(server.heads.size(), 5u);
}

TEST(HttpFetchTest, TheRequestGoesOutAsWrittenWithOnlyItsOwnHeaderLines)
{
    ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false);
    // "%41" stays escaped, the bare "%" in "100%" is kept, the space becomes "%20", and the
    // fragment never reaches the wire.
    Fetch(server.Url("/p/%41b?pct=100%&enc=%41%2F&sp=a b#frag"), "http://shop.example/list", "v1");
    ASSERT_EQ(server.heads.size(), 1u);
    const QList<QByteArray> lines = server.heads[0].split('\n');
    EXPECT_EQ(lines[0], "GET /p/%41b?pct=100%&enc=%41%2F&sp=a%20b HTTP/1.1\r");
    QList<QByteArray> names;
    for (qsizetype i = 1; i < lines.size(); ++i)
        names.push_back(lines[i].left(lines[i].indexOf(':')));
    std::sort(names.begin(), names.end());
    // The head holds exactly these five header lines; nothing such as Accept or Accept-Encoding is
    // added.
    EXPECT_EQ(names, (QList<QByteArray>{"Connection", "Cookie", "Host", "Referer", "User-Agent"}));
    EXPECT_TRUE(server.heads[0].contains("\r\nReferer: http://shop.example/list\r\n"));
    // The cookie argument is sent as the value of a cookie named Cookies.
    EXPECT_TRUE(server.heads[0].contains("Cookies=v1"));
}

TEST(HttpFetchTest, GbkCutAnywhereByTheWireArrivesWholeAsUtf8WithoutLineFeeds)
{
    // "已买到的宝贝\n订单 中文\r\n" in GBK, fifty times, in chunks of one to three bytes.
    const QByteArray line = QByteArray::fromHex("d2d1c2f2b5bdb5c4b1a6b1b40ab6a9b5a520d6d0cec40d0a");
    const QByteArray body = line.repeated(50);
    QByteArray response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Chunk sizes cycle 1, 2, 3, 1, ..., so the wire splits multibyte characters at every offset.
    for (qsizetype at = 0, size = 1; at < body.size(); at += size, size = size % 3 + 1) {
        const QByteArray chunk = body.mid(at, size);
        // The chunk size goes out in hexadecimal, as chunked framing requires.
        response += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    response += "0\r\n\r\n";
    ScriptedServer server(response, false);
    const Fetched fetched = Fetch(server.Url("/gbk"), {}, {}, ResultEncoder::Text::FromGbk);
    EXPECT_FALSE(fetched.transportError);
    // Line feeds are removed, while the carriage return before each one stays.
    EXPECT_EQ(QString::fromUtf8(fetched.body), QStringLiteral("已买到的宝贝订单 中文\r").repeated(50));
}

// A large payload is built in the memory a read one gave back, and carries
// nothing of what that held.
TEST(HttpFetchTest, ALargePayloadReusesTheSpareBufferWhole)
{
    const auto response = [](qsizetype length, char c) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n"
            + QByteArray(length, c);
    };
    // The first payload, 3 MiB before base64, leaves a buffer large enough for the second one, a
    // little over 1 MiB.
    ScriptedServer first(response(3 << 20, 'x'), false);
    ScriptedServer second(response((1 << 20) + 7, 'y'), false);

    Fetched before = Fetch(first.Url("/page"));
    ASSERT_EQ(before.body, std::string(3 << 20, 'x'));
    const char* const memory = before.payload.constData();
    // Giving the payload back hands its memory to SpareBuffer, where the next large fetch can take
    // it.
    SpareBuffer::Give(std::move(before.payload));

    const Fetched after = Fetch(second.Url("/page"));
    EXPECT_FALSE(after.transportError);
    EXPECT_EQ(after.body, std::string((1 << 20) + 7, 'y'));
    // The same address shows the memory was reused. The body check shows none of the earlier "x"
    // bytes remain.
    EXPECT_EQ(after.payload.constData(), memory);
}

TEST(HttpFetchTest, ABodyWhoseFramingBreaksIsATransportError)
{
    // The cases are a chunk size "zz" that is not a number, a negative chunk size, and a body
    // shorter than its Content-Length.
    for (const char* response :
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\nzz\r\n0\r\n\r\n",
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nhello\r\n0\r\n\r\n",
          "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"}) {
        // Dropping the connection ends the short body at once instead of leaving the fetch waiting
        // for more.
        ScriptedServer server(response, true);
        const Fetched fetched = Fetch(server.Url("/"));
        EXPECT_TRUE(fetched.transportError) << response;
        EXPECT_EQ(fetched.body, "") << response;
        // Each case reports the same trace line, so a framing break is told apart from other
        // failures.
        EXPECT_EQ(fetched.trace, "str   =   fetch failed: broken framing\n ") << response;
    }
}

// Framing the client before libcurl took leniently: each is a transport error.
TEST(HttpFetchTest, FramingThatLibcurlRefusesIsATransportError)
{
    using namespace std::string_literals;
    // The cases are a header folded onto a second line, an empty Content-Length, a NUL in the
    // status line or a header, a status code below 100 before a real response, and HTTP minor
    // versions other than 1.1.
    for (const std::string& response : {
             "HTTP/1.1 200 OK\r\nContent-Length:\r\n 5\r\n\r\nhello"s,
             "HTTP/1.1 200 OK\r\nContent-Length: \r\n\r\nhello"s,
             "HTTP/1.1 200 O\0K\r\nContent-Length: 5\r\n\r\nhello"s,
             "HTTP/1.1 200 OK\r\nX-Note: a\0b\r\nContent-Length: 5\r\n\r\nhello"s,
             "HTTP/1.1 000 Zero\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"s,
             "HTTP/1.1 099 Early\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"s,
             "HTTP/1.2 200 OK\r\nContent-Length: 5\r\n\r\nhello"s,
             "HTTP/1.9 200 OK\r\nContent-Length: 5\r\n\r\nhello"s,
         }) {
        // fromStdString keeps the embedded NULs, which a C string would cut short.
        ScriptedServer server(QByteArray::fromStdString(response), true);
        const Fetched fetched = Fetch(server.Url("/"));
        // Percent-encoding makes the NULs and CRLFs readable in the failure message.
        EXPECT_TRUE(fetched.transportError) << QByteArray::fromStdString(response).toPercentEncoding().toStdString();
        EXPECT_EQ(fetched.body, "");
    }
}

// A body sent in a transfer coding is taken as it was before the coding, never
// handed to the page still coded.
TEST(HttpFetchTest, ATransferCodingIsUndone)
{
    // "hello", gzip-compressed, in one chunk.
    const QByteArray gzipHello = QByteArray::fromHex("1f8b0800000000000203cb48cdc9c90700" "86a6103605000000");
    // The chunk size 0x19 is 25, the byte length of gzipHello.
    ScriptedServer server("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n19\r\n" + gzipHello
                              + "\r\n0\r\n\r\n",
                          false);
    const Fetched fetched = Fetch(server.Url("/"));
    EXPECT_FALSE(fetched.transportError);
    EXPECT_EQ(fetched.body, "hello");
}

TEST(HttpFetchTest, ARedirectIsFollowedWithoutWaitingForItsBody)
{
    ScriptedServer target("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nhere", false);
    // A body that would take until the idle time-out to end.
    ScriptedServer mover("HTTP/1.1 302 Found\r\nLocation: " + QByteArray::fromStdString(target.Url("/here"))
                             + "\r\nContent-Length: 100000000\r\n\r\nmoved",
                         false);
    const Fetched fetched = Fetch(mover.Url("/"));
    EXPECT_FALSE(fetched.transportError);
    EXPECT_EQ(fetched.body, "here");
    ASSERT_EQ(target.heads.size(), 1u);
    // The Location's path reaches the target exactly as sent.
    EXPECT_TRUE(target.heads[0].startsWith("GET /here HTTP/1.1\r\n"));
}

TEST(HttpFetchTest, ALeftoverOnAKeptConnectionIsNeverTheNextAnswer)
{
    ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nanswer", false);
    // Each answer is followed 5 ms later by a second response that nobody asked for, on the same
    // kept connection.
    server.leftover = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nleftover";
    for (int round = 0; round < 10; ++round) {
        // Every round must read "answer", so the stray "leftover" response is never taken as the
        // reply to the next request.
        EXPECT_EQ(Fetch(server.Url("/")).body, "answer") << round;
        // The leftover is there before the next request would go out.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.leftoversSent == round + 1; }, 5000));
    }
}

// The environment's proxy variables as curl reads them, whatever the desktop's
// proxy lookup would make of them.
TEST(HttpFetchTest, ProxyVariablesAreReadAsCurlReadsThem)
{
    ScriptedServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied", false);
    ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ndirect", false);
    ScriptedServer server6("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\ndirect", false, nullptr,
                           QHostAddress(QHostAddress::LocalHostIPv6));
    const QByteArray proxyUrl = QByteArray::fromStdString(proxy.Url(""));
    // An https address nothing answers at: refused at once when it goes straight there.
    QTcpServer closed;
    // Listening and then closing yields a port that was just free, so a direct connection to it is
    // refused at once.
    closed.listen(QHostAddress::LocalHost);
    const std::string nowhere = "https://127.0.0.1:" + std::to_string(closed.serverPort()) + "/tls";
    closed.close();
    struct Row
    {
        std::vector<std::pair<const char*, QByteArray>> variables;
        std::string url;
        bool proxied;
    };
    // The rows show that ALL_PROXY applies in either case, HTTP_PROXY in capitals is ignored, and
    // a no_proxy of "*" or "::1" goes direct. http_proxy is not used for an https address.
    const Row rows[] = {
        {{{"ALL_PROXY", proxyUrl}}, server.Url("/all"), true},
        {{{"all_proxy", proxyUrl}}, server.Url("/all"), true},
        // A CGI program's request header, not a setting: curl passes it by.
        {{{"HTTP_PROXY", proxyUrl}}, server.Url("/upper"), false},
        {{{"http_proxy", proxyUrl}, {"no_proxy", "*"}}, server.Url("/star"), false},
        {{{"http_proxy", proxyUrl}, {"no_proxy", "::1"}}, server6.Url("/ipv6"), false},
        // http_proxy is for http only.
        {{{"http_proxy", proxyUrl}}, nowhere, false},
    };
    const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                           "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
    for (const Row& row : rows) {
        for (const auto& [name, value] : row.variables)
            qputenv(name, value);
        const std::size_t before = proxy.heads.size();
        const Fetched fetched = Fetch(row.url);
        for (const char* name : names)
            qunsetenv(name);
        // The proxy's head count rises by exactly one when the row expects the proxy to be used,
        // and stays the same otherwise.
        EXPECT_EQ(proxy.heads.size(), before + (row.proxied ? 1 : 0)) << row.url;
        // Nothing answers the https row, so only the proxy count is checked there.
        if (row.url.rfind("https", 0) != 0) {
            EXPECT_EQ(fetched.body, row.proxied ? "proxied" : "direct") << row.url;
        }
    }
}

TEST(HttpFetchTest, ThroughTheSystemsHttpProxyAPlainRequestNamesTheWholeAddress)
{
    ScriptedServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied", false);
    const QByteArray proxyUrl = QByteArray::fromStdString(proxy.Url(""));
    qputenv("http_proxy", proxyUrl);
    // The invalid escape "%2" lets the test show that the address reaches the proxy exactly as
    // written.
    const Fetched fetched = Fetch("http://shop.example:8080/item?id=1%2");
    qunsetenv("http_proxy");
    EXPECT_EQ(fetched.body, "proxied");
    ASSERT_EQ(proxy.heads.size(), 1u);
    EXPECT_TRUE(proxy.heads[0].startsWith("GET http://shop.example:8080/item?id=1%2 HTTP/1.1\r\n"));
    // Even through the proxy, the Host header names the origin and its port.
    EXPECT_TRUE(proxy.heads[0].contains("\r\nHost: shop.example:8080\r\n"));
}

// A certificate for 127.0.0.1 that nobody vouches for, made for the test.
QSslConfiguration SelfSignedServer(const QTemporaryDir& folder)
{
    // The key and certificate files go in the test's temporary folder and disappear with it.
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = folder.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out",
                   certificate});
    EXPECT_TRUE(openssl.waitForFinished(60000));
    EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QFile keyFile(key);
    QFile certificateFile(certificate);
    EXPECT_TRUE(keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly));
    // Starting from the default configuration keeps its other settings; only the key and
    // certificate are replaced.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
    configuration.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
    return configuration;
}

TEST(HttpFetchTest, HttpsTakesOnlyACertificateTheSystemTrusts)
{
    const QTemporaryDir folder;
    const QSslConfiguration tls = SelfSignedServer(folder);
    ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret", false, &tls);
    // With the certificate not trusted, the handshake fails before any request head reaches the
    // server.
    EXPECT_TRUE(Fetch(server.Url("/", "https")).transportError);
    EXPECT_TRUE(server.heads.empty());

    const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = system;
    trusting.addCaCertificate(tls.localCertificate());
    // The second fetch succeeds only because this CA was added to Qt's default configuration, so
    // HttpFetch takes its trusted authorities from there. The original default is restored right
    // after.
    QSslConfiguration::setDefaultConfiguration(trusting);
    const Fetched fetched = Fetch(server.Url("/", "https"));
    QSslConfiguration::setDefaultConfiguration(system);
    EXPECT_FALSE(fetched.transportError);
    EXPECT_EQ(fetched.body, "secret");
    ASSERT_EQ(server.heads.size(), 1u);
    // The Host header carries the IP address followed by the port.
    EXPECT_TRUE(server.heads[0].contains("\r\nHost: 127.0.0.1:"));
}

}  // namespace
}  // namespace quillon
