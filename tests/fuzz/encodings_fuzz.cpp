// Bodies as servers send them: Base64 gives back exactly the bytes, and the
// GBK conversions never fail badly.
#include "bridge/encodings.h"
#include "platform/code_page.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string encoded = quillon::Base64Encode(data, size);
    if (encoded.size() != (size + 2) / 3 * 4)
        std::abort();
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(encoded));
    if (decoded != QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))
        std::abort();

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    quillon::GbkToUtf8(bytes.data(), bytes.size());
    quillon::ToNarrow(quillon::FromNarrow(bytes));
    std::string text = bytes;
    quillon::AnsiToUtf8(text);
    return 0;
}
