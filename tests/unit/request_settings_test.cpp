/*
 * Checks RequestSettings::Read, which fills in the [request] section of a config file over the
 * values of a default-constructed RequestSettings. The Read helper writes a temporary config.ini
 * with an [index] section and the given request lines, then keeps both the settings and the trace
 * text. A rejected value must keep its default and leave a trace naming its key; an accepted one
 * must leave no trace.
 */
#include "bridge/request_settings.h"
#include "config_ini.h"
#include "traced.h"

#include <functional>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// The settings of a config.ini holding `request` as its [request] section,
// with the trace lines reading it wrote.
struct Read
{
    explicit Read(const QByteArray& request)
    {
        // The section is spelled [Request] here and the keys below use mixed case, so section and
        // key matching is expected to ignore case.
        const ConfigIni ini("[index]\nIP=http://127.0.0.1/\n[Request]\n" + request);
        trace = Traced([&] { settings = RequestSettings::Read(ini.Path()); });
    }

    RequestSettings settings;
    std::string trace;
};

// Default-constructed settings are the reference for every fallback below.
const RequestSettings kDefaults;

TEST(RequestSettingsTest, DefaultsAreTheBuyerTradeSiteThirtySecondsFiveMinutesAnd256MB)
{
    EXPECT_EQ(kDefaults.buyerTradeOrigin, QStringLiteral("https://buyertrade.taobao.com"));
    EXPECT_EQ(kDefaults.fetch.idleTimeoutMs, 30000);
    EXPECT_EQ(kDefaults.fetch.deadlineMs, 300000);
    // 256 shifted left by 20 is 256 MiB in bytes, 268435456.
    EXPECT_EQ(kDefaults.fetch.maxBodyBytes, qint64(256) << 20);
    const Read read("other=1\n");
    EXPECT_EQ(read.trace, "");
    EXPECT_EQ(read.settings.buyerTradeOrigin, kDefaults.buyerTradeOrigin);
    EXPECT_EQ(read.settings.fetch.idleTimeoutMs, kDefaults.fetch.idleTimeoutMs);
    // An empty path reads no file and yields the defaults.
    EXPECT_EQ(RequestSettings::Read("").buyerTradeOrigin, kDefaults.buyerTradeOrigin);
}

TEST(RequestSettingsTest, BuyerTradeOriginTakesAnOriginOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://buyertrade.example.com", "https://buyertrade.example.com"},
        {"  \"http://Trade.Example:8080/\"  ", "http://trade.example:8080"},
        {"https://trade.example/orders", nullptr},
        {"https://trade.example/?x=1", nullptr},
        {"https://user@trade.example", nullptr},
        {"ftp://trade.example", nullptr},
        {"trade.example", nullptr},
        {"https://", nullptr},
    };
    for (const auto& [value, expected] : cases) {
        const Read read(QByteArray("buyertradeorigin=") + value + "\n");
        if (expected) {
            EXPECT_EQ(read.settings.buyerTradeOrigin, QString::fromLatin1(expected)) << value;
            EXPECT_EQ(read.trace, "") << value;
        } else {
            EXPECT_EQ(read.settings.buyerTradeOrigin, kDefaults.buyerTradeOrigin) << value;
            EXPECT_NE(read.trace.find("BuyerTradeOrigin"), std::string::npos) << value;
        }
    }
}

TEST(RequestSettingsTest, FetchLimitsTakeWholePositiveNumbers)
{
    struct Setting
    {
        const char* key;
        std::function<qint64(const FetchSettings&)> value;
        // Multiplier from the configured number to the stored value: seconds to milliseconds,
        // megabytes to bytes. For example, FetchTimeout = 5 gives 5000 ms.
        qint64 unit;
        qint64 tooLarge;
    };
    const Setting settings[] = {
        {"FetchTimeout", [](const FetchSettings& fetch) { return qint64(fetch.idleTimeoutMs); }, 1000, 99999999},
        {"FetchDeadline", [](const FetchSettings& fetch) { return qint64(fetch.deadlineMs); }, 1000, 99999999},
        {"MaxBodyMB", [](const FetchSettings& fetch) { return fetch.maxBodyBytes; }, qint64(1) << 20, 99999999999},
    };
    for (const Setting& setting : settings) {
        const qint64 before = setting.value(kDefaults.fetch);
        const std::pair<std::string, int> cases[] = {
            {"5", 5}, {"1", 1}, {"600", 600},
            {"0", 0}, {"-3", 0}, {"2.5", 0}, {"5s", 0}, {"abc", 0}, {std::to_string(setting.tooLarge), 0},
        };
        for (const auto& [value, expected] : cases) {
            const Read read(QByteArray(setting.key) + " = " + QByteArray::fromStdString(value) + "\n");
            EXPECT_EQ(setting.value(read.settings.fetch), expected ? expected * setting.unit : before)
                << setting.key << "=" << value;
            // Accepted values leave no trace, and rejected ones leave some.
            EXPECT_EQ(read.trace.empty(), expected != 0) << setting.key << "=" << value;
        }
    }
}

}  // namespace
}  // namespace quillon
