#include "clients/popup_policy.h"

#include "clients/client_trace.h"

namespace quillon {

bool ApplyPopupPolicy(Browser& browser, const QString& targetUrl, WindowOpenDisposition disposition)
{
    TraceStr("OnBeforePopup START");
    if (disposition >= WindowOpenDisposition::NewForegroundTab && disposition <= WindowOpenDisposition::NewWindow) {
        if (const auto frame = browser.GetMainFrame())
            frame->LoadURL(targetUrl);
    } else {
        TraceStr("OnBeforePopup END");
    }
    return true;
}

}  // namespace quillon
