/*
 * Substring search over GBK narrow bytes that steps one character at a time.
 */
#include "clients/done_mark.h"

namespace quillon {

namespace {

bool IsGbkLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

}  // namespace

bool ContainsDoneMark(const std::string& text, const std::string& mark)
{
    // Checked first, so an empty mark is found even in empty text.
    if (mark.empty())
        return true;
    for (std::size_t i = 0; i + mark.size() <= text.size();) {
        if (text.compare(i, mark.size(), mark) == 0)
            return true;
        // A lead byte followed by another byte skips both, so a trail byte never starts a match.
        i += IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return false;
}

}  // namespace quillon
