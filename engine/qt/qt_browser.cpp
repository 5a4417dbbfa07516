/*
 * Ties one engine page and its view to a BrowserClient. The constructor builds the page, the view,
 * the header interceptor, the NativeCallHost and the scripts put into every document, then
 * forwards engine signals. LoadTracker's signals become the client's load-start, load-end and
 * load-error calls, and BlankFirstLoads gates most navigations. Prompts and console messages go
 * first to the frame reporter, then to the native call host. A close lets the client refuse, then
 * waits for any native call to return before FinishClose tears down. After the render process
 * dies, the first finished load checks that the channel script ran, and otherwise reinstalls the
 * scripts and reloads.
 */
#include "engine/qt/qt_browser.h"

#include "engine/engine_addresses.h"
#include "engine/qt/blank_first_loads.h"
#include "engine/qt/browser_page.h"
#include "engine/qt/browser_view.h"
#include "engine/qt/channel_protocol.h"
#include "engine/qt/frame_reporter.h"
#include "engine/qt/load_tracker.h"
#include "engine/qt/native_call_host.h"
#include "engine/qt/qt_frames.h"
#include "engine/qt/refused_popups.h"
#include "engine/qt/request_header_interceptor.h"
#include "platform/trace.h"

#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace quillon {

namespace {

const QString kBlank = QStringLiteral("about:blank");
constexpr QSize kDevToolsSize(1000, 700);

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
    // Reached only by a destination value outside the listed ones.
    return WindowOpenDisposition::Unknown;
}

// The application world is separate from the main world where the page's own scripts run, and the
// script runs in every frame as each document is created.
QWebEngineScript ReporterScript(const QString& source)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("quillon-frames"));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

}  // namespace

// Whether sources are gathered is fixed from the client at construction.
QtBrowser::QtBrowser(QWebEngineProfile* profile, PulledResults* pulledResults, QWidget* parent, const QRect& rect,
                     std::shared_ptr<BrowserClient> client, const FrameReporter& reporter)
    : m_view(new BrowserView(this, parent)),
      m_loads(new LoadTracker(this)),
      m_blankFirst(new BlankFirstLoads(this)),
      m_client(std::move(client)),
      m_reporter(reporter),
      m_gathersSources(m_client && m_client->WantsFrameSources())
{
    m_page = new BrowserPage(profile, this, m_view);
    m_headerInterceptor = new RequestHeaderInterceptor(m_page);
    // The interceptor sees the page's requests, which is how NavigateWithRequest's header lines
    // reach the navigation.
    m_page->setUrlRequestInterceptor(m_headerInterceptor);
    m_callHost = new NativeCallHost(m_page, pulledResults);
    // A failed load leaves no error document of the engine's in the page.
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    m_page->scripts().insert(ReporterScript(reporter.Script(m_gathersSources)));
    m_page->scripts().insert(RefusedPopupsScript());
    m_view->setPage(m_page);
    m_view->setGeometry(rect);
    m_view->show();

    connect(m_page, &QWebEnginePage::loadingChanged, this, &QtBrowser::OnLoadingChanged);
    connect(m_page, &QWebEnginePage::newWindowRequested, this, &QtBrowser::OnNewWindow);
    // Relies on Start having set m_mainFrame before the page reports an address.
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (m_client)
            m_client->OnAddressChange(*this, *m_mainFrame, url.toString());
    });
    // A close asked for by the page's script takes the same path, so the client can refuse it.
    connect(m_page, &QWebEnginePage::windowCloseRequested, this, [this] { CloseBrowser(false); });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, &QtBrowser::OnRenderProcessTerminated);
    connect(m_page, &QWebEnginePage::loadFinished, this, &QtBrowser::CheckScriptsAfterRecovery);
    WireLoadTracker();
}

QtBrowser::~QtBrowser()
{
    // Pages go before the profile they share.
    delete m_devTools;
    delete m_view;
}

