/*
 * Tests ChromeBackHandle against FakeEngine. Each test gets a fresh client, which registers itself
 * in g_pBackHandle, and usually creates one browser through the engine before calling the client's
 * callbacks directly. Traced captures the trace lines a call writes so they can be compared
 * exactly. The tests check that the client keeps the latest browser handed to it, that closing
 * asks the engine to quit only at OnBeforeClose, that context menus are emptied, and that
 * navigations, loads and downloads are only traced.
 */
#include "clients/chrome_back_handle.h"
#include "engine/fake/fake_engine.h"
#include "traced.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

class CountingMenu : public ContextMenuModel
{
public:
    void Clear() override { ++clears; }
    int clears = 0;
};

class ChromeBackHandleTest : public testing::Test
{
protected:
    FakeEngine m_engine;
    // m_engine is declared first so it is built before the client that takes it by reference, and
    // destroyed after it.
    std::shared_ptr<ChromeBackHandle> m_client = std::make_shared<ChromeBackHandle>(m_engine);
};

TEST_F(ChromeBackHandleTest, RemembersItsBrowserOnceCreated)
{
    // Constructing the client is enough to set the global pointer; with no browser yet, the
    // browser, its window and the closing flag are all unset.
    EXPECT_EQ(g_pBackHandle, m_client.get());
    EXPECT_EQ(m_client->GetBrowser(), nullptr);
    EXPECT_EQ(m_client->GetBrowserHwnd(), nullptr);
    EXPECT_FALSE(m_client->IsClosing());

    // CreateBrowser calls OnAfterCreated before it returns, so its start and end lines land in
    // this trace; each line is prefixed "str   =   " and followed by a newline and a space.
    const std::string trace = Traced([&] { m_engine.CreateBrowser(nullptr, {}, m_client, QString(), true); });
    EXPECT_EQ(trace, "str   =   OnAfterCreated START\n str   =   OnAfterCreated End\n ");
    const auto& browser = m_engine.browsers[0].browser;
    EXPECT_EQ(m_client->GetBrowser(), browser);
    // The window handle is the fake browser's window pointer.
    EXPECT_EQ(m_client->GetBrowserHwnd(), browser->window.get());

    // A later browser replaces the earlier one.
    auto other = std::make_shared<FakeBrowser>();
    Traced([&] { m_client->OnAfterCreated(other); });
    EXPECT_EQ(m_client->GetBrowser(), other);

    // Gone with the last reference to it.
    m_client.reset();
    EXPECT_NE(g_pBackHandle, nullptr);
    m_engine.browsers.clear();
    EXPECT_EQ(g_pBackHandle, nullptr);
}

TEST_F(ChromeBackHandleTest, ClosingEndsTheMessageLoop)
{
    m_engine.CreateBrowser(nullptr, {}, m_client, QString(), true);
    FakeBrowser& browser = *m_engine.browsers[0].browser;

    // DoClose returns false and only marks the client as closing; the quit request waits for
    // OnBeforeClose.
    EXPECT_FALSE(m_client->DoClose(browser));
    EXPECT_TRUE(m_client->IsClosing());
    EXPECT_EQ(m_engine.quitRequests, 0);
    m_client->OnBeforeClose(browser);
    EXPECT_EQ(m_engine.quitRequests, 1);
    EXPECT_TRUE(m_client->IsClosing());
    // The browser reference survives the close.
    EXPECT_EQ(m_client->GetBrowser(), m_engine.browsers[0].browser);
}

TEST_F(ChromeBackHandleTest, ContextMenuIsEmptied)
{
    m_engine.CreateBrowser(nullptr, {}, m_client, QString(), true);
    CountingMenu menu;
    EXPECT_EQ(Traced([&] { m_client->OnBeforeContextMenu(*m_client->GetBrowser(), menu); }),
              "str   =   OnBeforeContextMenu start\n ");
    EXPECT_EQ(menu.clears, 1);
}

TEST_F(ChromeBackHandleTest, EveryNavigationProceedsWithATraceLine)
{
    m_engine.CreateBrowser(nullptr, {}, m_client, QString(), true);
    FakeFrame sub(QStringLiteral("http://localhost/frames/child"), false);
    for (Frame* frame : {static_cast<Frame*>(m_engine.browsers[0].browser->mainFrame.get()),
                         static_cast<Frame*>(&sub)}) {
        // Starting at true means the check below proves the call wrote false.
        bool cancelled = true;
        EXPECT_EQ(Traced([&] { cancelled = m_client->OnBeforeBrowse(*m_client->GetBrowser(), *frame,
                                                                    QStringLiteral("http://a/")); }),
                  "str   =   OnBeforeBrowse start\n ");
        EXPECT_FALSE(cancelled);
    }
}

TEST_F(ChromeBackHandleTest, EachFrameTracesItsLoadStartAndEnd)
{
    m_engine.CreateBrowser(nullptr, {}, m_client, QString(), true);
    Browser& browser = *m_client->GetBrowser();
    const auto main = std::make_shared<FakeFrame>(QStringLiteral("http://127.0.0.1/frames/same"), true);
    const auto sub = std::make_shared<FakeFrame>(QStringLiteral("http://localhost/frames/child?name=登录"), false);

    // OnLoadStart and OnLoadEnd each trace only the frame's address, whatever the status code and
    // whether or not it is the main frame, so four calls give four lines in call order.
    const std::string trace = Traced([&] {
        m_client->OnLoadStart(browser, *main);
        m_client->OnLoadStart(browser, *sub);
        m_client->OnLoadEnd(browser, sub, 404);
        m_client->OnLoadEnd(browser, main, 200);
    });
    // The query's Chinese characters appear in the trace as their UTF-8 bytes.
    EXPECT_EQ(trace, "str   =   http://127.0.0.1/frames/same\n "
                     "str   =   http://localhost/frames/child?name=\xE7\x99\xBB\xE5\xBD\x95\n "
                     "str   =   http://localhost/frames/child?name=\xE7\x99\xBB\xE5\xBD\x95\n "
                     "str   =   http://127.0.0.1/frames/same\n ");
}

TEST_F(ChromeBackHandleTest, DownloadsAreOnlyTraced)
{
    m_engine.CreateBrowser(nullptr, {}, m_client, QString(), true);
    // Apart from its start line, the download callback has no effect the test can see.
    EXPECT_EQ(Traced([&] { m_client->OnBeforeDownload(*m_client->GetBrowser(), QStringLiteral("orders.csv")); }),
              "str   =   OnBeforeDownload start\n ");
}

}  // namespace
}  // namespace quillon
