#pragma once

#include <QString>

namespace quillon {

// Addresses that reach into the engine itself rather than a page: chrome:,
// devtools:, view-source: and javascript:. Loading one for a page can crash or
// hang the engine, or run script in whatever page is shown.
bool IsEngineInternalAddress(const QString& url);

// A pop-up target that names no page: none at all, or about:blank in any form
// (the engine gives a blocked target as about:blank#blocked).
bool IsBlankTarget(const QString& url);

}  // namespace quillon
