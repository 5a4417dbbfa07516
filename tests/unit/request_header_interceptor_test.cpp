/*
 * Checks RequestHeaderInterceptor::AllowedReferrer, which gives the referrer allowed for a request
 * from a page's referrer and the request's destination. The table follows the
 * strict-origin-when-cross-origin rule. The same origin keeps the full address without fragment or
 * user info, and another origin keeps only its origin. A step down from https to http, or a
 * referrer that is not an http address, gives an empty string.
 */
#include "engine/qt/request_header_interceptor.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(RequestHeaderInterceptorTest, AllowedReferrerFollowsTheEnginesReferrerPolicy)
{
    // One row: the referrer, the destination, and the referrer expected to remain.
    struct Case
    {
        const char* referrer;
        const char* destination;
        const char* allowed;
    };
    const Case cases[] = {
        // The same origin: the whole address, without what no referrer carries.
        {"http://127.0.0.1:8080/app/list?p=2", "http://127.0.0.1:8080/echo", "http://127.0.0.1:8080/app/list?p=2"},
        {"http://127.0.0.1:8080/app/#top", "http://127.0.0.1:8080/echo", "http://127.0.0.1:8080/app/"},
        {"https://u:p@a.example/x", "https://a.example/y", "https://a.example/x"},
        // Another origin: that origin.
        {"http://localhost:8080/trade/list?p=3", "http://127.0.0.1:8080/echo", "http://localhost:8080/"},
        {"http://a.example/x", "http://a.example:81/x", "http://a.example/"},
        {"http://a.example/x", "https://a.example/x", "http://a.example/"},
        {"https://buyertrade.example/x", "https://other.example/", "https://buyertrade.example/"},
        // From https to http, or not an http address: nothing.
        {"https://buyertrade.example/x", "http://127.0.0.1/echo", ""},
        {"", "http://127.0.0.1/echo", ""},
        {"not an address", "http://127.0.0.1/echo", ""},
        {"ftp://127.0.0.1/", "http://127.0.0.1/echo", ""},
        {"javascript:alert(1)", "http://127.0.0.1/echo", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequestHeaderInterceptor::AllowedReferrer(QString::fromLatin1(c.referrer),
                                                            QUrl(QString::fromLatin1(c.destination))),
                  QString::fromLatin1(c.allowed))
            << c.referrer << " to " << c.destination;
    }
}

}  // namespace
}  // namespace quillon
