// What engine/engine.h, browser.h and frame.h promise, kept by the real engine.

#include "engine_test.h"

#include "engine/qt/browser_page.h"

namespace quillon {
namespace {

const QString kPage = QStringLiteral("<html><head><title>page</title></head><body><p>a page</p></body></html>");

class BrowserTest : public EngineTest
{
protected:
    // Each test gets a fresh fixture, so /page is registered on that test's own loopback server
    // before any browser opens.
    BrowserTest() { m_server.ServeHtml(QStringLiteral("/page"), kPage); }
};

TEST_F(BrowserTest, ClientHearsCreationFirstThenOneStartAndOneEndForALoad)
{
    auto client = std::make_shared<RecordingClient>();
    const QString url = m_server.Url(QStringLiteral("/page"));
    const auto browser = Open(client, url);
    ASSERT_TRUE(browser);
    // Waiting for the end line first keeps the exact-sequence check below from racing the load;
    // any duplicate start or end would break the equality.
    ASSERT_TRUE(WaitForLine(*client, "end main " + url));
    EXPECT_EQ(client->lines, QStringList({"created", "start main " + url, "end main " + url}));
    EXPECT_EQ(browser->GetMainFrame()->GetURL(), url);
    EXPECT_TRUE(browser->GetMainFrame()->IsMain());
    // Open passes the fixture window to CreateBrowser, and the browser's widget must become its
    // child.
    EXPECT_EQ(browser->GetWindowHandle()->parentWidget(), &m_window);
}

TEST_F(BrowserTest, CloseAsksTheClientAndOnceLetGoesForGood)
{
    auto client = std::make_shared<RecordingClient>();
    const auto browser = Open(client, m_server.Url(QStringLiteral("/page")));
    // With refusesClose set, the client's doclose answer blocks a non-forced close, so the main
    // frame has to survive it.
    client->refusesClose = true;
    browser->CloseBrowser(false);
    // Exactly one doclose so far: the refused close asked once and went no further.
    EXPECT_EQ(client->Lines("do"), QStringList{"doclose"});
    EXPECT_TRUE(browser->GetMainFrame());

    client->refusesClose = false;
    // A forced close still asks doclose, then reports closed. The frame goes at once, while the
    // window handle is cleared only later, hence the wait below.
    browser->CloseBrowser(true);
    EXPECT_EQ(client->lines.mid(client->lines.size() - 2), QStringList({"doclose", "closed"}));
    EXPECT_FALSE(browser->GetMainFrame());
    EXPECT_TRUE(WaitFor([&] { return browser->GetWindowHandle() == nullptr; }));
    // Closing an already closed browser must not report closed a second time.
    browser->CloseBrowser(true);
    EXPECT_EQ(client->Lines("closed").size(), 1);
}

TEST_F(BrowserTest, ScriptsRunInTheOrderQueued)
{
    auto client = std::make_shared<RecordingClient>();
    const QString url = m_server.Url(QStringLiteral("/page"));
    const auto browser = Open(client, url);
    ASSERT_TRUE(WaitForLine(*client, "end main " + url));
    const auto frame = browser->GetMainFrame();
    frame->ExecuteJavaScript(QStringLiteral("window.order = [1];"));
    // Each ExecuteJavaScript is queued without waiting, so the join reads 1,2,3,4,5 only if the
    // scripts ran in the order they were queued.
    for (int i = 2; i <= 5; ++i)
        frame->ExecuteJavaScript(QStringLiteral("window.order.push(%1);").arg(i));
    EXPECT_EQ(Evaluate(*browser, QStringLiteral("window.order.join()")).toString(), QStringLiteral("1,2,3,4,5"));
}

TEST_F(BrowserTest, HtmlTextShowsUnderItsAddressAndSourceGivesTheDocument)
{
    auto client = std::make_shared<RecordingClient>();
    // Opened with an empty address, so the string load below is the load the client waits for.
    const auto browser = Open(client, QString());
    // Nothing is served at /failed; the address only labels the loaded text, so the frame's URL
    // and the end line both carry it.
    const QString address = m_server.Url(QStringLiteral("/failed"));
    browser->GetMainFrame()->LoadString(QStringLiteral("<html><head></head><body><h2>shown</h2></body></html>"), address);
    ASSERT_TRUE(WaitForLine(*client, "end main " + address));
    EXPECT_EQ(browser->GetMainFrame()->GetURL(), address);
    EXPECT_EQ(Source(*browser->GetMainFrame()), QStringLiteral("<html><head></head><body><h2>shown</h2></body></html>"));
}

TEST_F(BrowserTest, FailedLoadIsAnErrorWithTheEnginesCode)
{
    // Listening and then closing yields a local port that nothing listens on, so connecting to it
    // is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    auto client = std::make_shared<RecordingClient>();
    Open(client, refused);
    // The engine's own code for the failure is checked exactly, together with the address.
    ASSERT_TRUE(WaitForLine(*client, "error main -102 " + refused));
    // A failed load gives an error line in place of an end line, never both.
    EXPECT_TRUE(client->Lines("end").isEmpty());
}

TEST_F(BrowserTest, AboutBlankEndsBeforeTheNextAddressStarts)
{
    auto client = std::make_shared<RecordingClient>();
    const auto browser = Open(client, QString());
    const QString url = m_server.Url(QStringLiteral("/page"));
    // Lines are cleared every round, so an about:blank event arriving late from an earlier round
    // would break the exact order expected here.
    for (int round = 0; round < 3; ++round) {
        client->lines.clear();
        // Both loads are issued back to back without waiting; about:blank's end must still come
        // before the next address starts.
        browser->GetMainFrame()->LoadURL(QStringLiteral("about:blank"));
        browser->GetMainFrame()->LoadURL(url);
        ASSERT_TRUE(WaitForLine(*client, "end main " + url));
        EXPECT_EQ(client->lines, QStringList({"start main about:blank", "end main about:blank", "start main " + url,
                                             "end main " + url}));
    }
}

// The header lines of loaded requests, two of them sent back to back: the one
// that loads carries its own lines, whatever the other one did.
TEST_F(BrowserTest, LoadedRequestsCarryTheirHeaderLinesBackToBack)
{
    // Since paths match without their query, /echo answers every round's distinct round and n
    // queries, which in turn pick out each request in the log.
    m_server.ServeHtml(QStringLiteral("/echo"), kPage);
    auto client = std::make_shared<RecordingClient>();
    const auto browser = Open(client, QString());
    const QString referrer = m_server.Url(QStringLiteral("/app/list?p=2"));
    // The first and second methods of each pair cover all four combinations, so neither a POST's
    // body nor a GET's lack of one may carry over to the request sent after it.
    const std::pair<const char*, const char*> methods[] = {{"POST", "POST"}, {"GET", "POST"}, {"POST", "GET"},
                                                           {"GET", "GET"}};
    int round = 0;
    for (const auto& [first, second] : methods) {
        ++round;
        Request requests[2];
        for (int i = 0; i < 2; ++i) {
            Request& request = requests[i];
            request.method = QString::fromLatin1(i == 0 ? first : second);
            request.url = m_server.Url(QStringLiteral("/echo?round=%1&n=%2").arg(round).arg(i + 1));
            request.headers = {{QStringLiteral("origin"), QStringLiteral("https://buyertrade.example")},
                               {QStringLiteral("Referer"), referrer},
                               {QStringLiteral("Accept"), QStringLiteral("application/json")}};
            // Only POST requests carry a body, n=1 or n=2, so the body that arrives shows which
            // request reached the server.
            if (request.method == QLatin1String("POST"))
                request.postData = QByteArray("n=") + QByteArray::number(i + 1);
        }
        // The second load replaces the first straight away; only the second request is checked.
        browser->GetMainFrame()->LoadRequest(requests[0]);
        browser->GetMainFrame()->LoadRequest(requests[1]);
        const QString path = QStringLiteral("/echo?round=%1&n=2").arg(round);
        // The wait covers both sides: the server must log the second request, and the client must
        // hear its end.
        ASSERT_TRUE(WaitFor([&] { return !m_server.Requests(path).empty(); })) << round;
        ASSERT_TRUE(WaitForLine(*client, "end main " + requests[1].url)) << round;
        const LoopbackServer::Request sent = m_server.Requests(path).back();
        EXPECT_EQ(sent.method, QByteArray(second)) << round;
        // The server lower-cases header names, so every lookup is in lower case, even for Referer,
        // which was set capitalised.
        EXPECT_EQ(sent.headers.value("origin"), "https://buyertrade.example") << round;
        EXPECT_EQ(sent.headers.value("referer"), referrer.toUtf8()) << round;
        EXPECT_EQ(sent.headers.value("accept"), "application/json") << round;
        // A GET must arrive with an empty body, even right after a POST.
        EXPECT_EQ(sent.body, QByteArray(second) == "POST" ? QByteArray("n=2") : QByteArray()) << round;
    }
}

}  // namespace
}  // namespace quillon
