/*
 * Checks BuildErrorPage, which puts the failed address, the error text and the code into one fixed
 * HTML sentence, HTML-escaping the address and the text. It then checks, for ChromeLoginHandle and
 * ChromeBackHandle alike, that a load error loads that page as a string into the failing frame. A
 * cancelled load, code -3, leaves the frame untouched. Fail runs the client's OnLoadError inside
 * Traced, so each call also yields the trace text it wrote.
 */
#include "clients/chrome_back_handle.h"
#include "clients/chrome_login_handle.h"
#include "clients/error_page.h"
#include "engine/fake/fake_engine.h"
#include "traced.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(ErrorPageTest, PageIsBuiltPieceByPiece)
{
    EXPECT_EQ(BuildErrorPage(-105, QStringLiteral("net::ERR_NAME_NOT_RESOLVED"),
                             QStringLiteral("http://login.marketplace.invalid/login")),
              QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL "
                             "http://login.marketplace.invalid/login with error net::ERR_NAME_NOT_RESOLVED "
                             "(-105).</h2></body></html>"));
    // An empty address and empty text leave their gaps empty, which gives the double spaces before
    // "with error" and before "(404)".
    EXPECT_EQ(BuildErrorPage(404, QString(), QString()),
              QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL  with error  (404)."
                             "</h2></body></html>"));
}

TEST(ErrorPageTest, AddressAndErrorTextAreHtmlText)
{
    // "<", ">", "&" and double quotes become entities, while single quotes stay as they are.
    EXPECT_EQ(BuildErrorPage(-2, QStringLiteral("<b>\"bad\" & 'worse'</b>"),
                             QStringLiteral("http://a/?q=<script>alert(1)</script>&x=\"1\"")),
              QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL "
                             "http://a/?q=&lt;script&gt;alert(1)&lt;/script&gt;&amp;x=&quot;1&quot; with error "
                             "&lt;b&gt;&quot;bad&quot; &amp; 'worse'&lt;/b&gt; (-2).</h2></body></html>"));
    // Already escaped text is escaped again, and other characters pass unchanged.
    EXPECT_EQ(BuildErrorPage(-7, QStringLiteral("&amp;"), QStringLiteral("http://例子.测试/登录")),
              QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL http://例子.测试/登录 "
                             "with error &amp;amp; (-7).</h2></body></html>"));
}

// Both clients show the page in the frame that failed, under the failed
// address; only the main browser's client writes a trace line.
class ClientErrorPageTest : public testing::TestWithParam<bool>
{
protected:
    // The parameter chooses the client: true builds ChromeLoginHandle, false builds
    // ChromeBackHandle, which is handed the fake engine. Creating one browser provides the
    // browsers[0] that Fail uses.
    ClientErrorPageTest()
    {
        if (GetParam())
            m_client = std::make_shared<ChromeLoginHandle>();
        else
            m_client = std::make_shared<ChromeBackHandle>(m_engine);
        m_engine.CreateBrowser(nullptr, {}, m_client, QString(), false);
    }

    std::string Fail(FakeFrame& frame, int code, const QString& text, const QString& url)
    {
        // Traced runs the callback and returns the trace it produced, so every Fail result can be
        // compared with ExpectedTrace.
        return Traced([&] { m_client->OnLoadError(*m_engine.browsers[0].browser, frame, code, text, url); });
    }

    // The back handle's trace line is the same for every code, including the cancelled -3.
    std::string ExpectedTrace() const { return GetParam() ? "" : "str   =   OnLoadError Start\n "; }

    FakeEngine m_engine;
    std::shared_ptr<BrowserClient> m_client;
};

TEST_P(ClientErrorPageTest, FailingFrameShowsThePageUnderTheFailedAddress)
{
    FakeFrame& main = *m_engine.browsers[0].browser->mainFrame;
    FakeFrame sub(QStringLiteral("http://127.0.0.1/frames/same"), false);
    const QString failed = QStringLiteral("http://no.such.host.invalid/a?b=<c>");
    const QString text = QStringLiteral("net::ERR_NAME_NOT_RESOLVED");

    // The subframe fails first, so the still-empty main frame shows the page went only to the
    // frame that failed.
    EXPECT_EQ(Fail(sub, -105, text, failed), ExpectedTrace());
    ASSERT_EQ(sub.loadedStrings.size(), 1u);
    EXPECT_EQ(sub.loadedStrings[0].html, BuildErrorPage(-105, text, failed));
    EXPECT_EQ(sub.loadedStrings[0].url, failed);
    EXPECT_TRUE(main.loadedStrings.empty());

    EXPECT_EQ(Fail(main, -102, text, failed), ExpectedTrace());
    ASSERT_EQ(main.loadedStrings.size(), 1u);
    EXPECT_EQ(main.loadedStrings[0].html, BuildErrorPage(-102, text, failed));
    // The page goes in as a string and never as a navigation, so loadedUrls stays empty.
    EXPECT_TRUE(main.loadedUrls.empty());
}

TEST_P(ClientErrorPageTest, CancelledLoadLeavesTheFrameAlone)
{
    FakeFrame& main = *m_engine.browsers[0].browser->mainFrame;
    // For -3 the back handle still writes its trace line, but neither client loads anything.
    EXPECT_EQ(Fail(main, -3, QStringLiteral("net::ERR_ABORTED"), QStringLiteral("http://a/")), ExpectedTrace());
    EXPECT_TRUE(main.loadedStrings.empty());
    EXPECT_TRUE(main.loadedUrls.empty());
}

INSTANTIATE_TEST_SUITE_P(BothClients, ClientErrorPageTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Naming each instance after its client makes a failure report say
                             // which handle broke.
                             return info.param ? "ChromeLoginHandle" : "ChromeBackHandle";
                         });

}  // namespace
}  // namespace quillon
