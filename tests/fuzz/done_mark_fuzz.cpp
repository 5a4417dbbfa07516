// A done mark and an address, both of the page's or the server's making: a
// mark found is in the address, and an empty mark is found in every address.
#include "clients/done_mark.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\x1F');
    const std::string text = split == std::string::npos ? input : input.substr(0, split);
    const std::string mark = split == std::string::npos ? std::string() : input.substr(split + 1);
    const bool found = quillon::ContainsDoneMark(text, mark);
    if ((mark.empty() && !found) || (found && text.find(mark) == std::string::npos))
        std::abort();
    return 0;
}
