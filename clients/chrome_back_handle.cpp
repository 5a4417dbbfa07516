/*
 * Main-browser client callbacks: most only trace, while closing ends the engine's message loop and
 * a page-process death reloads the start address. The constructor publishes this object through
 * g_pBackHandle and the destructor clears it, so the pointer is set only while this object lives.
 */
#include "clients/chrome_back_handle.h"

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

void ChromeBackHandle::OnAfterCreated(const std::shared_ptr<Browser>& browser)
{
    TraceStr("OnAfterCreated START");
    // The base stores the browser, which GetBrowser and GetBrowserHwnd then return.
    ClientBase::OnAfterCreated(browser);
    TraceStr("OnAfterCreated End");
}

void ChromeBackHandle::OnBeforeClose(Browser&)
{
    // Closing the main browser ends the loop that RunMessageLoop runs.
    m_engine.QuitMessageLoop();
}

void ChromeBackHandle::OnBeforeContextMenu(Browser&, ContextMenuModel& model)
{
    TraceStr("OnBeforeContextMenu start");
    // An emptied model shows no menu at all.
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

void ChromeBackHandle::OnLoadError(Browser& browser, Frame& frame, int errorCode, const QString& errorText,
                                   const QString& failedUrl)
{
    TraceStr("OnLoadError Start");
    ClientBase::OnLoadError(browser, frame, errorCode, errorText, failedUrl);
}

void ChromeBackHandle::OnBeforeDownload(Browser&, const QString&)
{
    TraceStr("OnBeforeDownload start");
}

QString ChromeBackHandle::AddressAfterCrash(Browser&) const
{
    // With the default empty start address, the recovery reloads nothing after a crash.
    return m_startUrl;
}

}  // namespace quillon
