/*
 * Tests ChromeLoginHandle, a client built without an engine that registers itself in
 * g_pLoginHandle and holds a done mark. StartLogin sets the mark and then loads about:blank
 * followed by the given address in the main frame; if no browser exists yet, the load waits for
 * OnAfterCreated. OnAddressChange emits doneMarkFound when the address contains the mark, and
 * OnLoadEnd hands every load on through loadEnded. Unlike ChromeBackHandle, it leaves context
 * menus and downloads alone and never asks the engine to quit.
 */
#include "clients/chrome_login_handle.h"
#include "engine/fake/fake_engine.h"
#include "platform/code_page.h"
#include "traced.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// Notes which done mark was in force when each load was asked for.
class MarkRecordingFrame : public FakeFrame
{
public:
    // Records the client's current mark at each load, so a test can tell whether the mark was set
    // before the loads began.
    void LoadURL(const QString& url) override
    {
        FakeFrame::LoadURL(url);
        // "(no client)" is recorded if no login client is registered at load time.
        marksAtLoad.push_back(g_pLoginHandle ? g_pLoginHandle->DoneMark() : std::string("(no client)"));
    }
    std::vector<std::string> marksAtLoad;
};

class ChromeLoginHandleTest : public testing::Test
{
protected:
    void CreateBrowser()
    {
        // The creation trace is dropped here; one test checks it separately.
        Traced([&] { m_engine.CreateBrowser(nullptr, {}, m_client, QString(), false); });
    }
    // at(0) throws if no browser has been created yet.
    FakeBrowser& Browser() { return *m_engine.browsers.at(0).browser; }
    std::vector<QString> MainFrameLoads() { return Browser().mainFrame->loadedUrls; }

    FakeEngine m_engine;
    // Unlike the back handle, this client is built without the engine.
    std::shared_ptr<ChromeLoginHandle> m_client = std::make_shared<ChromeLoginHandle>();
};

TEST_F(ChromeLoginHandleTest, RemembersItsBrowserWithItsOwnTraceLine)
{
    EXPECT_EQ(g_pLoginHandle, m_client.get());
    EXPECT_EQ(m_client->GetBrowser(), nullptr);
    EXPECT_EQ(m_client->GetBrowserHwnd(), nullptr);
    EXPECT_EQ(m_client->DoneMark(), "");

    // This client writes a single start line carrying its own class name, with no end line.
    EXPECT_EQ(Traced([&] { m_engine.CreateBrowser(nullptr, {}, m_client, QString(), false); }),
              "ChromeLoginHandle str   =   OnAfterCreated START\n ");
    EXPECT_EQ(m_client->GetBrowser(), m_engine.browsers[0].browser);
    EXPECT_EQ(m_client->GetBrowserHwnd(), Browser().window.get());
    // With no StartLogin pending, creating the browser loads nothing.
    EXPECT_TRUE(MainFrameLoads().empty());

    // Gone with the last reference to it.
    m_client.reset();
    EXPECT_NE(g_pLoginHandle, nullptr);
    m_engine.browsers.clear();
    EXPECT_EQ(g_pLoginHandle, nullptr);
}

TEST_F(ChromeLoginHandleTest, StartLoginSetsTheMarkThenLoadsBlankThenTheAddress)
{
    CreateBrowser();
    auto frame = std::make_shared<MarkRecordingFrame>();
    // The main frame is replaced before StartLogin so that the loads reach the recording frame.
    Browser().mainFrame = frame;

    EXPECT_EQ(Traced([&] { m_client->StartLogin("http://127.0.0.1/login", "login-done"); }), "");
    EXPECT_EQ(frame->loadedUrls, (std::vector<QString>{"about:blank", "http://127.0.0.1/login"}));
    // Both loads saw the new mark, so it was in force before the first load.
    EXPECT_EQ(frame->marksAtLoad, (std::vector<std::string>{"login-done", "login-done"}));

    // An empty mark replaces the old one, and the blank page and the new address are appended
    // after the first two loads, making four.
    m_client->StartLogin("http://127.0.0.1/again", "");
    EXPECT_EQ(m_client->DoneMark(), "");
    EXPECT_EQ(frame->loadedUrls.size(), 4u);
    EXPECT_EQ(frame->loadedUrls[2], "about:blank");
    EXPECT_EQ(frame->loadedUrls[3], "http://127.0.0.1/again");
}

