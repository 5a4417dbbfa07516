#pragma once

#include "clients/popup_rate_limit.h"
#include "engine/browser_client.h"

namespace quillon {

// Both browsers refuse every pop-up browser; a new tab, pop-up or window loads
// its address into the requesting browser's main frame instead, unless the
// address names no page (empty, about:blank) or is the engine's own, or
// `rate` drops it. Returns true (no pop-up browser is created).
bool ApplyPopupPolicy(Browser& browser, const QString& targetUrl, WindowOpenDisposition disposition,
                      PopupRateLimit& rate);

}  // namespace quillon
