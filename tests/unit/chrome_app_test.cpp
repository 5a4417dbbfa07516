/*
 * Checks the application object that sets up the engine. It covers the switches it appends to the
 * command line and the one-line script extension it registers. It also covers the two browsers it
 * creates once the context is initialised, with their parent dialogs, areas, addresses and client
 * handles. Other tests cover the own page shown when the start address cannot be used, and the
 * single quit request sent when the main window closes. Each test uses a fake engine that records
 * what the app asked of it, so the checks read those records rather than a running browser.
 */
#include "app/chrome_app.h"
#include "bridge/client_v8_extension_handler.h"
#include "clients/chrome_back_handle.h"
#include "clients/chrome_login_handle.h"
#include "engine/fake/fake_engine.h"
#include "windows/cdlg_login.h"
#include "windows/cvelmora_dlg.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(ChromeAppTest, AddsTheMediaSwitchesInOrder)
{
    // The user's own switch stays in place, and the app's three switches are appended after it in
    // a fixed order.
    QStringList commandLine{QStringLiteral("Quillon"), QStringLiteral("--user-switch")};
    ChromeApp().OnBeforeCommandLineProcessing(commandLine);
    EXPECT_EQ(commandLine,
              (QStringList{QStringLiteral("Quillon"), QStringLiteral("--user-switch"),
                           QStringLiteral("--enable-decoder=rv10,rv20,rv30,rv40,cook,h263,h263i,mpeg4,msmpeg4v1,"
                                          "msmpeg4v2,msmpeg4v3,amrnb,amrwb,ac3,flv"),
                           QStringLiteral("--enable-demuxer=rm,mpegvideo,avi,avisynth,h263,aac,amr,ac3,flv,mpegts,"
                                          "mpegtsraw"),
                           QStringLiteral("--enable-parser=mpegvideo,rv30,rv40,h263,mpeg4video,ac3")}));
}

TEST(ChromeAppTest, ExtensionSourceIsTheOneLineThePageExpects)
{
    const std::string source = ClientV8ExtensionHandler::kExtensionSource;
    // Both the exact length and the absence of a newline are checked, so any edit to the extension
    // source must keep it on one line and change this count.
    EXPECT_EQ(source.size(), 763u);
    EXPECT_EQ(source.find('\n'), std::string::npos);
    EXPECT_EQ(std::string(ClientV8ExtensionHandler::kExtensionName), "v8/test");
}

TEST(ChromeAppTest, CreatesTheMainThenTheLoginBrowserBelowTheTitleStrip)
{
    FakeEngine engine;
    {
        Settings settings;
        settings.configFile = "/home/ann/.config/quillon/config.ini";
        settings.startUrl = QStringLiteral("http://127.0.0.1:8000/app/");
        ChromeApp app;
        app.OnContextInitialized(engine, settings);
        ASSERT_EQ(engine.browsers.size(), 2u);

        const auto& main = engine.browsers[0];
        EXPECT_EQ(main.parent, app.MainDlg());
        // Both browsers start 28 pixels down, below the title strip, and fill the rest of the 935
        // by 650 window: 650 minus 28 gives 622.
        EXPECT_EQ(main.rect, QRect(0, 28, 935, 622));
        EXPECT_EQ(main.url, settings.startUrl);
        EXPECT_TRUE(main.servesExtension);
        EXPECT_EQ(g_pBackHandle, main.client.get());
        EXPECT_TRUE(app.MainDlg()->isVisible());
        EXPECT_EQ(app.MainDlg()->size(), QSize(935, 650));

        const auto& login = engine.browsers[1];
        EXPECT_EQ(login.parent, app.LoginDlg());
        EXPECT_EQ(login.rect, QRect(0, 28, 935, 622));
        // The login browser starts with no address and is not given the extension.
        EXPECT_EQ(login.url, QString());
        EXPECT_FALSE(login.servesExtension);
        EXPECT_EQ(g_pLoginHandle, login.client.get());
        EXPECT_FALSE(app.LoginDlg()->isVisible());

        EXPECT_EQ(engine.extensionName, QStringLiteral("v8/test"));
        EXPECT_NE(engine.extensionHandler, nullptr);
    }
    // The global handles are expected to be null only once the app and the recorded browsers are
    // both gone.
    engine.browsers.clear();
    EXPECT_EQ(g_pBackHandle, nullptr);
    EXPECT_EQ(g_pLoginHandle, nullptr);
}

// Without a start address it can load, the main browser shows the program's
// own page (from the resource file), which is served no functions.
TEST(ChromeAppTest, WithoutAStartAddressTheMainBrowserShowsTheOwnPageWithoutFunctions)
{
    struct Case
    {
        const char* configFile;
        const char* startUrl;
        const char* query;
    };
    // Each case gives a config file, a start address and the query the own page must open with;
    // values are percent-encoded, so a space becomes %20, a plus %2B and a slash %2F.
    const Case cases[] = {
        {"", "", "missing=config&place="},
        {"/a b/config.ini", "", "missing=address&file=%2Fa%20b%2Fconfig.ini&place=%2Fa%20b%2Fconfig.ini"},
        {"/c+d/config.ini", "example.com/a?b=1",
         "missing=scheme&address=example.com%2Fa%3Fb%3D1&file=%2Fc%2Bd%2Fconfig.ini&place=%2Fc%2Bd%2Fconfig.ini"},
        // A host and port read as a scheme and a path.
        {"/e/config.ini", "localhost:8080/app", "missing=scheme&address=localhost%3A8080%2Fapp&file=%2Fe%2Fconfig.ini"},
    };
    for (const Case& c : cases) {
        FakeEngine engine;
        Settings settings;
        settings.configFile = c.configFile;
        settings.startUrl = QString::fromLatin1(c.startUrl);
        ChromeApp app;
        app.OnContextInitialized(engine, settings);
        const auto& main = engine.browsers[0];
        // Only the start is compared, so more may follow the expected query; the last case relies
        // on this, since it leaves out place.
        EXPECT_TRUE(main.url.startsWith(QStringLiteral("qrc:/pages/no_start_page.html?") + QLatin1String(c.query)))
            << main.url.toStdString();
        EXPECT_FALSE(main.servesExtension);
        // The page must also exist in the compiled resources at the path the address names.
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/pages/no_start_page.html")));
    }
}

// The window's close ends the engine's loop, as the main browser's does.
TEST(ChromeAppTest, TheMainWindowsCloseEndsTheEnginesLoop)
{
    FakeEngine engine;
    ChromeApp app;
    app.OnContextInitialized(engine, Settings());
    // The main browser's own close does not come into it.
    g_pBackHandle->DoClose(*g_pBackHandle->GetBrowser());
    app.MainDlg()->OnClose();
    // Exactly one request, so the earlier DoClose call added none.
    EXPECT_EQ(engine.quitRequests, 1);
    // Closing the main window also asks the second, login browser to close once, with a true
    // argument.
    EXPECT_EQ(engine.browsers[1].browser->closeRequests, std::vector<bool>{true});
}

}  // namespace
}  // namespace quillon
