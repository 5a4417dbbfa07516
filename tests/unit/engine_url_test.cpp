/*
 * Runs written addresses through EngineUrl and compares the encoded result with what a browser
 * would load. A stray "%" becomes "%25" while valid escapes stay. Backslashes in an http(s) path
 * become slashes but become "%5C" after "?" or "#" and in file paths. Non-ASCII text is
 * percent-encoded, the scheme is lowercased, and outer spaces are trimmed.
 */
#include "engine/engine_addresses.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(EngineUrlTest, ReadsAnAddressAsABrowserDoes)
{
    const struct
    {
        const char* written;
        const char* loaded;
    } cases[] = {
        // Escapes stay escapes, even beside a "%" that starts none.
        {"http://h.example/p?pct=100%&enc=%2F%E4%B8%AD", "http://h.example/p?pct=100%25&enc=%2F%E4%B8%AD"},
        {"http://h.example/a%zz/%", "http://h.example/a%25zz/%25"},
        {"http://h.example/p?enc=%2F", "http://h.example/p?enc=%2F"},
        {"http://h.example//echo?a=1", "http://h.example//echo?a=1"},
        {"http://h.example\\echo\\b?x=\\1", "http://h.example/echo/b?x=%5C1"},
        {"HTTPS://h.example\\a#\\frag", "https://h.example/a#%5Cfrag"},
        {"http://h.example/中文?q=订单", "http://h.example/%E4%B8%AD%E6%96%87?q=%E8%AE%A2%E5%8D%95"},
        {"  http://h.example/ ", "http://h.example/"},
        {"about:blank", "about:blank"},
        {"file:///tmp/a\\b", "file:///tmp/a%5Cb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EngineUrl(QString::fromUtf8(c.written)).toEncoded().toStdString(), c.loaded) << c.written;
}

}  // namespace
}  // namespace quillon
