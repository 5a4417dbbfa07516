/*
 * Classifies and normalises addresses with QUrl: engine-internal schemes, blank pop-up targets,
 * http(s) addresses with a host, and a written address as the engine reads it.
 */
#include "engine/engine_addresses.h"

#include <QRegularExpression>
#include <QUrl>

namespace quillon {

bool IsEngineInternalAddress(const QString& url)
{
    // Parsed as the engine parses it: blanks and control characters around
    // the scheme do not hide it.
    const QString scheme = QUrl(url.trimmed()).scheme().toLower();
    // The scheme is lower-cased first, so "JavaScript:" counts too.
    return scheme == QLatin1String("chrome") || scheme == QLatin1String("devtools")
        || scheme == QLatin1String("view-source") || scheme == QLatin1String("javascript")
        || scheme == QLatin1String("chrome-devtools") || scheme == QLatin1String("chrome-error");
}

bool IsBlankTarget(const QString& url)
{
    const QUrl target(url.trimmed());
    // The fragment is not compared, so "about:blank#blocked" (scheme about, path blank) counts; an
    // empty or all-blank string counts as well.
    return target.isEmpty() || (target.scheme().compare(QLatin1String("about"), Qt::CaseInsensitive) == 0
                                && target.path().compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0);
}

bool IsHttpAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl EngineUrl(const QString& address)
{
    QString text = address.trimmed();
    const QString scheme = QUrl(text).scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        const qsizetype query = text.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        for (qsizetype at = 0; at < (query < 0 ? text.size() : query); ++at) {
            if (text[at] == QLatin1Char('\\'))
                text[at] = QLatin1Char('/');
        }
    }
    // This runs for every scheme: "%zz" becomes "%25zz" while "%2F" is kept.
    static const QRegularExpression strayPercent(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    text.replace(strayPercent, QStringLiteral("%25"));
    return QUrl(text);
}

}  // namespace quillon
