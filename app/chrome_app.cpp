/*
 * Sets up the program's side of the engine in two steps. OnBeforeCommandLineProcessing appends
 * media switches to the engine's command line. OnContextInitialized runs once the engine is up: it
 * builds the main and login windows, registers the page's extension (whose handler holds both
 * windows) and opens a browser in each window. The main browser gets either the configured start
 * address or the program's own no-start page; the login browser starts with no address. F12 opens
 * developer tools only when the settings enable it.
 */
#include "app/chrome_app.h"

#include "app/no_start_page.h"
#include "bridge/client_v8_extension_handler.h"
#include "clients/chrome_back_handle.h"
#include "clients/chrome_login_handle.h"
#include "engine/engine.h"
#include "platform/config_file.h"
#include "platform/window_placement.h"
#include "windows/cdlg_login.h"
#include "windows/cvelmora_dlg.h"
#include "windows/layout.h"

#include <QShortcut>

namespace quillon {

namespace {

// One engine switch, written on the command line as --name=value.
struct Switch
{
    const char* name;
    const char* value;
};

constexpr Switch kMediaSwitches[] = {
    {"enable-decoder", "rv10,rv20,rv30,rv40,cook,h263,h263i,mpeg4,msmpeg4v1,msmpeg4v2,msmpeg4v3,amrnb,amrwb,ac3,flv"},
    {"enable-demuxer", "rm,mpegvideo,avi,avisynth,h263,aac,amr,ac3,flv,mpegts,mpegtsraw"},
    {"enable-parser", "mpegvideo,rv30,rv40,h263,mpeg4video,ac3"},
};

// F12 in the main window, as in a browser (the page then no longer sees that key).
void AddDevToolsKey(QWidget* mainDlg)
{
    // The main window is the shortcut's parent and deletes it. g_pBackHandle is read at each
    // press, so a press while it or its browser is null does nothing.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F12), mainDlg);
    QObject::connect(key, &QShortcut::activated, [] {
        if (const auto browser = g_pBackHandle ? g_pBackHandle->GetBrowser() : nullptr)
            browser->ShowDevTools();
    });
}

}  // namespace

ChromeApp::ChromeApp() = default;

ChromeApp::~ChromeApp() = default;

void ChromeApp::OnBeforeCommandLineProcessing(QStringList& commandLine) const
{
    // Each entry becomes one argument, e.g. {"enable-parser", "mpegvideo,..."} gives
    // "--enable-parser=mpegvideo,...".
    for (const Switch& s : kMediaSwitches)
        commandLine << QStringLiteral("--%1=%2").arg(QLatin1String(s.name), QLatin1String(s.value));
}

void ChromeApp::OnContextInitialized(Engine& engine, const Settings& settings)
{
    m_pMainDlg = std::make_unique<CVelmoraDlg>();
    // The browser area below is taken from the window's rect() after this resize.
    m_pMainDlg->resize(kDefaultWindowWidth, kDefaultWindowHeight);
    m_pMainDlg->show();
    CenterWindow(m_pMainDlg.get());
    // engine is captured by reference, so the main window must not emit quitRequested after the
    // engine is destroyed.
    QObject::connect(m_pMainDlg.get(), &CVelmoraDlg::quitRequested, [&engine] { engine.QuitMessageLoop(); });
    if (settings.devTools)
        AddDevToolsKey(m_pMainDlg.get());

    // The login window is sized and centred here but not shown; Login shows it when the page asks.
    m_pLoginDlg = std::make_unique<CDlgLogin>();
    m_pLoginDlg->resize(kDefaultWindowWidth, kDefaultWindowHeight);
    CenterWindow(m_pLoginDlg.get());

    // The page's functions reach both windows, so they exist before any page loads.
    OnWebKitInitialized(engine, settings);

    // Without a start address it can load, the main window says why on a page
    // of the program's own, which is no page of the app: it gets no functions.
    const QString noStartPage = NoStartPageAddress(settings, ConfigFileCandidates());
    const QString address = noStartPage.isEmpty() ? settings.startUrl : noStartPage;
    // The last argument is true only when the configured start address is the one loaded.
    engine.CreateBrowser(m_pMainDlg.get(), BrowserArea(m_pMainDlg->rect()),
                         std::make_shared<ChromeBackHandle>(engine, address), address, noStartPage.isEmpty());

    auto loginHandle = std::make_shared<ChromeLoginHandle>();
    // When the login page shows its done mark, the login window hides.
    QObject::connect(loginHandle.get(), &ChromeLoginHandle::doneMarkFound, m_pLoginDlg.get(), &QWidget::hide);
    QObject::connect(loginHandle.get(), &ChromeLoginHandle::loadEnded, &ClientV8ExtensionHandler::LoginEnd);
    // The login browser starts with no address and has nothing to show until the page calls Login.
    engine.CreateBrowser(m_pLoginDlg.get(), BrowserArea(m_pLoginDlg->rect()), loginHandle, QString(), false);
}

void ChromeApp::OnWebKitInitialized(Engine& engine, const Settings& settings)
{
    // Created only once, so a repeated call registers the extension again with the same handler.
    // The handler keeps raw pointers to both windows, so they must already exist.
    if (!m_pV8Handler)
        m_pV8Handler =
            std::make_unique<ClientV8ExtensionHandler>(m_pMainDlg.get(), m_pLoginDlg.get(), settings.request);
    engine.RegisterExtension(QString::fromLatin1(ClientV8ExtensionHandler::kExtensionName),
                             QString::fromLatin1(ClientV8ExtensionHandler::kExtensionSource), m_pV8Handler.get());
}

}  // namespace quillon
