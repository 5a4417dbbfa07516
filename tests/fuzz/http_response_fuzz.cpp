// A server's response, read as its bytes arrive: however the connection cuts
// it into pieces, the outcome is the same.
#include "bridge/http_response_parser.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Everything a parse ends with; the defaulted == compares all five fields, so any difference
// between two feedings aborts.
struct Outcome
{
    bool done;
    bool failed;
    int status;
    bool reusable;
    std::string body;

    bool operator==(const Outcome&) const = default;
};

// Feeds the bytes in pieces of `piece` bytes with a shorter last one, so 10 bytes with piece 4 go
// in as 4, 4 and 2.
Outcome Parse(const char* data, std::size_t size, std::size_t piece)
{
    std::string body;
    quillon::HttpResponseParser parser([&body](const char* bytes, std::size_t length) { body.append(bytes, length); });
    for (std::size_t at = 0; at < size; at += piece)
        parser.Feed(data + at, std::min(piece, size - at));
    // Read before FeedEnd, so it reflects only the bytes that were fed.
    const bool reusable = parser.Reusable();
    parser.FeedEnd();
    return {parser.Done(), parser.Failed(), parser.Status(), reusable, body};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks a piece size from 1 to 16 and is not part of the response.
    const std::size_t piece = 1 + data[0] % 16;
    const char* text = reinterpret_cast<const char*>(data + 1);
    // Passing the whole size as the piece feeds every byte in a single call.
    const Outcome whole = Parse(text, size - 1, size);
    const Outcome cut = Parse(text, size - 1, piece);
    // Each parse must end either done or failed, never both and never neither.
    if (!(whole == cut) || whole.done == whole.failed)
        std::abort();
    return 0;
}
