/*
 * Checks the pop-up handling of the two browser clients against a fake engine, once per client
 * through a bool test parameter. Each test builds a fresh requesting FakeBrowser and calls
 * OnBeforePopup inside Traced, which captures the trace lines the call writes. It then compares
 * the return value, the exact trace text and the URLs loaded into the requester's main frame. A
 * separate test drives PopupRateLimit on its own with a clock the test controls, to pin down when
 * its counting period restarts.
 */
#include "clients/chrome_back_handle.h"
#include "clients/chrome_login_handle.h"
#include "engine/fake/fake_engine.h"
#include "traced.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Expected trace text, trailing space included; most tests compare it with the whole Traced
// output.
const char kStart[] = "str   =   OnBeforePopup START\n ";
const char kEnd[] = "str   =   OnBeforePopup END\n ";

// Both clients refuse every pop-up; a new tab, pop-up or window (4 to 7) is
// loaded into the requesting browser's main frame, anything else is dropped.
class PopupPolicyTest : public testing::TestWithParam<bool>
{
protected:
    PopupPolicyTest()
    {
        // true selects ChromeLoginHandle and false ChromeBackHandle, matching the names given at
        // instantiation.
        if (GetParam())
            m_client = std::make_shared<ChromeLoginHandle>();
        else
            m_client = std::make_shared<ChromeBackHandle>(m_engine);
        // Registers the client's own browser as m_engine.browsers[0], so later checks can tell it
        // apart from the requester.
        m_engine.CreateBrowser(nullptr, {}, m_client, QString(), false);
    }

    FakeEngine m_engine;
    std::shared_ptr<BrowserClient> m_client;
};

TEST_P(PopupPolicyTest, EveryDisposition)
{
    const QString target = QStringLiteral("http://127.0.0.1/popups/target?n=1");
    // Walks 0 through 10 inclusive, eleven dispositions, so values on both sides of the 4 to 7
    // range are covered.
    for (int d = 0; d <= 10; ++d) {
        // The browser that asks, not necessarily the one the client stored.
        FakeBrowser requester;
        bool refused = false;
        const std::string trace =
            Traced([&] { refused = m_client->OnBeforePopup(requester, target, WindowOpenDisposition(d)); });

        EXPECT_TRUE(refused) << "disposition " << d;
        // For in-place dispositions the trace stops after START with no END line. For example, d =
        // 5 expects only kStart and one load of target, while d = 3 expects both lines and no
        // load.
        const bool loadsInPlace = d >= 4 && d <= 7;
        EXPECT_EQ(trace, loadsInPlace ? std::string(kStart) : std::string(kStart) + kEnd) << "disposition " << d;
        EXPECT_EQ(requester.mainFrame->loadedUrls,
                  loadsInPlace ? std::vector<QString>{target} : std::vector<QString>{})
            << "disposition " << d;
        // The stored browser never loads anything, and the size check after the loop shows that no
        // new browser is created.
        EXPECT_TRUE(m_engine.browsers[0].browser->mainFrame->loadedUrls.empty());
    }
    EXPECT_EQ(m_engine.browsers.size(), 1u);
}

TEST_P(PopupPolicyTest, TargetsNamingNoPageOrTheEngineLoadNothing)
{
    for (const char* target : {"", "about:blank", "about:blank#blocked", "ABOUT:BLANK", "chrome://gpucrash",
                               "chrome://hang", " javascript:alert(1)", "view-source:http://a/", "devtools://devtools/"}) {
        FakeBrowser requester;
        bool refused = false;
        EXPECT_EQ(Traced([&] {
                      refused = m_client->OnBeforePopup(requester, QString::fromLatin1(target),
                                                        WindowOpenDisposition::NewForegroundTab);
                  }),
                  kStart)
            << target;
        EXPECT_TRUE(refused) << target;
        EXPECT_TRUE(requester.mainFrame->loadedUrls.empty()) << target;
    }
}

TEST_P(PopupPolicyTest, BrowserWithoutMainFrameLoadsNothing)
{
    FakeBrowser closing;
    // A browser without a main frame must still be refused, with nothing loaded.
    closing.hasMainFrame = false;
    bool refused = false;
    EXPECT_EQ(Traced([&] {
                  refused = m_client->OnBeforePopup(closing, QStringLiteral("http://a/"), WindowOpenDisposition::NewPopup);
              }),
              kStart);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(closing.mainFrame->loadedUrls.empty());
}

TEST_P(PopupPolicyTest, AScriptOpeningHundredsLoadsNoMoreThanTheEngineWouldNavigate)
{
    FakeBrowser requester;
    const std::string trace = Traced([&] {
        for (int i = 0; i < 500; ++i)
            m_client->OnBeforePopup(requester, QStringLiteral("http://a/%1").arg(i), WindowOpenDisposition::NewPopup);
    });
    // Only kLimit of the 500 pop-ups load, and the last one loaded has index kLimit - 1. So the
    // first kLimit load in order and the rest are dropped.
    ASSERT_EQ(requester.mainFrame->loadedUrls.size(), size_t(PopupRateLimit::kLimit));
    EXPECT_EQ(requester.mainFrame->loadedUrls.back(), QStringLiteral("http://a/%1").arg(PopupRateLimit::kLimit - 1));
    const std::string dropped = "str   =   OnBeforePopup: more than 20 pop-ups in 10 s, the rest dropped\n ";
    // find equal to rfind, and not npos: the drop message is written exactly once for the whole
    // burst.
    EXPECT_EQ(trace.find(dropped), trace.rfind(dropped));
    EXPECT_NE(trace.find(dropped), std::string::npos);
}

TEST(PopupRateLimitTest, APeriodAfterItsStartMoreMayLoad)
{
    // The clock starts at a default time point and moves only when the test adds to now.
    auto now = std::chrono::steady_clock::time_point();
    PopupRateLimit rate([&] { return now; });
    int allowed = 0;
    const auto burst = [&] {
        allowed = 0;
        const std::string trace = Traced([&] {
            for (int i = 0; i < 300; ++i)
                allowed += rate.Allow() ? 1 : 0;
        });
        // Returns 1 if the burst wrote any trace line, 0 if it stayed silent.
        return trace.empty() ? 0 : 1;
    };
    EXPECT_EQ(burst(), 1);
    EXPECT_EQ(allowed, PopupRateLimit::kLimit);
    // One millisecond short of a period after the first burst, nothing is allowed and no new line
    // is traced. At exactly kPeriod the count restarts, allowing kLimit more and tracing once
    // again.
    now += PopupRateLimit::kPeriod - std::chrono::milliseconds(1);
    EXPECT_EQ(burst(), 0) << "one line for the period";
    EXPECT_EQ(allowed, 0);
    now += std::chrono::milliseconds(1);
    EXPECT_EQ(burst(), 1);
    EXPECT_EQ(allowed, PopupRateLimit::kLimit);
}

INSTANTIATE_TEST_SUITE_P(BothClients, PopupPolicyTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "ChromeLoginHandle" : "ChromeBackHandle";
                         });

}  // namespace
}  // namespace quillon
