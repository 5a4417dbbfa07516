#pragma once

#include <string>

namespace quillon {

// The page requests' settings, read once at start-up from section "request"
// of config.ini: "BuyerTradeOrigin", the origin sent as "origin" on the login
// browser's requests (kBuyerTradeOrigin); "FetchTimeout", the seconds after
// which a SetUrl fetch that transfers nothing fails (g_fetchTimeoutMs);
// "FetchDeadline", the seconds a SetUrl fetch may take in all
// (g_fetchDeadlineMs); "MaxBodyMB", the largest body it takes, in megabytes
// (g_maxBodyBytes).
// A missing value keeps the default; an unusable one keeps it too, with a
// trace line.
class RequestSettings
{
public:
    static void Read(const std::string& iniPath);
};

}  // namespace quillon
