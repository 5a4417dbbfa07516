#include "bridge/http_fetch.h"
#include "bridge/page_requests.h"
#include "bridge/request_settings.h"
#include "traced.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// Reads a config.ini holding `request` as its [request] section, and gives
// the settings back to their defaults afterwards.
class RequestSettingsTest : public testing::Test
{
protected:
    ~RequestSettingsTest() override { Restore(); }

    void Restore()
    {
        kBuyerTradeOrigin = m_origin;
        g_fetchTimeoutMs = m_timeoutMs;
        g_fetchDeadlineMs = m_deadlineMs;
        g_maxBodyBytes = m_maxBodyBytes;
    }

    std::string Read(const QByteArray& request)
    {
        const QString path = m_dir.filePath(QStringLiteral("config.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[index]\nIP=http://127.0.0.1/\n[Request]\n" + request);
        file.close();
        Restore();
        return Traced([&] { RequestSettings::Read(path.toStdString()); });
    }

    QTemporaryDir m_dir;
    const QString m_origin = kBuyerTradeOrigin;
    const int m_timeoutMs = g_fetchTimeoutMs;
    const int m_deadlineMs = g_fetchDeadlineMs;
    const qint64 m_maxBodyBytes = g_maxBodyBytes;
};

TEST_F(RequestSettingsTest, DefaultsAreTheBuyerTradeSiteThirtySecondsFiveMinutesAnd256MB)
{
    EXPECT_EQ(m_origin, QStringLiteral("https://buyertrade.taobao.com"));
    EXPECT_EQ(m_timeoutMs, 30000);
    EXPECT_EQ(m_deadlineMs, 300000);
    EXPECT_EQ(m_maxBodyBytes, qint64(256) << 20);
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

TEST_F(RequestSettingsTest, FetchLimitsTakeWholePositiveNumbers)
{
    struct Setting
    {
        const char* key;
        std::function<qint64()> value;
        qint64 unit;
        qint64 tooLarge;
    };
    const Setting settings[] = {
        {"FetchTimeout", [] { return qint64(g_fetchTimeoutMs); }, 1000, 99999999},
        {"FetchDeadline", [] { return qint64(g_fetchDeadlineMs); }, 1000, 99999999},
        {"MaxBodyMB", [] { return g_maxBodyBytes; }, qint64(1) << 20, 99999999999},
    };
    for (const Setting& setting : settings) {
        const qint64 before = setting.value();
        const std::pair<std::string, int> cases[] = {
            {"5", 5}, {"1", 1}, {"600", 600},
            {"0", 0}, {"-3", 0}, {"2.5", 0}, {"5s", 0}, {"abc", 0}, {std::to_string(setting.tooLarge), 0},
        };
        for (const auto& [value, expected] : cases) {
            const std::string trace = Read(QByteArray(setting.key) + " = " + QByteArray::fromStdString(value) + "\n");
            EXPECT_EQ(setting.value(), expected ? expected * setting.unit : before) << setting.key << "=" << value;
            EXPECT_EQ(trace.empty(), expected != 0) << setting.key << "=" << value;
        }
    }
}

}  // namespace
}  // namespace quillon
