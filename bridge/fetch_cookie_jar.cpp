#include "bridge/fetch_cookie_jar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace quillon {

namespace {

// Chromium's bounds.
constexpr int kMaxPerSite = 180;
constexpr int kMaxInAll = 3300;
constexpr qsizetype kMaxNameAndValueBytes = 4096;

bool Kept(const QNetworkCookie& cookie, const QDateTime& now)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() > now;
}

bool Expired(const QNetworkCookie& cookie, const QDateTime& now)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

bool TooLarge(const QNetworkCookie& cookie)
{
    return cookie.name().size() + cookie.value().size() > kMaxNameAndValueBytes;
}

// What QNetworkCookie::hasSameIdentifier compares.
QString Identifier(const QNetworkCookie& cookie)
{
    return QString::fromLatin1(cookie.name().toHex()) + QLatin1Char(' ') + cookie.domain() + QLatin1Char(' ')
        + cookie.path();
}

}  // namespace

FetchCookieJar::FetchCookieJar(const QString& file, QObject* parent) : QNetworkCookieJar(parent), m_file(file)
{
    QFile stored(m_file);
    if (m_file.isEmpty() || !stored.open(QIODevice::ReadOnly))
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> cookies;
    for (const QByteArray& line : stored.readAll().split('\n')) {
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(line)) {
            if (Kept(cookie, now) && !cookie.domain().isEmpty() && !TooLarge(cookie))
                cookies.append(cookie);
        }
    }
    // A store written before it was bounded comes back bounded.
    setAllCookies(Bounded(cookies));
}

bool FetchCookieJar::SetCookiesFromResponse(const std::vector<std::string>& setCookieValues, const QUrl& url)
{
    QList<QNetworkCookie> cookies;
    for (const std::string& value : setCookieValues)
        cookies += QNetworkCookie::parseCookies(QByteArray::fromStdString(value));
    return !cookies.isEmpty() && setCookiesFromUrl(cookies, url);
}

bool FetchCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url)
{
    // All at once: one cookie at a time would search the whole store for each.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> all = allCookies();
    const qsizetype before = all.size();
    bool added = false;
    for (QNetworkCookie cookie : cookies) {
        if (TooLarge(cookie))
            continue;
        cookie.normalize(url);
        if (!validateCookie(cookie, url))
            continue;
        added = added || !Expired(cookie, now);
        all.append(cookie);
    }
    if (all.size() == before)
        return false;
    setAllCookies(Bounded(all));
    Save();
    return added;
}

// `cookies` without those a later one replaces or deletes, and within the
// bounds, the latest kept; in their order.
QList<QNetworkCookie> FetchCookieJar::Bounded(const QList<QNetworkCookie>& cookies) const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QSet<QString> seen;
    QHash<QString, QString> sites;
    QHash<QString, int> perSite;
    QList<QNetworkCookie> kept;
    for (auto it = cookies.crbegin(); it != cookies.crend() && kept.size() < kMaxInAll; ++it) {
        const QString identifier = Identifier(*it);
        if (seen.contains(identifier))
            continue;
        seen.insert(identifier);
        if (Expired(*it, now))
            continue;
        auto site = sites.find(it->domain());
        if (site == sites.end())
            site = sites.insert(it->domain(), Site(it->domain()));
        int& count = perSite[*site];
        if (count == kMaxPerSite)
            continue;
        ++count;
        kept.append(*it);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// The registrable domain that `domain` belongs to (its public suffix and one
// label more), which every cookie sent to a host shares; an address is its own.
// As in the public suffix list, a last label is a public suffix even when the
// list does not name it.
QString FetchCookieJar::Site(const QString& domain) const
{
    const QString host = domain.startsWith(QLatin1Char('.')) ? domain.mid(1) : domain;
    if (!QHostAddress(host).isNull())
        return host;
    // validateCookie refuses a public suffix as the domain of a host below it.
    const QUrl url(QStringLiteral("http://") + host + QLatin1Char('/'));
    const QStringList labels = host.split(QLatin1Char('.'));
    for (qsizetype first = labels.size() - 2; first > 0; --first) {
        const QString suffix = labels.mid(first).join(QLatin1Char('.'));
        QNetworkCookie probe;
        probe.setDomain(QLatin1Char('.') + suffix);
        if (validateCookie(probe, url))
            return suffix;
    }
    return host;
}

void FetchCookieJar::Save() const
{
    if (m_file.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray lines;
    for (const QNetworkCookie& cookie : allCookies()) {
        if (Kept(cookie, now))
            lines += cookie.toRawForm(QNetworkCookie::Full) + '\n';
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // A new file (the user's only) renamed over the old name: a link planted
    // there is replaced, never written through (QSaveFile follows links).
    QTemporaryFile file(m_file + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(lines) != lines.size() || !file.flush() || ::fsync(file.handle()) != 0)
        return;
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(m_file).constData()) == 0)
        file.setAutoRemove(false);
}

}  // namespace quillon
