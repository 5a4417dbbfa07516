#include "bridge/encodings.h"

#include "platform/code_page.h"

namespace quillon {

const std::string g_base64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const unsigned char* bytes, std::size_t length)
{
    // Written in place: appending symbol by symbol was a quarter of Qt's speed.
    std::string result((length + 2) / 3 * 4, '=');
    const char* const alphabet = g_base64Chars.data();
    char* out = result.data();
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        out[0] = alphabet[b0 >> 2];
        out[1] = alphabet[((b0 & 0x03) << 4) + (b1 >> 4)];
        out[2] = alphabet[((b1 & 0x0F) << 2) + (b2 >> 6)];
        out[3] = alphabet[b2 & 0x3F];
        out += 4;
    }
    const std::size_t rest = length - i;
    if (rest > 0) {
        const unsigned b0 = bytes[i], b1 = rest == 2 ? bytes[i + 1] : 0;
        out[0] = alphabet[b0 >> 2];
        out[1] = alphabet[((b0 & 0x03) << 4) + (b1 >> 4)];
        if (rest == 2)
            out[2] = alphabet[(b1 & 0x0F) << 2];
    }
    return result;
}

void AnsiToUtf8(std::string& text)
{
    text = GbkToUtf8(text.data(), text.size());
}

}  // namespace quillon
