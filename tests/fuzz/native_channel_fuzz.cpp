// A native call's payload as the page's script sends it, with an argument
// sent apart: decoding never fails badly, and what decodes encodes back as a
// result.
#include "engine/qt/native_channel.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString payload = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString name;
    quillon::ScriptValueList arguments;
    if (quillon::NativeChannel::DecodeCall(payload, name, arguments, QStringLiteral("apart"))) {
        for (const quillon::ScriptValue& value : arguments)
            quillon::NativeChannel::EncodeResult(true, value);
    }
    return 0;
}
