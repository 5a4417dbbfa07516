/*
 * Gives an address's origin with scheme and host in lower case, dropping the port when it is the
 * scheme's default.
 */
#include "engine/qt/origin.h"

namespace quillon {

QString OriginOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return QStringLiteral("file://");
    if (url.host().isEmpty())
        return {};
    int defaultPort = -1;
    if (scheme == QLatin1String("http"))
        defaultPort = 80;
    else if (scheme == QLatin1String("https"))
        defaultPort = 443;
    QString origin = scheme + QStringLiteral("://") + url.host(QUrl::FullyEncoded).toLower();
    const int port = url.port(defaultPort);
    if (port != defaultPort && port != -1)
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

}  // namespace quillon
