#pragma once

#include <QString>
#include <string>

// The program's narrow text is GBK (code page 936), the code page of its own
// Chinese texts and of the marketplace.
namespace quillon {

// UTF-16 to GBK; characters GBK lacks become '?', the code page's default character.
std::string ToNarrow(const QString& text);

// GBK to UTF-16, so that narrow text keeps its characters when it becomes an
// engine address. Bytes that are not valid GBK become U+FFFD.
QString FromNarrow(const std::string& text);

// GBK bytes up to the first zero byte, as UTF-8; empty when no converter exists.
std::string GbkToUtf8(const char* data, std::size_t length);

}  // namespace quillon
