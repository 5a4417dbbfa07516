#include "bridge/encodings.h"

#include "platform/code_page.h"

namespace quillon {

const std::string g_base64Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const unsigned char* bytes, std::size_t length)
{
    std::string result;
    result.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        result += g_base64Chars[b0 >> 2];
        result += g_base64Chars[((b0 & 0x03) << 4) + (b1 >> 4)];
        result += g_base64Chars[((b1 & 0x0F) << 2) + (b2 >> 6)];
        result += g_base64Chars[b2 & 0x3F];
    }
    const std::size_t rest = length - i;
    if (rest > 0) {
        const unsigned b0 = bytes[i], b1 = rest == 2 ? bytes[i + 1] : 0;
        result += g_base64Chars[b0 >> 2];
        result += g_base64Chars[((b0 & 0x03) << 4) + (b1 >> 4)];
        result += rest == 2 ? g_base64Chars[(b1 & 0x0F) << 2] : '=';
        result += '=';
    }
    return result;
}

void AnsiToUtf8(std::string& text)
{
    text = GbkToUtf8(text.data(), text.size());
}

}  // namespace quillon
