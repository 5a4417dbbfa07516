#include "clients/chrome_back_handle.h"

#include "clients/error_page.h"
#include "clients/popup_policy.h"
#include "engine/engine.h"
#include "platform/trace.h"

namespace quillon {

ChromeBackHandle* g_pBackHandle = nullptr;

ChromeBackHandle::ChromeBackHandle(Engine& engine, const QString& startUrl) : m_engine(engine), m_startUrl(startUrl)
{
    g_pBackHandle = this;
}

ChromeBackHandle::~ChromeBackHandle()
{
    g_pBackHandle = nullptr;
}

QWidget* ChromeBackHandle::GetBrowserHwnd() const
{
    return m_browser ? m_browser->GetWindowHandle() : nullptr;
}

bool ChromeBackHandle::OnBeforePopup(Browser& browser, const QString& targetUrl, WindowOpenDisposition disposition)
{
    return ApplyPopupPolicy(browser, targetUrl, disposition);
}

void ChromeBackHandle::OnAfterCreated(const std::shared_ptr<Browser>& browser)
{
    TraceStr("OnAfterCreated START");
    m_browser = browser;
    TraceStr("OnAfterCreated End");
}

bool ChromeBackHandle::DoClose(Browser&)
{
    // The engine takes the browser's window down once we let it close.
    m_bIsClosing = true;
    return false;
}

void ChromeBackHandle::OnBeforeClose(Browser&)
{
    m_engine.QuitMessageLoop();
}

void ChromeBackHandle::OnBeforeContextMenu(Browser&, ContextMenuModel& model)
{
    TraceStr("OnBeforeContextMenu start");
    model.Clear();
}

bool ChromeBackHandle::OnBeforeBrowse(Browser&, Frame&, const QString&)
{
    TraceStr("OnBeforeBrowse start");
    return false;
}

void ChromeBackHandle::OnLoadStart(Browser&, Frame& frame)
{
    TraceStr(frame.GetURL());
}

void ChromeBackHandle::OnLoadEnd(Browser&, const std::shared_ptr<Frame>& frame, int)
{
    TraceStr(frame->GetURL());
}

void ChromeBackHandle::OnLoadError(Browser&, Frame& frame, int errorCode, const QString& errorText,
                                   const QString& failedUrl)
{
    TraceStr("OnLoadError Start");
    ShowErrorPage(frame, errorCode, errorText, failedUrl);
}

void ChromeBackHandle::OnBeforeDownload(Browser&, const QString&)
{
    TraceStr("OnBeforeDownload start");
}

void ChromeBackHandle::OnRenderProcessTerminated(Browser& browser, TerminationStatus status)
{
    m_recovery.OnTerminated(browser, status, m_startUrl);
}

}  // namespace quillon
