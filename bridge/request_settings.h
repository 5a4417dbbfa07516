#pragma once

#include "bridge/http_fetch.h"

#include <QString>
#include <string>

namespace quillon {

// The page requests' settings, from section "request" of config.ini:
// "BuyerTradeOrigin", the origin sent as "origin" on the login browser's
// requests; "FetchTimeout", the seconds after which a SetUrl fetch that
// transfers nothing fails; "FetchDeadline", the seconds a SetUrl fetch may
// take in all; "MaxBodyMB", the largest body it takes, in megabytes.
struct RequestSettings
{
    // "scheme://host[:port]".
    QString buyerTradeOrigin = QStringLiteral("https://buyertrade.taobao.com");
    FetchSettings fetch;

    // The settings `iniPath` gives (none when empty). A missing value keeps
    // the default; an unusable one keeps it too, with a trace line.
    static RequestSettings Read(const std::string& iniPath);
};

}  // namespace quillon
