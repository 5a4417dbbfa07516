#include "bridge/fetch_cookie_jar.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QNetworkCookie>
#include <QSaveFile>

namespace quillon {

namespace {

bool Kept(const QNetworkCookie& cookie, const QDateTime& now)
{
    return !cookie.isSessionCookie() && cookie.expirationDate() > now;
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
            if (Kept(cookie, now) && !cookie.domain().isEmpty())
                cookies.append(cookie);
        }
    }
    setAllCookies(cookies);
}

bool FetchCookieJar::setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url)
{
    const bool added = QNetworkCookieJar::setCookiesFromUrl(cookies, url);
    if (added)
        Save();
    return added;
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
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(lines);
    file.commit();
}

}  // namespace quillon
