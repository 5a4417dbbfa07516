#include "engine/qt/origin.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(OriginTest, GivesTheFormOfLocationOrigin)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8080/app/?x=1", "http://127.0.0.1:8080"},
        {"http://Example.COM/a", "http://example.com"},
        {"http://example.com:80/", "http://example.com"},
        {"https://example.com:443/", "https://example.com"},
        {"https://example.com:8443/", "https://example.com:8443"},
        {"file:///home/u/app/index.html", "file://"},
        {"about:blank", ""},
        {"", ""},
    };
    for (const auto& [url, origin] : cases)
        EXPECT_EQ(OriginOf(QUrl(QString::fromLatin1(url))), QString::fromLatin1(origin)) << url;
}

}  // namespace
}  // namespace quillon
