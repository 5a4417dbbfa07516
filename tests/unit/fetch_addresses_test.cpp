/*
 * Checks RedirectAddress, which resolves each Location against the same base address. It returns
 * an address a request line can carry, or an empty string when the target is refused.
 */
#include "bridge/fetch_addresses.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(FetchAddressesTest, ARedirectLeadsToAnAddressARequestLineCanCarry)
{
    struct Case
    {
        const char* location;
        const char* expected;
    };
    const Case cases[] = {
        {"/c/echo?q=\xD6\xD0", "http://shop.example/c/echo?q=%D6%D0"},
        {"d?x=100%", "http://shop.example/a/d?x=100%"},
        {"https://other.example/%41", "https://other.example/%41"},
        {"http://\xE6\xB7\x98\xE5\xAE\x9D.example/", "http://xn--pbt173b.example/"},
        {"ftp://other.example/", ""},
        {"javascript:alert(1)", ""},
        {"https://%7Fther.example/", ""},
        {"https://a%20b.example/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RedirectAddress("http://shop.example/a/b?q=1", c.location), c.expected) << c.location;
}

}  // namespace
}  // namespace quillon
