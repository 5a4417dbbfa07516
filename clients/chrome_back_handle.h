#pragma once

#include "clients/page_process_recovery.h"
#include "engine/browser_client.h"

#include <memory>

class QWidget;

namespace quillon {

class Engine;

// The main browser's client: remembers the browser, refuses pop-ups, shows the
// error page, suppresses the context menu and downloads, and ends the engine's
// message loop once the main browser has closed.
class ChromeBackHandle : public BrowserClient
{
public:
    // `startUrl` is loaded again should the page's process die.
    explicit ChromeBackHandle(Engine& engine, const QString& startUrl = {});
    ~ChromeBackHandle() override;

    std::shared_ptr<Browser> GetBrowser() const { return m_browser; }
    QWidget* GetBrowserHwnd() const;

    bool OnBeforePopup(Browser& browser, const QString& targetUrl, WindowOpenDisposition disposition) override;
    void OnAfterCreated(const std::shared_ptr<Browser>& browser) override;
    bool DoClose(Browser& browser) override;
    void OnBeforeClose(Browser& browser) override;
    void OnBeforeContextMenu(Browser& browser, ContextMenuModel& model) override;
    bool OnBeforeBrowse(Browser& browser, Frame& frame, const QString& url) override;
    void OnLoadStart(Browser& browser, Frame& frame) override;
    void OnLoadEnd(Browser& browser, const std::shared_ptr<Frame>& frame, int httpStatusCode) override;
    void OnLoadError(Browser& browser, Frame& frame, int errorCode, const QString& errorText,
                     const QString& failedUrl) override;
    void OnBeforeDownload(Browser& browser, const QString& suggestedName) override;
    void OnRenderProcessTerminated(Browser& browser, TerminationStatus status) override;

    bool m_bIsClosing = false;

private:
    Engine& m_engine;
    QString m_startUrl;
    PageProcessRecovery m_recovery;
    std::shared_ptr<Browser> m_browser;
};

// The live main browser client, null before it exists and after it is gone.
extern ChromeBackHandle* g_pBackHandle;

}  // namespace quillon
