#pragma once

#include <cstddef>
#include <string>

namespace quillon {

// The Base64 alphabet of RFC 4648.
extern const std::string g_base64Chars;

// RFC 4648 Base64 with "=" padding and no line breaks: 4 * ceil(length / 3)
// characters. Zero bytes are encoded like any other.
std::string Base64Encode(const unsigned char* bytes, std::size_t length);
// The same into `out`, which has room for it; returns the characters written.
std::size_t Base64EncodeTo(const unsigned char* bytes, std::size_t length, char* out);

// Replaces GBK text by its UTF-8 form. Only the bytes before the first zero
// byte take part; the text becomes empty when no conversion is possible.
void AnsiToUtf8(std::string& text);

}  // namespace quillon
