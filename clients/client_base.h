#pragma once

#include "clients/page_process_recovery.h"
#include "clients/popup_rate_limit.h"
#include "engine/browser_client.h"

#include <memory>

class QWidget;

namespace quillon {

// What both browsers' clients do alike: remember their browser, refuse
// pop-ups (loading a page target in place), show the error page, note that
// the browser is closing, and bring the page back when its process dies.
class ClientBase : public BrowserClient
{
public:
    std::shared_ptr<Browser> GetBrowser() const { return m_browser; }
    // The browser's main frame, or null while there is none.
    std::shared_ptr<Frame> GetMainFrame() const { return m_browser ? m_browser->GetMainFrame() : nullptr; }
    QWidget* GetBrowserHwnd() const;
    // Whether the engine has been let close the browser.
    bool IsClosing() const { return m_closing; }

    bool OnBeforePopup(Browser& browser, const QString& targetUrl, WindowOpenDisposition disposition) override;
    void OnAfterCreated(const std::shared_ptr<Browser>& browser) override;
    bool DoClose(Browser& browser) override;
    void OnLoadError(Browser& browser, Frame& frame, int errorCode, const QString& errorText,
                     const QString& failedUrl) override;
    void OnRenderProcessTerminated(Browser& browser, TerminationStatus status) override;

protected:
    // The address loaded again after the page's process died.
    virtual QString AddressAfterCrash(Browser& browser) const = 0;

private:
    std::shared_ptr<Browser> m_browser;
    PageProcessRecovery m_recovery;
    PopupRateLimit m_popupRate;
    bool m_closing = false;
};

}  // namespace quillon
