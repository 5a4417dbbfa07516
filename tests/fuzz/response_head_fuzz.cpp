// A server's response head as the HTTP client hands it over line by line, and
// the address its Location leads to: whatever the bytes, the head reads
// whole, and a redirect leads to an http or https address whose bytes can
// all go on a request line.
#include "bridge/fetch_addresses.h"
#include "bridge/response_head.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    quillon::ResponseHead head;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        head.Feed(text.substr(at, end - at));
        at = end;
    }
    if (head.Complete() && (head.Status() < 200 || head.Status() > 999))
        std::abort();
    if (!head.HasLocation())
        return 0;
    for (const char* base : {"http://shop.example/a/b?q=1", "https://127.0.0.1:8443/"}) {
        const std::string next = quillon::RedirectAddress(base, head.Location());
        if (next.empty())
            continue;
        if (next.rfind("http://", 0) != 0 && next.rfind("https://", 0) != 0)
            std::abort();
        for (const char c : next) {
            if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
                std::abort();
        }
    }
    return 0;
}
