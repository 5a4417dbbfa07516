/*
 * Checks ClientV8ExtensionHandler::LoginEnd on a fake engine whose one browser has a
 * ChromeBackHandle as client. Each call traces the frame's address, at once runs an empty
 * OnLoginResult on the main browser's main frame, and registers a source visitor. When the source
 * is delivered, a second call carries it in Base64, and Decoded turns such call texts back into
 * strings so tests compare payloads. Further tests cover ordering across frames, a missing main
 * frame or client, results held back while a PageResults::Hold lives, and the call texts
 * themselves.
 */
#include "bridge/client_v8_extension_handler.h"
#include "bridge/page_results.h"
#include "clients/chrome_back_handle.h"
#include "engine/fake/fake_engine.h"
#include "traced.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// The payload of an "OnLoginResult('%s')" call text, decoded.
std::string Decoded(const QString& callText)
{
    const QString prefix = QStringLiteral("OnLoginResult('");
    const QString suffix = QStringLiteral("')");
    if (!callText.startsWith(prefix) || !callText.endsWith(suffix))
        return "(not a login result) " + callText.toStdString();
    // Only the text between the fixed prefix and suffix is payload; Latin-1 is enough because
    // Base64 uses only ASCII.
    const QByteArray payload = callText.mid(prefix.size(), callText.size() - prefix.size() - suffix.size()).toLatin1();
    // Aborting on bad characters makes a malformed payload show in the failure message instead of
    // half-decoding.
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded.toStdString() : "(not Base64) " + payload.toStdString();
}

class LoginEndTest : public testing::Test
{
protected:
    // Creates browser 0, the main browser, with m_back as its client; PageCalls reads that
    // browser's main frame.
    LoginEndTest() { m_engine.CreateBrowser(nullptr, {}, m_back, QString(), true); }

    std::string LoginEnd(const std::shared_ptr<Frame>& frame)
    {
        return Traced([&] { ClientV8ExtensionHandler::LoginEnd(frame); });
    }

    std::vector<QString>& PageCalls() { return m_engine.browsers[0].browser->mainFrame->executedScripts; }

    FakeEngine m_engine;
    // Declared after m_engine, so the engine it refers to exists when it is built.
    std::shared_ptr<ChromeBackHandle> m_back = std::make_shared<ChromeBackHandle>(m_engine);
    std::shared_ptr<FakeFrame> m_login = std::make_shared<FakeFrame>(QStringLiteral("http://127.0.0.1/login"));
};

TEST_F(LoginEndTest, EmptyResultAtOnceThenTheSource)
{
    EXPECT_EQ(LoginEnd(m_login), "地址::http://127.0.0.1/login");
    EXPECT_EQ(PageCalls(), std::vector<QString>{"OnLoginResult('')"});
    // Exactly one visitor waits, and DeliverSource below answers it.
    ASSERT_EQ(m_login->sourceVisitors.size(), 1u);

    const QString source = QStringLiteral("<html><head></head><body><h1>登录</h1></body></html>");
    m_login->DeliverSource(source);
    ASSERT_EQ(PageCalls().size(), 2u);
    EXPECT_EQ(Decoded(PageCalls()[1]), source.toStdString());
    // Pins the exact call text, Base64 included, beyond what the round trip through Decoded
    // checks.
    EXPECT_EQ(PageCalls()[1], "OnLoginResult('PGh0bWw+PGhlYWQ+PC9oZWFkPjxib2R5PjxoMT7nmbvlvZU8L2gxPjwvYm9keT48L2h0bWw+')");
}

TEST_F(LoginEndTest, SourceGoesUpToItsFirstZeroCharacter)
{
    LoginEnd(m_login);
    m_login->DeliverSource(QStringLiteral("<p>a") + QChar(0) + QStringLiteral("b</p>"));
    ASSERT_EQ(PageCalls().size(), 2u);
    EXPECT_EQ(Decoded(PageCalls()[1]), "<p>a");
}

TEST_F(LoginEndTest, EachFrameGetsItsPairInTheOrderOfItsSource)
{
    const auto sub = std::make_shared<FakeFrame>(QStringLiteral("http://localhost/frames/child"), false);
    // Each LoginEnd sends its empty result at once, so both empty payloads come first; the sourced
    // payloads follow in delivery order (main, then child), not call order.
    EXPECT_EQ(LoginEnd(sub) + LoginEnd(m_login), "地址::http://localhost/frames/child地址::http://127.0.0.1/login");
    m_login->DeliverSource(QStringLiteral("main"));
    sub->DeliverSource(QStringLiteral("child"));

    std::vector<std::string> payloads;
    for (const QString& call : PageCalls())
        payloads.push_back(Decoded(call));
    EXPECT_EQ(payloads, (std::vector<std::string>{"", "", "main", "child"}));
}

TEST_F(LoginEndTest, NothingIsSentWithoutTheMainBrowsersMainFrame)
{
    FakeBrowser& main = *m_engine.browsers[0].browser;
    // Without a main frame, and later without any client, nothing reaches the page, yet the
    // address is still traced.
    main.hasMainFrame = false;
    EXPECT_EQ(LoginEnd(m_login), "地址::http://127.0.0.1/login");
    m_login->DeliverSource(QStringLiteral("source"));
    EXPECT_TRUE(main.mainFrame->executedScripts.empty());

    m_back.reset();  // no main browser client at all
    LoginEnd(m_login);
    m_login->DeliverSource(QStringLiteral("source"));
    EXPECT_TRUE(main.mainFrame->executedScripts.empty());
}

TEST_F(LoginEndTest, ResultsWaitForTheNativeFunctionToReturn)
{
    {
        // While the Hold lives, nothing reaches the page. Once it ends, the queued empty result
        // and "first" arrive ahead of the later call's own empty result.
        PageResults::Hold runningNativeFunction;
        LoginEnd(m_login);
        m_login->DeliverSource(QStringLiteral("first"));
        EXPECT_TRUE(PageCalls().empty());
    }
    LoginEnd(m_login);
    std::vector<std::string> payloads;
    for (const QString& call : PageCalls())
        payloads.push_back(Decoded(call));
    EXPECT_EQ(payloads, (std::vector<std::string>{"", "first", ""}));
}

TEST_F(LoginEndTest, NoFrameNoCall)
{
    // A null frame yields neither a trace line nor a call.
    EXPECT_EQ(LoginEnd(nullptr), "");
    EXPECT_TRUE(PageCalls().empty());
}

TEST(PageResultsTest, CallTexts)
{
    EXPECT_EQ(LoginResultCall("").ScriptText(), "OnLoginResult('')");
    EXPECT_EQ(LoginResultCall("QUJD").ScriptText(), "OnLoginResult('QUJD')");
    EXPECT_EQ(JsResultCall("QUJD").ScriptText(), "OnJsResult('QUJD')");
    EXPECT_EQ(HtmlErrorCall().ScriptText(), "OnHtmlError()");
}

}  // namespace
}  // namespace quillon
