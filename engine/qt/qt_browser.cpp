#include "engine/qt/qt_browser.h"

#include "engine/qt/browser_page.h"
#include "engine/qt/browser_view.h"
#include "engine/qt/frame_reporter.h"
#include "engine/qt/native_channel.h"
#include "engine/qt/origin.h"
#include "engine/qt/qt_frames.h"
#include "engine/qt/request_header_interceptor.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace quillon {

namespace {

const QString kChannelScriptName = QStringLiteral("quillon-extension");
const QString kBlank = QStringLiteral("about:blank");
// about:blank ends at once; this only bounds a load whose end the engine never reports.
constexpr int kBlankLoadDeadlineMs = 2000;
constexpr int kAbortedErrorCode = -3;

// Lets Qt's side (network, timers, windows) run until `over` or for a short
// while, whichever comes first. Returns `over`.
bool WaitAWhile(const std::function<bool()>& over)
{
    constexpr int kSliceMs = 20;
    QTimer slice;
    slice.setSingleShot(true);
    slice.start(kSliceMs);
    while (!over() && slice.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return over();
}

WindowOpenDisposition DispositionOf(QWebEngineNewWindowRequest::DestinationType destination)
{
    switch (destination) {
    case QWebEngineNewWindowRequest::InNewTab:
        return WindowOpenDisposition::NewForegroundTab;
    case QWebEngineNewWindowRequest::InNewBackgroundTab:
        return WindowOpenDisposition::NewBackgroundTab;
    case QWebEngineNewWindowRequest::InNewDialog:
        return WindowOpenDisposition::NewPopup;
    case QWebEngineNewWindowRequest::InNewWindow:
        return WindowOpenDisposition::NewWindow;
    }
    return WindowOpenDisposition::Unknown;
}

QWebEngineScript MakeScript(const QString& name, const QString& source, QWebEngineScript::ScriptWorldId world)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(true);
    return script;
}

}  // namespace

QtBrowser::QtBrowser(QWebEngineProfile* profile, QWidget* parent, const QRect& rect,
                     std::shared_ptr<BrowserClient> client, const FrameReporter& reporter)
    : m_view(new BrowserView(this, parent)),
      m_client(std::move(client)),
      m_reporter(reporter)
{
    m_page = new BrowserPage(profile, this, m_view);
    m_headerInterceptor = new RequestHeaderInterceptor(m_page);
    m_page->setUrlRequestInterceptor(m_headerInterceptor);
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_page->scripts().insert(
        MakeScript(QStringLiteral("quillon-frames"), reporter.Script(), QWebEngineScript::ApplicationWorld));
    m_view->setPage(m_page);
    m_view->setGeometry(rect);
    m_view->show();

    connect(m_page, &QWebEnginePage::loadingChanged, this, &QtBrowser::OnLoadingChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &QtBrowser::OnNewWindow);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (m_client)
            m_client->OnAddressChange(*this, *m_mainFrame, url.toString());
    });
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, [this] { CloseBrowser(false); });
    m_mainFrame = std::make_shared<QtMainFrame>(this);

    m_blankDeadline.setSingleShot(true);
    m_blankDeadline.setInterval(kBlankLoadDeadlineMs);
    connect(&m_blankDeadline, &QTimer::timeout, this, &QtBrowser::ReleaseWaitingLoads);
}

QtBrowser::~QtBrowser()
{
    delete m_view;
}

void QtBrowser::ServeExtension(const Extension& extension, const QUrl& startUrl)
{
    m_extension = extension;
    TrustOrigin(startUrl);
}

void QtBrowser::Start(const QString& url)
{
    if (m_client)
        m_client->OnAfterCreated(shared_from_this());
    if (!url.isEmpty())
        Navigate(url);
}

std::shared_ptr<Frame> QtBrowser::GetMainFrame()
{
    return m_closed ? nullptr : m_mainFrame;
}

QWidget* QtBrowser::GetWindowHandle() const
{
    return m_view;
}

BrowserPage* QtBrowser::Page() const
{
    return m_page;
}

