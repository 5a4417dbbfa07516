/*
 * Runs every browser on one disk profile kept under the storage path, which serves the
 * pulled-results scheme, keeps cookies on disk and has its cookie writes tracked. CreateBrowser
 * builds each QtBrowser, holds a shared pointer to it in m_browsers until its closed signal
 * removes it, and then starts it. A download from any page of the profile is passed to the browser
 * that owns that page and is then cancelled. Destruction closes every browser, deletes the profile
 * and then waits, at most two seconds, for the cookie store to be written.
 */
#include "engine/qt/qt_engine.h"

#include "engine/qt/browser_page.h"
#include "engine/qt/cookie_writes.h"
#include "engine/qt/pulled_results.h"

#include <QApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <unistd.h>

namespace quillon {

namespace {

// Long enough for the engine's network thread to close the cookie store,
// short enough that a close never seems to hang.
constexpr std::chrono::seconds kCookieWriteBound(2);

}  // namespace

void QtEngine::RegisterSchemes()
{
    PulledResults::RegisterScheme();
}

QtEngine::QtEngine(const QString& storagePath, QObject* parent)
    : QObject(parent),
      m_profile(new QWebEngineProfile(QStringLiteral("Webkit"), this)),
      m_pulledResults(new PulledResults(this))
{
    // The scheme is the one RegisterSchemes made known before the application object existed.
    m_profile->installUrlSchemeHandler(PulledResults::kScheme, m_pulledResults);
    m_profile->setPersistentStoragePath(storagePath);
    m_profile->setCachePath(storagePath + QStringLiteral("/Cache"));
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    m_cookieWrites = new CookieWrites(m_profile->cookieStore(), storagePath + QStringLiteral("/Cookies"), this);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &QtEngine::OnDownloadRequested);
}

QtEngine::~QtEngine()
{
    // Pages go before their profile, which then writes its cookie store.
    for (const auto& browser : m_browsers)
        browser->CloseBrowser(true);
    // Drops the engine's references to the browsers before the profile they use is deleted.
    m_browsers.clear();
    delete m_profile;
    m_cookieWrites->WaitUntilWritten(kCookieWriteBound);
}

void QtEngine::CreateBrowser(QWidget* parent, const QRect& rect, std::shared_ptr<BrowserClient> client,
                             const QString& url, bool servesExtension)
{
    auto browser = std::make_shared<QtBrowser>(m_profile, m_pulledResults, parent, rect, std::move(client), m_reporter);
    // Called before Start, so the extension is in place for the first load.
    if (servesExtension)
        browser->ServeExtension(m_extension, QUrl(url));
    // Queued, so the erase runs after the closed signal has returned; erasing could drop the last
    // reference and destroy the browser while it is still emitting. The lambda captures the raw
    // pointer, so the connection does not keep the browser alive.
    connect(browser.get(), &QtBrowser::closed, this, [this, raw = browser.get()] {
        std::erase_if(m_browsers, [raw](const auto& b) { return b.get() == raw; });
    }, Qt::QueuedConnection);
    // Stored before Start, so the browser is already listed for download routing and close removal
    // when it begins loading.
    m_browsers.push_back(browser);
    browser->Start(url);
}

void QtEngine::RegisterExtension(const QString& name, const QString& source, NativeHandler* handler)
{
    (void)name;  // one extension per engine; its name only identifies it to the caller
    // A later call replaces this extension for browsers created after it.
    m_extension = {source, handler};
}

// Index 0 always stays with the program, even if it starts with "--". For example, ["app",
// "--foo", "x"] becomes ["app", "x", "--webEngineArgs", "--foo"]. Arguments that already contain
// the separator are returned unchanged.
QStringList QtEngine::EngineCommandLine(const QStringList& arguments)
{
    static const QString separator = QStringLiteral("--webEngineArgs");
    if (arguments.contains(separator))
        return arguments;
    QStringList program;
    QStringList switches;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        (i > 0 && arguments[i].startsWith(QLatin1String("--")) ? switches : program) << arguments[i];
    return program << separator << switches;
}

bool QtEngine::SandboxRefusesRoot(const QStringList& commandLine)
{
    static const QString noSandbox = QStringLiteral("--no-sandbox");
    // Only an entry exactly equal to "--no-sandbox" counts; repeated spaces just give empty
    // entries.
    const QStringList flags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' '));
    return geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") &&
           !commandLine.contains(noSandbox) && !flags.contains(noSandbox);
}

int QtEngine::RunMessageLoop()
{
    return QApplication::exec();
}

void QtEngine::QuitMessageLoop()
{
    QApplication::quit();
}

void QtEngine::OnDownloadRequested(QWebEngineDownloadRequest* download)
{
    // Every browser whose page matches is told. The cancel below runs even when none matches.
    for (const auto& browser : m_browsers) {
        if (browser->Page() == download->page())
            browser->OnDownload(download->suggestedFileName());
    }
    // Never accepted, so nothing is saved.
    download->cancel();
}

}  // namespace quillon
