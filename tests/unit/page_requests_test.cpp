/*
 * Tests the page's request functions on the fake engine with a trade origin configured. OpenUrl
 * and OpenUrlPost load requests into the login frame. SetUrl fetches an address over the network
 * as pending work, which the test drives to its end; it then runs OnJsResult or OnHtmlError in the
 * main frame. A loopback server serves a fixed body and counts requests, so the tests can check
 * headers, body bytes, charset conversion and the scripts that result.
 */
#include "bridge/encodings.h"
#include "bridge/page_requests.h"
#include "page_functions_test.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace quillon {
namespace {

ScriptValue Str(const QString& text)
{
    return ScriptValue::CreateString(text);
}

// The Accept header OpenUrlPost adds; it is compared exactly.
const QString kJsonAccept = QStringLiteral("application/json, text/javascript, */*; q=0.01");
const QString kTradeOrigin = QStringLiteral("https://trade.example:8443");

// An HTTP server on the loopback that answers every request with one body and
// counts the requests it got.
class BodyServer
{
public:
    explicit BodyServer(QByteArray body) : m_body(std::move(body))
    {
        // With no port given, the system picks a free one, which Url reads back.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces, so bytes gather until the blank line that
                    // ends the headers. Any request body is ignored, and the buffer is shared by
                    // every socket.
                    m_pending += socket->readAll();
                    if (!m_pending.contains("\r\n\r\n"))
                        return;
                    m_pending.clear();
                    ++requests;
                    // Connection: close together with a Content-Length lets the client read the
                    // whole body and then finish.
                    socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                // Each socket deletes itself once it disconnects.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/page").arg(m_server.serverPort()); }

    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_pending;
};

// Execute on the fake engine, with both browsers unless told otherwise.
// The login browser's requests carry an origin that config.ini set.
RequestSettings WithTradeOrigin()
{
    RequestSettings settings;
    settings.buyerTradeOrigin = kTradeOrigin;
    return settings;
}

class PageRequestsTest : public PageFunctionsTest
{
protected:
    PageRequestsTest() : PageFunctionsTest(WithTradeOrigin()) {}

    // Calls a native function and returns its trace; fails the test unless
    // the call was handled without a return value.
    std::string Call(const char* name, const ScriptValueList& arguments)
    {
        const Outcome outcome = PageFunctionsTest::Call(name, arguments);
        EXPECT_TRUE(outcome.handled) << name;
        EXPECT_FALSE(outcome.retval) << name;
        return outcome.trace;
    }

    // SetUrl as the engine runs it: the call, then its work until it is over.
    void SetUrl(const QString& url, const QString& charset)
    {
        Call("SetUrl", {Str(url), Str(QString()), Str(QString()), Str(charset)});
        // Without a main frame there is no work to run. Otherwise the work is polled with a zero
        // time budget until it reports that it is done, and the test fails after 20 seconds.
        if (const auto work = m_handler.TakePendingWork()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return work(std::chrono::milliseconds(0)); }, 20000))
                << url.toStdString();
        }
    }
};

TEST_F(PageRequestsTest, OpenUrlWhileHiddenRequestsAGetWithExactlyOriginAndReferer)
{
    for (const QString& referrer : {QString(), QStringLiteral("http://shop.example/list?p=2")}) {
        LoginFrame().loadedRequests.clear();
        const QString url = QStringLiteral("http://a.example/中文?x=1");
        // The third argument is never read. While hidden, the login frame gets a GET carrying
        // exactly origin and Referer, Referer even when empty, and no plain URL load.
        EXPECT_EQ(Call("OpenUrl", {Str(url), Str(referrer), Str("never read")}),
                  "ClientV8ExtensionHandler   =   OpenUrl\n ");
        ASSERT_EQ(LoginFrame().loadedRequests.size(), 1u);
        const Request& request = LoginFrame().loadedRequests[0];
        EXPECT_EQ(request.method, QStringLiteral("GET"));
        EXPECT_EQ(request.url, url);
        const Request::HeaderMap expected{{QStringLiteral("origin"), kTradeOrigin},
                                          {QStringLiteral("Referer"), referrer}};
        EXPECT_EQ(request.headers, expected);
        EXPECT_TRUE(request.postData.isEmpty());
        EXPECT_TRUE(LoginFrame().loadedUrls.empty());
    }
}

TEST_F(PageRequestsTest, OpenUrlWhileVisibleLoadsTheAddressAlone)
{
    m_loginDlg.show();
    Call("OpenUrl", {Str(QStringLiteral("http://a.example/订单")), Str("http://r.example/"), Str("x")});
    EXPECT_EQ(LoginFrame().loadedUrls, std::vector<QString>{QStringLiteral("http://a.example/订单")});
    EXPECT_TRUE(LoginFrame().loadedRequests.empty());
}