void QtBrowser::WireLoadTracker()
{
    connect(m_loads, &LoadTracker::mainFrameLoadStarted, this, [this] {
        if (m_client)
            m_client->OnLoadStart(*this, *m_mainFrame);
    });
    connect(m_loads, &LoadTracker::mainFrameLoadEnded, this,
            [this](const QString& url, bool reported, const QString& source, int httpStatusCode) {
        // Told of each main-frame load's end, whether it finished or failed.
        m_blankFirst->LoadOver(QUrl(url));
        if (!m_client)
            return;
        // The frame is the document that loaded, whatever the page shows by
        // the time its client asks: where sources are gathered, as reported.
        std::shared_ptr<Frame> frame;
        // A reported frame carries the source the reporter sent; otherwise a main frame bound to
        // this browser and the loaded address.
        if (m_gathersSources && reported)
            frame = std::make_shared<QtReportedFrame>(true, url, source);
        else
            frame = std::make_shared<QtMainFrame>(weak_from_this(), url);
        m_client->OnLoadEnd(*this, frame, httpStatusCode);
    });
    connect(m_loads, &LoadTracker::mainFrameLoadFailed, this,
            [this](int errorCode, const QString& errorText, const QString& failedUrl) {
        m_blankFirst->LoadOver(QUrl(failedUrl));
        if (m_client)
            m_client->OnLoadError(*this, *m_mainFrame, errorCode, errorText, failedUrl);
    });
    connect(m_loads, &LoadTracker::subFrameLoadStarted, this, [this](const QString& url) {
        if (!m_client)
            return;
        // A frame that lives only for these two client calls.
        QtReportedFrame frame(false, url, {});
        m_client->OnLoadStart(*this, frame);
        m_client->OnAddressChange(*this, frame, url);
    });
    connect(m_loads, &LoadTracker::subFrameLoadEnded, this, [this](const QString& url, const QString& source) {
        // The tracker's signal carries no HTTP status for sub-frames, so 0 is passed.
        if (m_client)
            m_client->OnLoadEnd(*this, std::make_shared<QtReportedFrame>(false, url, source), 0);
    });
}

void QtBrowser::ServeExtension(const Extension& extension, const QUrl& startUrl)
{
    m_callHost->Serve(extension.handler, extension.source, startUrl);
}

void QtBrowser::Start(const QString& url)
{
    // Made here and not in the constructor: weak_from_this gives an empty pointer until a
    // shared_ptr owns the object.
    m_mainFrame = std::make_shared<QtMainFrame>(weak_from_this());
    // The client learns of the browser before its first navigation; an empty url starts none.
    if (m_client)
        m_client->OnAfterCreated(shared_from_this());
    if (!url.isEmpty())
        Navigate(url);
}

std::shared_ptr<Frame> QtBrowser::GetMainFrame()
{
    // After FinishClose, callers get null instead of the frame.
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
    // A second close while one is under way, or after it, does nothing.
    if (m_closing || m_closed)
        return;
    m_closing = true;
    // A client that takes the close over gets m_closing reset, so a later close can run again.
    if (m_client && m_client->DoClose(*this)) {
        m_closing = false;
        return;
    }
    // A native call asking for the close finishes first.
    m_callHost->AfterCall([self = weak_from_this()] {
        if (const auto browser = self.lock())
            browser->FinishClose();
    });
}

void QtBrowser::ShowDevTools()
{
    if (!m_view)
        return;
    if (!m_devTools) {
        // A top-level window of its own, beside the program's windows; closing it only hides it.
        m_devTools = new QWebEngineView;
        // The DevTools page shares the browser's profile.
        m_devTools->setPage(new QWebEnginePage(m_page->profile(), m_devTools));
        m_devTools->setWindowTitle(QStringLiteral("Quillon DevTools"));
        m_devTools->resize(kDevToolsSize);
        m_page->setDevToolsPage(m_devTools->page());
    }
    m_devTools->show();
    m_devTools->raise();
    m_devTools->activateWindow();
}

void QtBrowser::FinishClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_blankFirst->Clear();
    // Kept state is dropped before the view goes.
    m_callHost->DocumentGone();
    if (m_devTools) {
        m_devTools->hide();
        // deleteLater defers deletion to the event loop, so objects whose signals may have led
        // here are not destroyed under them.
        m_devTools->deleteLater();
    }
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    // The client may hold the last reference to this browser.
    auto self = shared_from_this();
    // Moving the client out makes later callbacks find none and skip it.
    if (auto client = std::move(m_client))
        client->OnBeforeClose(*this);
    emit closed();
}

QString QtBrowser::Url() const
{
    if (!m_view)
        return {};
    // While the tracker reports a load in progress, its address is given before the page's current
    // one.
    const QString loading = m_loads->LoadingUrl();
    return loading.isEmpty() ? m_page->url().toString() : loading;
}

void QtBrowser::Navigate(const QString& url)
{
    if (!m_view)
        return;
    const QUrl target = EngineUrl(url);
    // Compared after EngineUrl has mapped the address.
    if (target.toString() == kBlank) {
        // The engine asks nobody before it shows about:blank.
        if (!AcceptNavigation(target, true))
            return;
        // Both helpers are told a blank load is coming, as it bypasses BlankFirstLoads.Run.
        m_blankFirst->BlankStarted();
        m_loads->ExpectBlank();
        m_page->load(target);
        return;
    }
    // Every other address goes through BlankFirstLoads, which may run the load later.
    m_blankFirst->Run([this, target] { m_page->load(target); });
}

