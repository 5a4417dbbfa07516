#include "bridge/request_settings.h"

#include "bridge/http_fetch.h"
#include "bridge/page_requests.h"
#include "platform/ini_reader.h"
#include "platform/trace.h"

#include <QUrl>
#include <charconv>
#include <climits>

namespace quillon {

namespace {

constexpr char kSection[] = "request";

void TraceIgnored(const char* key, const std::string& value)
{
    Trace("str   =   config.ini [%s] %s=%s ignored\n ", kSection, key, value.c_str());
}

// "scheme://host[:port]" of an http or https address that has nothing else.
QString AsOrigin(const std::string& text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery()
        || url.hasFragment() || (url.path() != QLatin1String("") && url.path() != QLatin1String("/"))
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url.adjusted(QUrl::RemovePath).toString(QUrl::FullyEncoded);
}

}  // namespace

void RequestSettings::Read(const std::string& iniPath)
{
    const std::string origin = IniReader::ReadString(iniPath, kSection, "BuyerTradeOrigin");
    if (!origin.empty()) {
        const QString value = AsOrigin(origin);
        if (value.isEmpty())
            TraceIgnored("BuyerTradeOrigin", origin);
        else
            kBuyerTradeOrigin = value;
    }

    const std::string timeout = IniReader::ReadString(iniPath, kSection, "FetchTimeout");
    if (!timeout.empty()) {
        int seconds = 0;
        const auto [end, error] = std::from_chars(timeout.data(), timeout.data() + timeout.size(), seconds);
        if (error != std::errc() || end != timeout.data() + timeout.size() || seconds <= 0
            || seconds > INT_MAX / 1000)
            TraceIgnored("FetchTimeout", timeout);
        else
            g_fetchTimeoutMs = seconds * 1000;
    }
}

}  // namespace quillon
