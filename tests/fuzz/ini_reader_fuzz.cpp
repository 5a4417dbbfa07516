// config.ini as anyone may write it: reading a value never fails badly and
// never gives more than the longest value.
#include "platform/ini_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        char name[] = "/tmp/quillon-fuzz-ini-XXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        return std::string(name);
    }();
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    for (const char* key : {"IP", "BuyerTradeOrigin", "FetchTimeout"}) {
        for (const char* section : {"index", "request"}) {
            if (quillon::IniReader::ReadString(path, section, key).size() > quillon::IniReader::kMaxValueLength)
                std::abort();
        }
    }
    return 0;
}
