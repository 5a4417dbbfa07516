#pragma once

#include <QNetworkCookieJar>
#include <QString>

namespace quillon {

// SetUrl's own cookie store. Cookies with an expiry outlive the run, as in the
// Windows platform's store: they are kept in `file` (readable by the user
// only), read back at the next start; session cookies stay in memory.
class FetchCookieJar : public QNetworkCookieJar
{
public:
    FetchCookieJar(const QString& file, QObject* parent);

    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override;

private:
    void Save() const;

    QString m_file;
};

}  // namespace quillon
