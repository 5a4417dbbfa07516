/*
 * Behaviour shared by both clients, handed to helpers: pop-ups to ApplyPopupPolicy, load errors to
 * ShowErrorPage, and page-process deaths to PageProcessRecovery with the address the subclass
 * chooses.
 */
#include "clients/client_base.h"

#include "clients/error_page.h"
#include "clients/popup_policy.h"

namespace quillon {

QWidget* ClientBase::GetBrowserHwnd() const
{
    // Null until OnAfterCreated has stored a browser.
    return m_browser ? m_browser->GetWindowHandle() : nullptr;
}

bool ClientBase::OnBeforePopup(Browser& browser, const QString& targetUrl, WindowOpenDisposition disposition)
{
    // Each client owns its limiter, so each browser's pop-ups are counted separately.
    return ApplyPopupPolicy(browser, targetUrl, disposition, m_popupRate);
}

void ClientBase::OnAfterCreated(const std::shared_ptr<Browser>& browser)
{
    m_browser = browser;
}

bool ClientBase::DoClose(Browser&)
{
    // The engine takes the browser's window down once we let it close.
    m_closing = true;
    return false;
}

void ClientBase::OnLoadError(Browser&, Frame& frame, int errorCode, const QString& errorText,
                             const QString& failedUrl)
{
    ShowErrorPage(frame, errorCode, errorText, failedUrl);
}

void ClientBase::OnRenderProcessTerminated(Browser& browser, TerminationStatus status)
{
    m_recovery.OnTerminated(browser, status, AddressAfterCrash(browser));
}

}  // namespace quillon
