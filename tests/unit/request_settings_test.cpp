#include "bridge/http_fetch.h"
#include "bridge/page_requests.h"
#include "bridge/request_settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// Reads a config.ini holding `request` as its [request] section, and gives
// the settings back to their defaults afterwards.
class RequestSettingsTest : public testing::Test
{
protected:
    ~RequestSettingsTest() override
    {
        kBuyerTradeOrigin = m_origin;
        g_fetchTimeoutMs = m_timeoutMs;
    }

    std::string Read(const QByteArray& request)
    {
        const QString path = m_dir.filePath(QStringLiteral("config.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[index]\nIP=http://127.0.0.1/\n[Request]\n" + request);
        file.close();
        kBuyerTradeOrigin = m_origin;
        g_fetchTimeoutMs = m_timeoutMs;
        testing::internal::CaptureStdout();
        RequestSettings::Read(path.toStdString());
        return testing::internal::GetCapturedStdout();
    }

    QTemporaryDir m_dir;
    const QString m_origin = kBuyerTradeOrigin;
    const int m_timeoutMs = g_fetchTimeoutMs;
};

TEST_F(RequestSettingsTest, DefaultsAreTheBuyerTradeSiteAndThirtySeconds)
{
    EXPECT_EQ(m_origin, QStringLiteral("https://buyertrade.taobao.com"));
    EXPECT_EQ(m_timeoutMs, 30000);
    EXPECT_EQ(Read("other=1\n"), "");
    EXPECT_EQ(kBuyerTradeOrigin, m_origin);
    EXPECT_EQ(g_fetchTimeoutMs, m_timeoutMs);
}

TEST_F(RequestSettingsTest, BuyerTradeOriginTakesAnOriginOnly)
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
        const std::string trace = Read(QByteArray("buyertradeorigin=") + value + "\n");
        if (expected) {
            EXPECT_EQ(kBuyerTradeOrigin, QString::fromLatin1(expected)) << value;
            EXPECT_EQ(trace, "") << value;
        } else {
            EXPECT_EQ(kBuyerTradeOrigin, m_origin) << value;
            EXPECT_NE(trace.find("BuyerTradeOrigin"), std::string::npos) << value;
        }
    }
}

TEST_F(RequestSettingsTest, FetchTimeoutTakesWholePositiveSeconds)
{
    const std::pair<const char*, int> cases[] = {
        {"5", 5000}, {"1", 1000}, {"600", 600000},
        {"0", 0}, {"-3", 0}, {"2.5", 0}, {"5s", 0}, {"abc", 0}, {"99999999", 0},
    };
    for (const auto& [value, expectedMs] : cases) {
        const std::string trace = Read(QByteArray("FetchTimeout = ") + value + "\n");
        EXPECT_EQ(g_fetchTimeoutMs, expectedMs ? expectedMs : m_timeoutMs) << value;
        EXPECT_EQ(trace.empty(), expectedMs != 0) << value;
    }
}

}  // namespace
}  // namespace quillon
