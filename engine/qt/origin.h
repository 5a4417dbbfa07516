#pragma once

#include <QString>
#include <QUrl>

namespace quillon {

// The origin of an address in the "scheme://host:port" form that a page's
// location.origin gives; every file: address has the origin "file://".
// Empty for an address without a host (about:, data:).
QString OriginOf(const QUrl& url);

}  // namespace quillon