TEST_F(ChromeLoginHandleTest, AddressKeepsItsCharacters)
{
    CreateBrowser();
    const QString address = QStringLiteral("http://例子.测试/登录?q=中文&x=1");
    // StartLogin takes narrow GBK strings; the frame receives the address back as the same
    // QString, so it survives the round trip through ToNarrow.
    m_client->StartLogin(ToNarrow(address), ToNarrow(QStringLiteral("成功")));
    EXPECT_EQ(MainFrameLoads(), (std::vector<QString>{"about:blank", address}));
    // The mark is kept as the narrow bytes StartLogin was given.
    EXPECT_EQ(m_client->DoneMark(), "\xB3\xC9\xB9\xA6");
}

TEST_F(ChromeLoginHandleTest, StartLoginBeforeTheBrowserLoadsOnceItExists)
{
    m_client->StartLogin("http://127.0.0.1/first", "first-mark");
    // Before a browser exists, a second StartLogin replaces the first: only its mark and address
    // are kept.
    m_client->StartLogin("http://127.0.0.1/login", "login-done");
    EXPECT_EQ(m_client->DoneMark(), "login-done");

    CreateBrowser();
    // The pending login runs when the browser is created, loading only the last address.
    EXPECT_EQ(MainFrameLoads(), (std::vector<QString>{"about:blank", "http://127.0.0.1/login"}));

    // Only once: a later browser (none is ever made, but the client copes) loads nothing.
    auto other = std::make_shared<FakeBrowser>();
    Traced([&] { m_client->OnAfterCreated(other); });
    // The pending login is consumed by its first use.
    EXPECT_TRUE(other->mainFrame->loadedUrls.empty());
}

TEST_F(ChromeLoginHandleTest, StartLoginAfterTheBrowserClosedLoadsNothing)
{
    CreateBrowser();
    // Without a main frame, StartLogin still sets the mark but loads nothing.
    Browser().hasMainFrame = false;
    m_client->StartLogin("http://127.0.0.1/login", "login-done");
    EXPECT_EQ(m_client->DoneMark(), "login-done");
    EXPECT_TRUE(MainFrameLoads().empty());
}

TEST_F(ChromeLoginHandleTest, AddressContainingTheMarkEndsTheLogin)
{
    CreateBrowser();
    // The spy counts doneMarkFound emissions for each case.
    QSignalSpy done(m_client.get(), &ChromeLoginHandle::doneMarkFound);
    FakeFrame sub(QStringLiteral("http://localhost/frames/child"), false);
    struct Case
    {
        const char* mark;
        QString address;
        Frame* frame;
        bool found;
    };
    // Matching is case-sensitive and works in subframes too. An empty mark is found in any
    // address, even an empty one. A GBK mark matches a Unicode address, and a percent-encoded mark
    // matches the decoded address, and the reverse.
    const Case cases[] = {
        {"login-done", "http://127.0.0.1/login", Browser().mainFrame.get(), false},
        {"login-done", "http://127.0.0.1/login/done?state=login-done", Browser().mainFrame.get(), true},
        {"login-done", "http://localhost/child?login-done", &sub, true},
        {"LOGIN-DONE", "http://127.0.0.1/login/done?state=login-done", Browser().mainFrame.get(), false},
        {"", "about:blank", Browser().mainFrame.get(), true},
        {"", "", Browser().mainFrame.get(), true},
        {"\xB3\xC9\xB9\xA6", QStringLiteral("http://a/登录成功"), Browser().mainFrame.get(), true},
        {"\xB3\xC9\xB9\xA6", QStringLiteral("http://a/登录"), Browser().mainFrame.get(), false},
        // A mark matches the address as it goes on the wire or as it reads,
        // whichever form the engine gave it in.
        {"x=%E4%B8%AD", QStringLiteral("http://a/?x=中"), Browser().mainFrame.get(), true},
        {"x=%E4%B8%AD", QStringLiteral("http://localhost/child?x=%E4%B8%AD"), &sub, true},
        {"a%20b", QStringLiteral("http://a/a b"), Browser().mainFrame.get(), true},
        {"x=\xD6\xD0", QStringLiteral("http://localhost/child?x=%E4%B8%AD"), &sub, true},
        {"/a b", QStringLiteral("http://localhost/a%20b"), &sub, true},
    };
    for (const Case& c : cases) {
        // StartLogin is called for each case to set that case's mark, and the spy is cleared so
        // that only this address change is counted.
        m_client->StartLogin("http://start.example/", c.mark);
        done.clear();
        const std::string trace =
            Traced([&] { m_client->OnAddressChange(*m_client->GetBrowser(), *c.frame, c.address); });
        // OnAddressChange traces the address as UTF-8 whether or not it matches.
        EXPECT_EQ(trace, "str   =   " + c.address.toStdString() + "\n ");
        EXPECT_EQ(done.count(), c.found ? 1 : 0) << c.address.toStdString() << " / " << c.mark;
    }
}