void QtBrowser::CloseBrowser(bool forceClose)
{
    (void)forceClose;  // nothing here runs unload handlers that could refuse
    if (m_closing || m_closed)
        return;
    m_closing = true;
    if (m_client && m_client->DoClose(*this)) {
        m_closing = false;
        return;
    }
    if (m_promptDepth == 0)
        FinishClose();
}

void QtBrowser::FinishClose()
{
    m_closed = true;
    m_waitingLoads.clear();
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    // The client may hold the last reference to this browser.
    auto self = shared_from_this();
    if (auto client = std::move(m_client))
        client->OnBeforeClose(*this);
    emit closed();
}

QString QtBrowser::Url() const
{
    if (!m_view)
        return {};
    // The page takes a new address only once the load commits; the frame's
    // address is the one it is loading from the load's start.
    return m_loadingUrl.isEmpty() ? m_page->url().toString() : m_loadingUrl;
}

void QtBrowser::Navigate(const QString& url)
{
    if (!m_view)
        return;
    const QUrl target(url);
    if (target.toString() == kBlank) {
        // The engine asks nobody before it shows about:blank.
        if (!AcceptNavigation(target, false, true))
            return;
        m_loadingBlank = true;
        m_waitingLoads.clear();
        m_blankDeadline.start();
        m_page->load(target);
        return;
    }
    RunWhenBlankLoaded([this, target] { m_page->load(target); });
}

void QtBrowser::NavigateWithRequest(const Request& request)
{
    if (!m_view)
        return;
    QWebEngineHttpRequest httpRequest(QUrl(request.url),
                                      request.method == QLatin1String("POST") ? QWebEngineHttpRequest::Post
                                                                              : QWebEngineHttpRequest::Get);
    httpRequest.setPostData(request.postData);
    // The header lines go on the navigation's own request (the engine drops some given here).
    RunWhenBlankLoaded([this, httpRequest, request] {
        m_headerInterceptor->Expect(request);
        m_page->load(httpRequest);
    });
}

void QtBrowser::ReleaseWaitingLoads()
{
    if (!m_loadingBlank)
        return;
    m_loadingBlank = false;
    m_blankDeadline.stop();
    // Run them after the current load's own callbacks.
    QMetaObject::invokeMethod(this, [this, loads = std::exchange(m_waitingLoads, {})] {
        for (const auto& load : loads)
            load();
    }, Qt::QueuedConnection);
}

void QtBrowser::RunWhenBlankLoaded(std::function<void()> load)
{
    if (m_loadingBlank)
        m_waitingLoads.push_back(std::move(load));
    else
        load();
}

void QtBrowser::ShowHtml(const QString& html, const QString& url)
{
    if (!m_view)
        return;
    m_htmlUrl = url;
    m_page->setHtml(html, QUrl(url));
}

void QtBrowser::RunScript(const QString& code)
{
    if (m_view)
        m_page->runJavaScript(code, QWebEngineScript::MainWorld);
}

void QtBrowser::RequestSource(std::function<void(const QString&)> visitor)
{
    if (m_view)
        m_page->toHtml(std::move(visitor));
}

