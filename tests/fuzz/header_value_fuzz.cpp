// A referrer or cookie text from the page: taken only when it cannot add a
// header line or cookie of its own.
#include "bridge/http_fetch.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool breaks = text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
    if (quillon::IsHeaderValue(text) == breaks)
        std::abort();
    return 0;
}
