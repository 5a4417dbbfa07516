/*
 * Encodes bytes as padded Base64 using a table built once with all 4096 two-character pairs, so
 * each three-byte group needs two look-ups, one for each 12-bit half. One or two trailing bytes
 * are encoded a character at a time. Base64Encode sizes a string and fills it through
 * Base64EncodeTo, and AnsiToUtf8 passes its text to the GBK converter.
 */
#include "bridge/encodings.h"

#include "platform/code_page.h"

#include <cstring>

namespace quillon {

const std::string g_base64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

// Each 12 bits of input as its two symbols: half as many look-ups as one
// symbol at a time.
struct SymbolPairs
{
    SymbolPairs()
    {
        for (int i = 0; i < 4096; ++i) {
            pairs[i][0] = g_base64Chars[std::size_t(i >> 6)];
            pairs[i][1] = g_base64Chars[std::size_t(i & 0x3F)];
        }
    }
    char pairs[4096][2];
};

}  // namespace

std::size_t Base64EncodeTo(const unsigned char* bytes, std::size_t length, char* out)
{
    // The table is built on the first call, and C++ makes that static initialization happen once
    // even when several threads call at the same time.
    static const SymbolPairs table;
    char* const start = out;
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // For example, the bytes 0x4D 0x61 0x6E give 0x4D616E: the top 12 bits 0x4D6 look up "TW"
        // and the low 12 bits 0x16E look up "Fu", so the output is "TWFu".
        const unsigned v = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
        std::memcpy(out, table.pairs[v >> 12], 2);
        std::memcpy(out + 2, table.pairs[v & 0xFFF], 2);
        out += 4;
    }
    const std::size_t rest = length - i;
    if (rest > 0) {
        const char* const alphabet = g_base64Chars.data();
        // Here rest is 1 or 2; with one byte, b1 is zero so it adds no bits, and the single byte
        // 0x4D becomes "TQ==".
        const unsigned b0 = bytes[i], b1 = rest == 2 ? bytes[i + 1] : 0;
        out[0] = alphabet[b0 >> 2];
        out[1] = alphabet[((b0 & 0x03) << 4) + (b1 >> 4)];
        out[2] = rest == 2 ? alphabet[(b1 & 0x0F) << 2] : '=';
        out[3] = '=';
        out += 4;
    }
    return std::size_t(out - start);
}

std::string Base64Encode(const unsigned char* bytes, std::size_t length)
{
    // Rounds up to whole groups of four, so 4 input bytes need 8 characters.
    std::string result((length + 2) / 3 * 4, '\0');
    Base64EncodeTo(bytes, length, result.data());
    return result;
}

void AnsiToUtf8(std::string& text)
{
    text = GbkToUtf8(text.data(), text.size());
}

}  // namespace quillon