bool QtBrowser::OnPrompt(const QUrl& securityOrigin, const QString& message, const QString& payload,
                         QString* result, bool& handled)
{
    FrameReporter::Report report;
    if (m_reporter.Decode(message, payload, report)) {
        handled = true;
        if (!m_client)
            return false;
        QtSubFrame frame(report.url, report.source);
        if (report.event == FrameReporter::Event::Start) {
            m_client->OnLoadStart(*this, frame);
            m_client->OnAddressChange(*this, frame, report.url);
        } else {
            m_client->OnLoadEnd(*this, std::make_shared<QtSubFrame>(report.url, report.source), 0);
        }
        return false;
    }
    const bool isCall = message == NativeChannel::kMarker;
    if (!isCall && message != NativeChannel::kWaitMarker)
        return false;
    handled = true;
    if (!m_extension.handler || !m_trustedOrigins.contains(OriginOf(securityOrigin)))
        return false;
    if (isCall) {
        QString name;
        ScriptValueList arguments;
        if (!NativeChannel::DecodeCall(payload, name, arguments))
            return false;

        ++m_promptDepth;
        std::optional<ScriptValue> retval;
        const bool executed = m_extension.handler->Execute(name, arguments, retval);
        m_pendingCall = PendingCall{m_extension.handler->TakePendingWork(),
                                    NativeChannel::EncodeResult(executed, retval)};
        --m_promptDepth;
        if (m_closing && !m_closed && m_promptDepth == 0)
            FinishClose();
    }
    if (!m_pendingCall)
        return false;
    // The engine does nothing of its own while a prompt is open, so a call's
    // work is waited for in short slices, between which the page asks again.
    if (m_pendingCall->over && !WaitAWhile(m_pendingCall->over)) {
        *result = NativeChannel::kPendingReply;
        return true;
    }
    const std::optional<QString> reply = std::exchange(m_pendingCall, std::nullopt)->reply;
    if (!reply)
        return false;
    *result = *reply;
    return true;
}

bool QtBrowser::AcceptNavigation(const QUrl& url, bool isRedirect, bool isMainFrame)
{
    if (isMainFrame && isRedirect && !m_startLoaded && m_extension.handler)
        TrustOrigin(url);
    if (!m_client)
        return true;
    if (isMainFrame)
        return !m_client->OnBeforeBrowse(*this, *m_mainFrame, url.toString());
    QtSubFrame frame(url.toString(), {});
    return !m_client->OnBeforeBrowse(*this, frame, url.toString());
}

void QtBrowser::TrustOrigin(const QUrl& url)
{
    const QString origin = OriginOf(url);
    if (origin.isEmpty() || m_trustedOrigins.contains(origin))
        return;
    m_trustedOrigins.append(origin);
    InstallChannelScript();
}

void QtBrowser::InstallChannelScript()
{
    QWebEngineScriptCollection& scripts = m_page->scripts();
    for (const QWebEngineScript& old : scripts.find(kChannelScriptName))
        scripts.remove(old);
    scripts.insert(MakeScript(kChannelScriptName, NativeChannel::BuildScript(m_extension.source, m_trustedOrigins),
                              QWebEngineScript::MainWorld));
}

void QtBrowser::OnContextMenu(ContextMenuModel& model)
{
    if (m_client)
        m_client->OnBeforeContextMenu(*this, model);
}

void QtBrowser::OnDownload(const QString& suggestedName)
{
    if (m_client)
        m_client->OnBeforeDownload(*this, suggestedName);
}

void QtBrowser::OnNewWindow(QWebEngineNewWindowRequest& request)
{
    // Not opening the request in a page leaves the engine with no pop-up.
    if (m_client)
        m_client->OnBeforePopup(*this, request.requestedUrl().toString(), DispositionOf(request.destination()));
}

void QtBrowser::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    const bool blank = info.url().toString() == kBlank;
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
        m_startLoaded = true;
        if (blank)
            ReleaseWaitingLoads();
    }
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
        m_loadingUrl.clear();
    else if (info.url().scheme() == QLatin1String("data") && !m_htmlUrl.isEmpty())
        m_loadingUrl = std::exchange(m_htmlUrl, {});  // HTML text travels as a data: address
    else
        m_loadingUrl = info.url().toString();
    if (!m_client)
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_client->OnLoadStart(*this, *m_mainFrame);
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_client->OnLoadEnd(*this, m_mainFrame, 200);
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_client->OnLoadError(*this, *m_mainFrame, kAbortedErrorCode, QStringLiteral("net::ERR_ABORTED"),
                              info.url().toString());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // An error status still shows the body the server sent: the load has ended.
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)
            m_client->OnLoadEnd(*this, m_mainFrame, info.errorCode());
        else
            m_client->OnLoadError(*this, *m_mainFrame, info.errorCode(), info.errorString(), info.url().toString());
        break;
    }
}

}  // namespace quillon
