#include "platform/code_page.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace quillon {

namespace {

constexpr const char* kNarrowCodePage = "GBK";

// Runs iconv over the whole input; an input unit that cannot be converted is
// skipped (inputStep bytes) and `replacement` is written in its place.
std::string Convert(const char* to, const char* from, const char* data, std::size_t length,
                    std::size_t inputStep, const std::string& replacement)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Room for GBK as UTF-8 (at most half as long again); more is made when needed.
    std::string out(length + length / 2 + 16, '\0');
    char* in = const_cast<char*>(data);
    std::size_t inLeft = length;
    std::size_t used = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (rc != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ or a truncated sequence at the end: replace one unit and go on.
            const std::size_t skip = std::min(inputStep, inLeft);
            in += skip;
            inLeft -= skip;
            if (out.size() - used < replacement.size())
                out.resize(out.size() * 2 + replacement.size());
            std::memcpy(out.data() + used, replacement.data(), replacement.size());
            used += replacement.size();
        }
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

}  // namespace

std::string ToNarrow(const QString& text)
{
    if (text.isEmpty())
        return {};
    return Convert(kNarrowCodePage, "UTF-16LE", reinterpret_cast<const char*>(text.utf16()),
                   std::size_t(text.size()) * 2, 2, "?");
}

QString FromNarrow(const std::string& text)
{
    if (text.empty())
        return {};
    const std::string utf8 = Convert("UTF-8", kNarrowCodePage, text.data(), text.size(), 1, "\xEF\xBF\xBD");
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string GbkToUtf8(const char* data, std::size_t length)
{
    const std::size_t textLength = strnlen(data, length);
    return Convert("UTF-8", kNarrowCodePage, data, textLength, 1, "\xEF\xBF\xBD");
}

}  // namespace quillon