void QtBrowser::NavigateWithRequest(const Request& request)
{
    if (!m_view)
        return;
    // Any method other than "POST" is sent as GET.
    QWebEngineHttpRequest httpRequest(EngineUrl(request.url),
                                      request.method == QLatin1String("POST") ? QWebEngineHttpRequest::Post
                                                                              : QWebEngineHttpRequest::Get);
    httpRequest.setPostData(request.postData);
    RequestHeaderInterceptor::NameEngineLines(request, httpRequest);
    // The header lines go on the navigation's own request (the engine drops some given here).
    m_blankFirst->Run([this, httpRequest, request] {
        // Set just before the load, so the interceptor matches the navigation that follows.
        m_headerInterceptor->Expect(request);
        m_page->load(httpRequest);
    });
}

void QtBrowser::ShowHtml(const QString& html, const QString& url)
{
    if (!m_view)
        return;
    // The tracker is told first, so it can tie the coming load to `url`.
    m_loads->ExpectHtmlUnder(url);
    m_page->setHtml(html, QUrl(url));
}

void QtBrowser::RunScript(const QString& code)
{
    if (m_view)
        m_callHost->RunScript(code);
}

void QtBrowser::CallPageFunction(const FunctionCall& call)
{
    if (m_view)
        m_callHost->CallPageFunction(call);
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
    // Frame reports come first; their prompt is answered with kFrameReportHeard.
    if (m_reporter.Decode(message, payload, report)) {
        handled = true;
        m_loads->OnReport(report);
        *result = channel_protocol::kFrameReportHeard;
        return true;
    }
    bool answered = false;
    QString reply;
    // Not the channel's prompt: `handled` stays false and the engine's default prompt runs.
    if (!m_callHost->HandlePrompt(securityOrigin, message, payload, answered, reply))
        return false;
    handled = true;
    // Handled but not answered returns false with `result` untouched, which makes the prompt a
    // cancel.
    if (answered)
        *result = reply;
    return answered;
}

bool QtBrowser::OnConsoleMessage(const QString& message)
{
    FrameReporter::Report report;
    // The reporter's console messages count as the browser's own and stay out of the trace.
    if (!m_reporter.DecodeConsoleMessage(message, report))
        return false;
    m_loads->OnReport(report);
    return true;
}

bool QtBrowser::AcceptNavigation(const QUrl& url, bool isMainFrame)
{
    if (!m_client)
        return true;
    if (isMainFrame)
        return !m_client->OnBeforeBrowse(*this, *m_mainFrame, url.toString());
    QtReportedFrame frame(false, url.toString(), {});
    return !m_client->OnBeforeBrowse(*this, frame, url.toString());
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

void QtBrowser::OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status)
{
    // A normal end is the engine closing the page itself.
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    // Whatever was loading went with the process.
    m_loads->Reset();
    // Results kept for the dead document are dropped.
    m_callHost->DocumentGone();
    m_blankFirst->Clear();
    // Makes the next finished load check the page's scripts.
    m_checkScripts = true;
    if (!m_client)
        return;
    // Statuses other than crashed and killed are reported as abnormal.
    TerminationStatus reported = TerminationStatus::Abnormal;
    if (status == QWebEnginePage::CrashedTerminationStatus)
        reported = TerminationStatus::Crashed;
    else if (status == QWebEnginePage::KilledTerminationStatus)
        reported = TerminationStatus::Killed;
    m_client->OnRenderProcessTerminated(*this, reported);
}

void QtBrowser::CheckScriptsAfterRecovery(bool loaded)
{
    // Checks only after a crash, on a successful load, on a page that serves native functions.
    if (!m_checkScripts || !loaded || !m_callHost->Serves())
        return;
    // Cleared on the first load that qualifies, so the check runs once per crash.
    m_checkScripts = false;
    // A hello from the top document shows the scripts did run.
    if (m_callHost->TopDocumentSaidHello())
        return;
    // The engine can start the new process's first document without the
    // page's scripts (it keeps sending them to the dead process's frame).
    // Handing them over again reaches the live frame; the reload runs them.
    TraceStr("page scripts handed over again");
    ReinstallScripts();
    m_page->triggerAction(QWebEnginePage::Reload);
}

void QtBrowser::ReinstallScripts()
{
    // Copied first, because clear() empties the collection the loop reads from.
    const QList<QWebEngineScript> scripts = m_page->scripts().toList();
    m_page->scripts().clear();
    for (const QWebEngineScript& script : scripts)
        m_page->scripts().insert(script);
}

void QtBrowser::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // A failed load that is neither an HTTP status error nor an abort makes the interceptor forget
    // the headers it expected for that address.
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus
        && info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() != kAbortedErrorCode)
        m_headerInterceptor->Forget(info.url());
    // Every loading change, failed or not, reaches the tracker.
    m_loads->OnEngineLoading(info);
}

}  // namespace quillon
