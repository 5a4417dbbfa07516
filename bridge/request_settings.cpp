/*
 * Reads section "request" of an ini file into RequestSettings. Each value is checked, and an
 * unusable one keeps its default and leaves a trace line.
 */
#include "bridge/request_settings.h"

#include "platform/ini_reader.h"
#include "platform/trace.h"

#include <QUrl>
#include <charconv>
#include <climits>
#include <functional>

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

// A whole number from 1 to `max`, handed to `apply`.
void ReadPositive(const std::string& iniPath, const char* key, int max, const std::function<void(int)>& apply)
{
    const std::string text = IniReader::ReadString(iniPath, kSection, key);
    if (text.empty())
        return;
    int value = 0;
    // Requiring that every character is consumed rejects trailing text, and from_chars does not
    // skip blanks. "30" is taken; "30s", " 30" and "0" are ignored.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > max)
        TraceIgnored(key, text);
    else
        apply(value);
}

}  // namespace

RequestSettings RequestSettings::Read(const std::string& iniPath)
{
    RequestSettings settings;
    if (iniPath.empty())
        return settings;
    const std::string origin = IniReader::ReadString(iniPath, kSection, "BuyerTradeOrigin");
    if (!origin.empty()) {
        const QString value = AsOrigin(origin);
        if (value.isEmpty())
            TraceIgnored("BuyerTradeOrigin", origin);
        else
            settings.buyerTradeOrigin = value;
    }

    FetchSettings& fetch = settings.fetch;
    // The maximum of INT_MAX / 1000 keeps seconds * 1000 within int; 30 gives 30000 ms.
    ReadPositive(iniPath, "FetchTimeout", INT_MAX / 1000, [&](int seconds) { fetch.idleTimeoutMs = seconds * 1000; });
    ReadPositive(iniPath, "FetchDeadline", INT_MAX / 1000, [&](int seconds) { fetch.deadlineMs = seconds * 1000; });
    // Widening to qint64 before the shift keeps large counts from overflowing; 5 gives 5242880
    // bytes.
    ReadPositive(iniPath, "MaxBodyMB", INT_MAX, [&](int megabytes) { fetch.maxBodyBytes = qint64(megabytes) << 20; });
    return settings;
}

}  // namespace quillon
