// Addresses from pages and servers: the referrer a loaded request may carry,
// what the desktop's opener is given, and which addresses are the engine's.
#include "engine/engine_addresses.h"
#include "engine/qt/request_header_interceptor.h"
#include "platform/shell_open.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf(QChar(0x1F));
    const QString referrer = split < 0 ? input : input.left(split);
    const QUrl destination(split < 0 ? QStringLiteral("http://127.0.0.1/") : input.mid(split + 1));

    const QString allowed = quillon::RequestHeaderInterceptor::AllowedReferrer(referrer, destination);
    if (!allowed.isEmpty() && !allowed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !allowed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        std::abort();
    const QUrl target = quillon::ShellTarget(input);
    if (target.isLocalFile() && !target.toLocalFile().startsWith(QLatin1Char('/')))
        std::abort();
    quillon::IsEngineInternalAddress(input);
    quillon::IsBlankTarget(input);
    return 0;
}
