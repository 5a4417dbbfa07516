#pragma once

#include <QNetworkCookieJar>
#include <QString>

#include <string>
#include <vector>

namespace quillon {

// SetUrl's own cookie store. Cookies with an expiry outlive the run, as in the
// Windows platform's store: they are kept in `file` (readable by the user
// only), read back at the next start; session cookies stay in memory.
// Bounded as a browser bounds its store: 180 cookies per site (registrable
// domain) and 3300 in all, the least recently set going first; a cookie whose
// name and value pass 4096 bytes is refused.
class FetchCookieJar : public QNetworkCookieJar
{
public:
    FetchCookieJar(const QString& file, QObject* parent);

    // Every Set-Cookie value of one response from `url`, stored at once and
    // written to the file once.
    bool SetCookiesFromResponse(const std::vector<std::string>& setCookieValues, const QUrl& url);

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;

private:
    QList<QNetworkCookie> Bounded(const QList<QNetworkCookie>& cookies) const;
    QString Site(const QString& domain) const;
    void Save() const;

    QString m_file;
};

}  // namespace quillon
