#include "engine/engine_addresses.h"

#include <QUrl>

namespace quillon {

bool IsEngineInternalAddress(const QString& url)
{
    // Parsed as the engine parses it: blanks and control characters around
    // the scheme do not hide it.
    const QString scheme = QUrl(url.trimmed()).scheme().toLower();
    return scheme == QLatin1String("chrome") || scheme == QLatin1String("devtools")
        || scheme == QLatin1String("view-source") || scheme == QLatin1String("javascript")
        || scheme == QLatin1String("chrome-devtools") || scheme == QLatin1String("chrome-error");
}

bool IsBlankTarget(const QString& url)
{
    const QUrl target(url.trimmed());
    return target.isEmpty() || (target.scheme().compare(QLatin1String("about"), Qt::CaseInsensitive) == 0
                                && target.path().compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0);
}

}  // namespace quillon
