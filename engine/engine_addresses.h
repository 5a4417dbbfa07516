#pragma once

#include <QString>
#include <QUrl>

namespace quillon {

// Addresses that reach into the engine itself rather than a page: chrome:,
// devtools:, view-source: and javascript:. Loading one for a page can crash or
// hang the engine, or run script in whatever page is shown.
bool IsEngineInternalAddress(const QString& url);

// A pop-up target that names no page: none at all, or about:blank in any form
// (the engine gives a blocked target as about:blank#blocked).
bool IsBlankTarget(const QString& url);

// A valid http or https address with a host.
bool IsHttpAddress(const QUrl& url);

// The address the engine loads for one a page wrote, read as a browser reads
// it: in an http or https address, backslashes before the query are slashes,
// and a "%" that starts no escape stands for itself. (Qt would otherwise take
// every "%" of such an address as text, turning "%2F" into "%252F".)
QUrl EngineUrl(const QString& address);

}  // namespace quillon
