/*
 * Checks Settings::Read, which gathers the start address, the DevTools switch and the request
 * settings from one config file. ReadIni writes the given text to a temporary config.ini, reads it
 * and keeps the trace. The ConfigIni member is declared first, so the file exists before Read runs
 * and lasts for the whole test.
 */
#include "app/settings.h"
#include "config_ini.h"
#include "traced.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// The settings of a config.ini with `text`, and the trace lines reading it wrote.
struct ReadIni
{
    explicit ReadIni(const QByteArray& text) : ini(text)
    {
        trace = Traced([&] { settings = Settings::Read(ini.Path()); });
    }

    ConfigIni ini;
    Settings settings;
    std::string trace;
};

TEST(SettingsTest, OneReadGivesEverySection)
{
    const ReadIni read("[index]\nIP=http://127.0.0.1:8000/app/\n[debug]\nDevTools=1\n"
                       "[request]\nBuyerTradeOrigin=https://trade.example\nFetchTimeout=7\n");
    EXPECT_EQ(read.settings.configFile, read.ini.Path());
    EXPECT_EQ(read.settings.startUrl, QStringLiteral("http://127.0.0.1:8000/app/"));
    EXPECT_TRUE(read.settings.devTools);
    EXPECT_EQ(read.settings.request.buyerTradeOrigin, QStringLiteral("https://trade.example"));
    // FetchTimeout is given in seconds, so 7 becomes 7000 ms.
    EXPECT_EQ(read.settings.request.fetch.idleTimeoutMs, 7000);
    EXPECT_EQ(read.trace, "");
}

TEST(SettingsTest, TheStartAddressIsUtf8ElseGbk)
{
    // "市场" in UTF-8, then in GBK as a Chinese Windows editor saves it.
    EXPECT_EQ(ReadIni("[index]\nIP=http://127.0.0.1/\xe5\xb8\x82\xe5\x9c\xba\n").settings.startUrl,
              QStringLiteral("http://127.0.0.1/市场"));
    // The GBK bytes must decode to the same address as the UTF-8 spelling, which needs UTF-8 tried
    // first and GBK used when it fails.
    EXPECT_EQ(ReadIni("[index]\nIP=http://127.0.0.1/\xca\xd0\xb3\xa1\n").settings.startUrl,
              QStringLiteral("http://127.0.0.1/市场"));
}

TEST(SettingsTest, DevToolsIsOnForOneAloneAndOtherValuesAreTraced)
{
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"2", false}};
    for (const auto& [value, on] : cases) {
        const ReadIni read(QByteArray("[debug]\nDevTools=") + value + "\n");
        EXPECT_EQ(read.settings.devTools, on) << value;
        const bool traced = read.trace.find("DevTools") != std::string::npos;
        // Only values other than 1, 0 and empty are traced; 0 and an empty value turn DevTools off
        // quietly.
        EXPECT_EQ(traced, std::string(value) == "yes" || std::string(value) == "2") << value;
    }
}

TEST(SettingsTest, NoConfigFileGivesTheDefaults)
{
    // An empty path gives an empty configFile and startUrl, DevTools off and the default request
    // settings.
    const Settings settings = Settings::Read("");
    EXPECT_TRUE(settings.configFile.empty());
    EXPECT_TRUE(settings.startUrl.isEmpty());
    EXPECT_FALSE(settings.devTools);
    EXPECT_EQ(settings.request.buyerTradeOrigin, RequestSettings().buyerTradeOrigin);
}

}  // namespace
}  // namespace quillon
