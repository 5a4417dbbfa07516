#include "clients/popup_policy.h"

#include "engine/engine_addresses.h"
#include "platform/trace.h"

namespace quillon {

bool ApplyPopupPolicy(Browser& browser, const QString& targetUrl, WindowOpenDisposition disposition,
                      PopupRateLimit& rate)
{
    TraceStr("OnBeforePopup START");
    if (disposition >= WindowOpenDisposition::NewForegroundTab && disposition <= WindowOpenDisposition::NewWindow) {
        // Loaded in place, a target that names no page would wipe the page
        // that asked, and an engine address would reach into the engine.
        if (IsBlankTarget(targetUrl) || IsEngineInternalAddress(targetUrl) || !rate.Allow())
            return true;
        if (const auto frame = browser.GetMainFrame())
            frame->LoadURL(targetUrl);
    } else {
        TraceStr("OnBeforePopup END");
    }
    return true;
}

}  // namespace quillon
