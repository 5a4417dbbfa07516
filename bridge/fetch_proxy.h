#pragma once

#include <QUrl>
#include <string>

namespace quillon {

// The proxy a SetUrl request goes through, as libcurl takes it.
struct FetchProxy
{
    // "scheme://host:port", credentials included when the environment names
    // them; empty for none.
    std::string address;
    // Credentials the desktop's settings give apart from the address.
    std::string user;
    std::string password;
    // Hosts that go around the proxy, in no_proxy's form.
    std::string bypass;

    // The proxy for `url`. The environment's proxy variables, when any is set,
    // decide as they do for curl: http_proxy for http (its upper-case form is
    // a CGI request header, never a setting), https_proxy or HTTPS_PROXY for
    // https, all_proxy or ALL_PROXY for both, no_proxy or NO_PROXY around them.
    // Otherwise the desktop's settings decide, through Qt's lookup, asked
    // again for a server after half a minute. Fetch thread only.
    static FetchProxy For(const QUrl& url);

private:
    static FetchProxy Desktop(const QUrl& url);
};

}  // namespace quillon