TEST_F(ChromeLoginHandleTest, EveryLoadEndIsHandedOnOnce)
{
    CreateBrowser();
    QSignalSpy ended(m_client.get(), &ChromeLoginHandle::loadEnded);
    const std::shared_ptr<Frame> main = Browser().mainFrame;
    const auto sub = std::make_shared<FakeFrame>(QStringLiteral("http://localhost/frames/child"), false);
    // Subframes and every status code, including 0 and a negative one, are forwarded without
    // filtering.
    const std::pair<std::shared_ptr<Frame>, int> loads[] = {{sub, 200}, {main, 200}, {main, 404}, {main, 0},
                                                            {main, -105}};
    for (const auto& load : loads) {
        EXPECT_EQ(Traced([&] { m_client->OnLoadEnd(*m_client->GetBrowser(), load.first, load.second); }),
                  "str   =   ChromeLoginHandle::OnLoadEnd\n ");
    }
    ASSERT_EQ(ended.count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ended[i][0].value<std::shared_ptr<Frame>>(), loads[i].first) << i;
}

TEST_F(ChromeLoginHandleTest, ContextMenuAndDownloadsAreTheEngines)
{
    CreateBrowser();
    class Menu : public ContextMenuModel
    {
    public:
        void Clear() override { cleared = true; }
        bool cleared = false;
    } menu;
    // Neither callback traces anything, and the menu is left uncleared.
    EXPECT_EQ(Traced([&] {
                  m_client->OnBeforeContextMenu(Browser(), menu);
                  m_client->OnBeforeDownload(Browser(), QStringLiteral("orders.csv"));
              }),
              "");
    EXPECT_FALSE(menu.cleared);
}

TEST_F(ChromeLoginHandleTest, ClosingDoesNotEndTheProgram)
{
    CreateBrowser();
    EXPECT_EQ(Traced([&] {
                  // Close is allowed and the client is marked closing, but no quit is requested
                  // and the browser is kept.
                  EXPECT_FALSE(m_client->DoClose(Browser()));
                  m_client->OnBeforeClose(Browser());
              }),
              "");
    EXPECT_TRUE(m_client->IsClosing());
    EXPECT_EQ(m_engine.quitRequests, 0);
    EXPECT_EQ(m_client->GetBrowser(), m_engine.browsers[0].browser);
}

TEST_F(ChromeLoginHandleTest, NavigationsProceedWithATraceLine)
{
    CreateBrowser();
    bool cancelled = true;
    // Navigation is traced exactly as by the back handle and never cancelled.
    EXPECT_EQ(Traced([&] { cancelled = m_client->OnBeforeBrowse(Browser(), *Browser().mainFrame,
                                                                QStringLiteral("http://a/")); }),
              "str   =   OnBeforeBrowse start\n ");
    EXPECT_FALSE(cancelled);
}

}  // namespace
}  // namespace quillon
