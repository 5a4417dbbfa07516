// Native calls on the real engine: which pages get them, what crosses, and
// what may happen while one waits for its work.

#include "engine_test.h"

#include "engine/qt/native_call_host.h"
#include "engine/qt/origin.h"

#include <QEventLoop>
#include <QTimer>

namespace quillon {
namespace {

const QString kApp = QStringLiteral("<html><head><title>app</title></head><body>app</body></html>");

class NativeCallTest : public EngineTest
{
protected:
    NativeCallTest() { m_server.ServeHtml(QStringLiteral("/app"), kApp); }

    // A browser serving the extension on the app page, once it has loaded.
    std::shared_ptr<QtBrowser> OpenApp(const std::shared_ptr<RecordingClient>& client)
    {
        const QString url = m_server.Url(QStringLiteral("/app"));
        // true asks the engine to serve the extension on this page.
        const auto browser = Open(client, url, true);
        EXPECT_TRUE(WaitForLine(*client, "end main " + url));
        return browser;
    }
};

TEST_F(NativeCallTest, TrustedPageCallsWithTypedArgumentsAndGetsTheValue)
{
    // Call gets 7 and any other name gets 0, so a 7 shows the name came through as Call.
    m_handler.execute = [](const QString& name, const ScriptValueList&, std::optional<ScriptValue>& retval) {
        retval = ScriptValue::CreateInt(name == QLatin1String("Call") ? 7 : 0);
        return true;
    };
    auto client = std::make_shared<RecordingClient>();
    const auto browser = OpenApp(client);
    // An integer, a non-ASCII string and a bool must each arrive as the matching typed
    // ScriptValue, in order.
    EXPECT_EQ(Evaluate(*browser, QStringLiteral("t.Call(800, '登录', true)")).toInt(), 7);
    ASSERT_EQ(m_handler.calls.size(), 1u);
    EXPECT_EQ(m_handler.calls[0], ScriptValueList({ScriptValue::CreateInt(800),
                                                   ScriptValue::CreateString(QStringLiteral("登录")),
                                                   ScriptValue::CreateBool(true)}));
}

// The longest string argument, when long, travels apart from the call; it
// and every other argument arrive whole and in their places.
TEST_F(NativeCallTest, LongArgumentsArriveWholeInTheirPlaces)
{
    auto client = std::make_shared<RecordingClient>();
    const auto browser = OpenApp(client);
    // In the first call b, 120000 characters with NULs and colons, is the longest string; in the
    // second call a is the only one.
    Evaluate(*browser, QStringLiteral("var a = 'a'.repeat(70000), b = 'b\\u0000:'.repeat(40000);"
                                      "t.Call(a, 1, b); t.Call(a);"));
    ASSERT_EQ(m_handler.calls.size(), 2u);
    const ScriptValue a = ScriptValue::CreateString(QString(70000, QLatin1Char('a')));
    QString b;
    for (int i = 0; i < 40000; ++i)
        b += QStringLiteral("b") + QChar(0) + QStringLiteral(":");
    EXPECT_EQ(m_handler.calls[0], ScriptValueList({a, ScriptValue::CreateInt(1), ScriptValue::CreateString(b)}));
    // The two arguments this call leaves out arrive as undefined, since the wrapper always passes
    // three.
    EXPECT_EQ(m_handler.calls[1],
              ScriptValueList({a, ScriptValue::CreateUndefined(), ScriptValue::CreateUndefined()}));
}

TEST_F(NativeCallTest, PagesOfOtherOriginsGetNothing)
{
    auto client = std::make_shared<RecordingClient>();
    const auto browser = OpenApp(client);
    const QString other = m_server.OtherOriginUrl(QStringLiteral("/app"));
    browser->GetMainFrame()->LoadURL(other);
    ASSERT_TRUE(WaitForLine(*client, "end main " + other));
    EXPECT_EQ(Evaluate(*browser, QStringLiteral("typeof t")).toString(), QStringLiteral("undefined"));
    // Direct prompt calls with these names must also return null and never reach the handler.
    EXPECT_TRUE(Evaluate(*browser, QStringLiteral("prompt('quillon:native', 'f4:Call')")).isNull());
    EXPECT_TRUE(Evaluate(*browser, QStringLiteral("prompt('quillon:apart', 'text')")).isNull());
    EXPECT_TRUE(m_handler.calls.empty());
}

// Trusted are the start address's origin and where its first navigation
// commits; never a hop of its redirects, nor what a later navigation reaches,
// however early it starts.
TEST_F(NativeCallTest, TrustedOriginsAreTheStartAndWhereItsFirstNavigationCommits)
{
    const QString origin = OriginOf(QUrl(m_server.Url(QStringLiteral("/"))));
    const QString other = OriginOf(QUrl(m_server.OtherOriginUrl(QStringLiteral("/"))));
    // /through goes to the other origin's /back, which comes back to /app on the start origin;
    // /away goes straight to the other origin.
    m_server.Redirect(QStringLiteral("/back"), m_server.Url(QStringLiteral("/app")));
    m_server.Redirect(QStringLiteral("/through"), m_server.OtherOriginUrl(QStringLiteral("/back")));
    m_server.Redirect(QStringLiteral("/away"), m_server.OtherOriginUrl(QStringLiteral("/app")));
    m_server.ServeHtml(QStringLiteral("/leaves"),
                       QStringLiteral("<html><head><script>location.href = '%1';</script></head><body></body></html>")
                           .arg(m_server.OtherOriginUrl(QStringLiteral("/app"))));
    m_server.ServeHtml(QStringLiteral("/advert"),
                       QStringLiteral("<html><head><script>window.open('/away');</script></head><body>ad</body></html>"));
    m_server.ServeHtml(QStringLiteral("/with-advert"),
                       QStringLiteral("<html><head></head><body>app<iframe src=\"%1\"></iframe></body></html>")
                           .arg(m_server.OtherOriginUrl(QStringLiteral("/advert"))));
    struct Case
    {
        const char* name;
        QString start;
        QString endsAt;
        QStringList trusted;
    };
    // A redirect's hops add nothing. Only where the first navigation commits joins the start
    // origin, and a script's navigation or an advert pop-up reaching another origin adds nothing.
    const Case cases[] = {
        {"redirected through another host and back", m_server.Url(QStringLiteral("/through")),
         m_server.Url(QStringLiteral("/app")), {origin}},
        {"redirected to another host", m_server.Url(QStringLiteral("/away")),
         m_server.OtherOriginUrl(QStringLiteral("/app")), {origin, other}},
        {"navigating during the first load", m_server.Url(QStringLiteral("/leaves")),
         m_server.OtherOriginUrl(QStringLiteral("/app")), {origin}},
        {"an advert frame's pop-up during the first load", m_server.Url(QStringLiteral("/with-advert")),
         m_server.OtherOriginUrl(QStringLiteral("/app")), {origin}},
    };
    for (const Case& c : cases) {
        auto client = std::make_shared<RecordingClient>();
        client->popupsInPlace = true;
        // With popupsInPlace, the advert frame's pop-up takes over the main frame, so it is a
        // later navigation of this same browser.
        const auto browser = Open(client, c.start, true);
        ASSERT_TRUE(WaitForLine(*client, "end main " + c.endsAt)) << c.name;
        EXPECT_EQ(browser->CallHost().TrustedOrigins(), c.trusted) << c.name;
        // The extension object must exist only where the origin of the page finally loaded is
        // trusted.
        const bool served = c.trusted.contains(OriginOf(QUrl(c.endsAt)));
        EXPECT_EQ(Evaluate(*browser, QStringLiteral("typeof t")).toString(),
                  served ? QStringLiteral("object") : QStringLiteral("undefined"))
            << c.name;
    }
}

TEST_F(NativeCallTest, WorkIsWaitedForInSlicesWhileEventsRun)
{
    // over is set only by the timer, so the wait can end only if the slices let the event loop
    // run.
    bool over = false;
    int slices = 0;
    m_handler.execute = [&](const QString&, const ScriptValueList&, std::optional<ScriptValue>& retval) {
        retval = ScriptValue::CreateString(QStringLiteral("after the work"));
        // This work is handed out after the call; each slice reports whether the work is over.
        m_handler.pending = [&](std::chrono::milliseconds) {
            ++slices;
            return over;
        };
        // Only the event loop between slices can run this.
        QTimer::singleShot(200, [&] { over = true; });
        return true;
    };
    auto client = std::make_shared<RecordingClient>();
    const auto browser = OpenApp(client);
    EXPECT_EQ(Evaluate(*browser, QStringLiteral("t.Call()")).toString(), QStringLiteral("after the work"));
    EXPECT_TRUE(over);
    // More than one slice shows the wait went round the event loop rather than finishing at once.
    EXPECT_GT(slices, 1);
}

// A dialog's loop started while a call waits (from the event loop between
// slices) does not hold the call: it returns once its work is over.
TEST_F(NativeCallTest, ModalLoopStartedDuringAWaitDoesNotHoldTheCall)
{
    bool over = false;
    bool returned = false;
    // The nested loop the handler starts stands in for a modal dialog's loop; it is null whenever
    // no such loop runs.
    QEventLoop* dialog = nullptr;
    m_handler.execute = [&](const QString&, const ScriptValueList& arguments, std::optional<ScriptValue>&) {
        // The second call can run only once the first has returned; it records that and quits the
        // dialog loop so the test can end.
        if (!arguments.empty() && arguments[0].GetStringValue() == QLatin1String("returned")) {
            returned = true;
            if (dialog)
                dialog->quit();
            return true;
        }
        m_handler.pending = [&](std::chrono::milliseconds) { return over; };
        // The dialog starts from the event loop between slices, while the first call is still
        // waiting.
        QTimer::singleShot(50, [&] {
            QEventLoop loop;
            dialog = &loop;
            QTimer::singleShot(200, [&] { over = true; });
            // A fallback so the nested loop ends even if nothing quits it.
            QTimer::singleShot(15000, &loop, &QEventLoop::quit);
            loop.exec();
            dialog = nullptr;
        });
        return true;
    };
    auto client = std::make_shared<RecordingClient>();
    const auto browser = OpenApp(client);
    // Started without waiting, since the test must go on running events while the calls are under
    // way.
    Start(*browser, QStringLiteral("t.Call(); t.Call('returned');"));
    // returned is set only once the first call has returned while the dialog loop was still open.
    ASSERT_TRUE(WaitFor([&] { return returned; }, 10000));
    EXPECT_TRUE(over);
}

TEST_F(NativeCallTest, CloseAskedDuringACallHappensOnceTheCallHasReturned)
{
    auto client = std::make_shared<RecordingClient>();
    const auto browser = OpenApp(client);
    QStringList seenDuringCall;
    m_handler.execute = [&](const QString&, const ScriptValueList&, std::optional<ScriptValue>& retval) {
        // Closing from inside the call: doclose may be asked at once, but closed must wait until
        // the call has returned.
        browser->CloseBrowser(true);
        seenDuringCall = client->lines;
        retval = ScriptValue::CreateInt(1);
        return true;
    };
    Start(*browser, QStringLiteral("t.Call()"));
    ASSERT_TRUE(WaitForLine(*client, QStringLiteral("closed")));
    EXPECT_TRUE(seenDuringCall.contains(QStringLiteral("doclose")));
    EXPECT_FALSE(seenDuringCall.contains(QStringLiteral("closed")));
    // Once closed, the browser has no main frame.
    EXPECT_FALSE(browser->GetMainFrame());
}

TEST_F(NativeCallTest, CloseWhileACallWaitsEndsTheBrowserAndNothingElse)
{
    m_handler.execute = [&](const QString&, const ScriptValueList&, std::optional<ScriptValue>&) {
        // This work is never over, so the call waits until the browser is closed under it.
        m_handler.pending = [](std::chrono::milliseconds) { return false; };
        return true;
    };
    auto client = std::make_shared<RecordingClient>();
    const auto browser = OpenApp(client);
    Start(*browser, QStringLiteral("t.Call()"));
    // The close is sent only once the handler holds the call, so it arrives during the wait.
    ASSERT_TRUE(WaitFor([&] { return !m_handler.calls.empty(); }));
    browser->CloseBrowser(true);
    ASSERT_TRUE(WaitForLine(*client, QStringLiteral("closed")));
    EXPECT_TRUE(WaitFor([&] { return browser->GetWindowHandle() == nullptr; }));

    // The engine goes on: a new browser loads and calls.
    m_handler.execute = [](const QString&, const ScriptValueList&, std::optional<ScriptValue>& retval) {
        retval = ScriptValue::CreateInt(2);
        return true;
    };
    auto next = std::make_shared<RecordingClient>();
    const auto again = OpenApp(next);
    // The engine and the handler still serve a new browser after the earlier one was closed
    // mid-call.
    EXPECT_EQ(Evaluate(*again, QStringLiteral("t.Call()")).toInt(), 2);
}

}  // namespace
}  // namespace quillon