TEST_F(PageRequestsTest, OpenUrlWithoutTheMainBrowserLoadsNothing)
{
    m_loginDlg.show();
    m_engine.browsers.at(0).client.reset();  // the main browser's client, and with it the browser, is gone
    // With the main browser gone, OpenUrl loads nothing into the login frame, even though that
    // window is visible.
    Call("OpenUrl", {Str("http://a.example/"), Str(""), Str("")});
    EXPECT_TRUE(LoginFrame().loadedUrls.empty());
}

TEST_F(PageRequestsTest, OpenUrlPostSendsTheBodyAsUtf8WhateverTheLoginWindowShows)
{
    const QString body = QStringLiteral("{\"订单\":\"已买到\"}");
    const QByteArray utf8 = body.toUtf8();
    for (const bool visible : {false, true}) {
        m_loginDlg.setVisible(visible);
        LoginFrame().loadedRequests.clear();
        // The trace shows the body's length in UTF-8 bytes, not in characters. The request adds
        // the JSON Accept header whether the window is shown or hidden.
        EXPECT_EQ(Call("OpenUrlPost", {Str("http://a.example/json"), Str("http://r.example/"), Str(body)}),
                  "11111111111111111111   =   " + std::to_string(utf8.size()) + "\n ");
        ASSERT_EQ(LoginFrame().loadedRequests.size(), 1u);
        const Request& request = LoginFrame().loadedRequests[0];
        EXPECT_EQ(request.method, QStringLiteral("POST"));
        EXPECT_EQ(request.postData, utf8);
        const Request::HeaderMap expected{{QStringLiteral("Accept"), kJsonAccept},
                                          {QStringLiteral("origin"), kTradeOrigin},
                                          {QStringLiteral("Referer"), QStringLiteral("http://r.example/")}};
        EXPECT_EQ(request.headers, expected);
    }
}

TEST_F(PageRequestsTest, SetUrlWithoutAMainFrameFetchesNothing)
{
    BodyServer server("body");
    m_engine.browsers.at(0).browser->hasMainFrame = false;
    Call("SetUrl", {Str(server.Url()), Str(""), Str(""), Str("")});
    // No pending work means SetUrl issued no request; the server's count of 1 below confirms it.
    EXPECT_FALSE(m_handler.TakePendingWork());

    // The same call with a main frame is the one request the server ever sees.
    m_engine.browsers.at(0).browser->hasMainFrame = true;
    SetUrl(server.Url(), QString());
    EXPECT_EQ(server.requests, 1);
    // The fetched body reaches OnJsResult in base64.
    EXPECT_EQ(MainFrame().executedScripts, std::vector<QString>{QStringLiteral("OnJsResult('Ym9keQ==')")});
}

TEST_F(PageRequestsTest, CharsetGbkInAnyLetterCaseConvertsTheBody)
{
    const QByteArray gbk("\xD6\xD0\xCE\xC4 ok\r\n", 9);  // "中文 ok" in GBK, CR LF
    BodyServer server(gbk);
    const auto payload = [](const QByteArray& bytes) {
        return "OnJsResult('"
            + QString::fromStdString(Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
            + "')";
    };
    const QByteArray converted = QStringLiteral("中文 ok\r").toUtf8();
    const QByteArray unchanged = gbk.chopped(1);
    // Only a charset equal to gbk, ignoring case, converts the body; gb2312, utf-8, empty, a
    // trailing space or an extra letter leave the bytes alone. Either way the body's final byte,
    // the LF, is dropped, leaving CR at the end.
    const std::pair<const char*, QByteArray> cases[] = {
        {"gbk", converted}, {"GBK", converted}, {"Gbk", converted}, {"gBK", converted},
        {"gb2312", unchanged}, {"utf-8", unchanged}, {"", unchanged}, {"gbk ", unchanged}, {"gbkk", unchanged},
    };
    for (const auto& [charset, body] : cases) {
        MainFrame().executedScripts.clear();
        SetUrl(server.Url(), QString::fromLatin1(charset));
        EXPECT_EQ(MainFrame().executedScripts, std::vector<QString>{payload(body)}) << charset;
    }
}

TEST_F(PageRequestsTest, TransportErrorsSendHtmlErrorThenTheEmptyResultAfterTheCall)
{
    QTcpServer closed;
    // Listening and then closing leaves a port that nothing listens on, so connecting to it is
    // refused.
    closed.listen(QHostAddress::LocalHost);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    for (const QString& url : {refused, QStringLiteral("ftp://127.0.0.1/"), QStringLiteral("no address")}) {
        MainFrame().executedScripts.clear();
        SetUrl(url, QString());
        // Each failure, whether refused, an unsupported scheme or an unparseable address, runs
        // OnHtmlError first and then OnJsResult with an empty result.
        const std::vector<QString> expected{QStringLiteral("OnHtmlError()"), QStringLiteral("OnJsResult('')")};
        EXPECT_EQ(MainFrame().executedScripts, expected) << url.toStdString();
    }
}

}  // namespace
}  // namespace quillon
