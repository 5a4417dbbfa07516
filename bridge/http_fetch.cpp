#include "bridge/http_fetch.h"

#include "platform/code_page.h"
#include "platform/trace.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace quillon {

int g_fetchTimeoutMs = 30000;

namespace {

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/51.0.2704.84 Safari/537.36";

QNetworkAccessManager& Network()
{
    // Lives for the whole run, and with it the cookie store.
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager;
        m->setCookieJar(new QNetworkCookieJar(m));
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

// The address travels as the percent-encoded bytes of its narrow text.
QUrl ToUrl(const std::string& narrow)
{
    return QUrl::fromEncoded(QByteArray(narrow.data(), qsizetype(narrow.size())).toPercentEncoding(
                                 "!#$&'()*+,/:;=?@[]~%"),
                             QUrl::StrictMode);
}

}  // namespace

std::string HttpFetch(const std::string& url, const std::string& referrer, const std::string& cookie,
                      void (*onTransportError)())
{
    const QUrl address = ToUrl(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        onTransportError();
        return {};
    }

    QNetworkAccessManager& network = Network();
    if (!cookie.empty()) {
        const QByteArray data = "Cookies=" + QByteArray(cookie.data(), qsizetype(cookie.size()));
        network.cookieJar()->setCookiesFromUrl(QNetworkCookie::parseCookies(data), address);
    }

    QNetworkRequest request(address);
    if (!referrer.empty())
        request.setRawHeader("Referer", QByteArray(referrer.data(), qsizetype(referrer.size())));
    request.setRawHeader("User-Agent", kUserAgent);
    request.setTransferTimeout(g_fetchTimeoutMs);

    QPointer<QNetworkReply> reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();

    std::string body;
    if (!reply) {
        onTransportError();
        return body;
    }
    reply->deleteLater();
    // An HTTP error status (Qt's content and server error ranges) still brings its body.
    const int error = reply->error();
    const bool httpStatusError = (error > 200 && error < 300) || (error > 400 && error < 500);
    const bool transportFailed = !reply->isFinished() || (error != QNetworkReply::NoError && !httpStatusError);
    if (transportFailed) {
        reply->abort();
        onTransportError();
        return body;
    }
    const QByteArray data = reply->readAll();
    body.reserve(std::size_t(data.size()));
    for (const char c : data) {
        if (c != '\n')
            body += c;
    }
    Trace("str   =   body %zu bytes\n ", body.size());
    return body;
}

}  // namespace quillon
