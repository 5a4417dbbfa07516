#pragma once

#include "engine/browser.h"
#include "engine/browser_client.h"
#include "engine/native_handler.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QWebEngineLoadingInfo;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;

namespace quillon {

class BrowserPage;
class BrowserView;
class FrameReporter;
class QtMainFrame;
class RequestHeaderInterceptor;

// A windowed browser on Qt WebEngine: a view with its page, which maps the
// engine's signals onto its client's callbacks.
class QtBrowser : public QObject, public Browser, public std::enable_shared_from_this<QtBrowser>
{
    Q_OBJECT
public:
    struct Extension
    {
        QString source;
        NativeHandler* handler = nullptr;
    };

    QtBrowser(QWebEngineProfile* profile, QWidget* parent, const QRect& rect,
              std::shared_ptr<BrowserClient> client, const FrameReporter& reporter);
    ~QtBrowser() override;

    // Serves `extension` to the pages of the origin of `startUrl`.
    void ServeExtension(const Extension& extension, const QUrl& startUrl);
    void Start(const QString& url);

    std::shared_ptr<Frame> GetMainFrame() override;
    QWidget* GetWindowHandle() const override;
    void CloseBrowser(bool forceClose) override;

    bool IsClosed() const { return m_closed; }
    BrowserPage* Page() const;

    // Used by the main frame.
    QString Url() const;
    void Navigate(const QString& url);
    void NavigateWithRequest(const Request& request);
    void ShowHtml(const QString& html, const QString& url);
    void RunScript(const QString& code);
    void RequestSource(std::function<void(const QString&)> visitor);

    // Used by the page and the view.
    bool OnPrompt(const QUrl& securityOrigin, const QString& message, const QString& payload, QString* result,
                  bool& handled);
    bool AcceptNavigation(const QUrl& url, bool isRedirect, bool isMainFrame);
    void OnContextMenu(class ContextMenuModel& model);
    void OnDownload(const QString& suggestedName);

signals:
    // The browser has closed and its window is gone.
    void closed();

private:
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnNewWindow(QWebEngineNewWindowRequest& request);
    void RunWhenBlankLoaded(std::function<void()> load);
    void ReleaseWaitingLoads();
    void TrustOrigin(const QUrl& url);
    void InstallChannelScript();
    void FinishClose();

    QPointer<BrowserView> m_view;
    BrowserPage* m_page = nullptr;
    RequestHeaderInterceptor* m_headerInterceptor = nullptr;
    std::shared_ptr<BrowserClient> m_client;
    std::shared_ptr<QtMainFrame> m_mainFrame;
    const FrameReporter& m_reporter;

    Extension m_extension;
    QStringList m_trustedOrigins;
    bool m_startLoaded = false;

    // A load asked for while about:blank is still loading waits for it, so that
    // about:blank always ends before the next address starts.
    // Should the engine never report that load's end, they go at the deadline.
    bool m_loadingBlank = false;
    std::deque<std::function<void()>> m_waitingLoads;
    QTimer m_blankDeadline;

    // The main frame's address while a load runs, and the address that the
    // next page shown from HTML text goes under.
    QString m_loadingUrl;
    QString m_htmlUrl;

    // A native call whose work is still going on, and its script's answer.
    struct PendingCall
    {
        std::function<bool()> over;
        std::optional<QString> reply;
    };
    std::optional<PendingCall> m_pendingCall;

    int m_promptDepth = 0;
    bool m_closing = false;
    bool m_closed = false;
};

}  // namespace quillon
