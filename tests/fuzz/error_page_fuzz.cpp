// The error page built from an address and an error text of anyone's making:
// neither can add markup of its own.
#include "clients/error_page.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf(QChar(0x1F));
    const QString url = split < 0 ? input : input.left(split);
    const QString text = split < 0 ? QString() : input.mid(split + 1);
    const QString page = quillon::BuildErrorPage(-105, text, url);
    const QString empty = quillon::BuildErrorPage(-105, QString(), QString());
    if (page.count(QLatin1Char('<')) != empty.count(QLatin1Char('<'))
        || page.count(QLatin1Char('"')) != empty.count(QLatin1Char('"')))
        std::abort();
    return 0;
}
