#pragma once

#include "engine/browser.h"
#include "engine/browser_client.h"
#include "engine/native_handler.h"
#include "engine/qt/main_frame_host.h"
#include "engine/qt/page_host.h"

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>
#include <QUrl>
#include <functional>
#include <memory>

class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace quillon {

class BlankFirstLoads;
class BrowserPage;
class BrowserView;
class FrameReporter;
class LoadTracker;
class NativeCallHost;
class PulledResults;
class QtMainFrame;
class RequestHeaderInterceptor;

// A windowed browser on Qt WebEngine: a view with its page, whose signals it
// wires to its client's callbacks. What the engine does not give as the
// client expects it has an owner of its own: native calls (NativeCallHost),
// loads (LoadTracker), header lines of loaded requests
// (RequestHeaderInterceptor) and about:blank's place before the next load
// (BlankFirstLoads).
class QtBrowser : public QObject,
                  public Browser,
                  public MainFrameHost,
                  public PageHost,
                  public std::enable_shared_from_this<QtBrowser>
{
    Q_OBJECT
public:
    struct Extension
    {
        QString source;
        NativeHandler* handler = nullptr;
    };

    QtBrowser(QWebEngineProfile* profile, PulledResults* pulledResults, QWidget* parent, const QRect& rect,
              std::shared_ptr<BrowserClient> client, const FrameReporter& reporter);
    ~QtBrowser() override;

    // Serves `extension` to the pages of the origin of `startUrl`.
    void ServeExtension(const Extension& extension, const QUrl& startUrl);
    // Makes the main frame, hands the browser to its client and loads `url`.
    void Start(const QString& url);

    std::shared_ptr<Frame> GetMainFrame() override;
    QWidget* GetWindowHandle() const override;
    void CloseBrowser(bool forceClose) override;
    void ShowDevTools() override;

    BrowserPage* Page() const;
    const NativeCallHost& CallHost() const { return *m_callHost; }

    // For the main frame.
    QString Url() const override;
    void Navigate(const QString& url) override;
    void NavigateWithRequest(const Request& request) override;
    void ShowHtml(const QString& html, const QString& url) override;
    void RunScript(const QString& code) override;
    void CallPageFunction(const FunctionCall& call) override;
    void RequestSource(std::function<void(const QString&)> visitor) override;

    // For the page and the view.
    bool OnPrompt(const QUrl& securityOrigin, const QString& message, const QString& payload, QString* result,
                  bool& handled) override;
    bool OnConsoleMessage(const QString& message) override;
    bool AcceptNavigation(const QUrl& url, bool isMainFrame) override;
    void OnContextMenu(ContextMenuModel& model) override;
    // Used by the engine, which hears of downloads for all pages.
    void OnDownload(const QString& suggestedName);

signals:
    // The browser has closed and its window is gone.
    void closed();

private:
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnNewWindow(QWebEngineNewWindowRequest& request);
    void OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status);
    void CheckScriptsAfterRecovery(bool loaded);
    void ReinstallScripts();
    void WireLoadTracker();
    void FinishClose();

    QPointer<BrowserView> m_view;
    QPointer<QWebEngineView> m_devTools;
    BrowserPage* m_page = nullptr;
    RequestHeaderInterceptor* m_headerInterceptor = nullptr;
    NativeCallHost* m_callHost = nullptr;
    LoadTracker* m_loads = nullptr;
    BlankFirstLoads* m_blankFirst = nullptr;
    std::shared_ptr<BrowserClient> m_client;
    std::shared_ptr<QtMainFrame> m_mainFrame;
    const FrameReporter& m_reporter;
    bool m_gathersSources = false;
    // The first load after the page's process died has yet to show that our
    // scripts came with its document.
    bool m_checkScripts = false;

    bool m_closing = false;
    bool m_closed = false;
};

}  // namespace quillon
