#include "bridge/fetch_addresses.h"

#include <cstring>
#include <curl/curl.h>
#include <memory>

namespace quillon {

namespace {

struct UrlFree
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string Part(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    // A host name outside ASCII goes out in its ASCII form; one that has none is no address.
    if (curl_url_get(url, part, &text, CURLU_PUNYCODE) != CURLUE_OK)
        return {};
    std::string value(text);
    curl_free(text);
    return value;
}

}  // namespace

std::string EncodedAddress(const std::string& narrow)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(narrow.size());
    for (const char c : narrow) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || std::strchr("\"<>\\^`{|}", c)) {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string RedirectAddress(const std::string& base, const std::string& location)
{
    const std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_URL, EncodedAddress(location).c_str(), 0) != CURLUE_OK)
        return {};
    const std::string scheme = Part(url.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        return {};
    // libcurl decodes escapes in a host name ("%7F"): a host that then holds
    // bytes no request can carry is no address.
    std::string address = Part(url.get(), CURLUPART_URL);
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            return {};
    }
    return address;
}

}  // namespace quillon
