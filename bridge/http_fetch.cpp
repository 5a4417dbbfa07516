#include "bridge/http_fetch.h"

#include "platform/trace.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <cstring>
#include <memory>

namespace quillon {

int g_fetchTimeoutMs = 30000;

namespace {

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/51.0.2704.84 Safari/537.36";
// As many redirects as a browser follows.
constexpr int kMaxRedirects = 20;

class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
    {
        return systemProxyForQuery(query);
    }
};

QNetworkAccessManager& Network()
{
    // Lives for the whole run, and with it the cookie store.
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager;
        m->setCookieJar(new QNetworkCookieJar(m));
        m->setProxyFactory(new SystemProxyFactory);
        return m;
    }();
    return *manager;
}

// The address travels as the bytes of its narrow text, percent-encoded where
// an address cannot hold them as they are.
QUrl ToUrl(const std::string& narrow)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(qsizetype(narrow.size()));
    for (const char c : narrow) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || std::strchr("\"<>\\^`{|}", c)) {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return QUrl::fromEncoded(encoded);
}

bool IsHttp(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A header value with a line break would add header lines of its own.
bool IsHeaderValue(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// Redirects lead to http and https addresses only, never from https to http.
bool SafeRedirect(const QUrl& from, const QUrl& to)
{
    return IsHttp(to) && !(from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"));
}

// Qt reports an HTTP error status (4xx, 5xx) as an error of its own, once the
// whole body has arrived; any other error, a broken body included, is a
// transport error.
bool TransportFailed(const QNetworkReply& reply)
{
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return false;
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 400;
    default:
        return true;
    }
}

std::string WithoutLineFeeds(const QByteArray& data)
{
    std::string body(std::size_t(data.size()), '\0');
    char* out = body.data();
    const char* in = data.constData();
    const char* const end = in + data.size();
    while (in < end) {
        const char* lineFeed = static_cast<const char*>(std::memchr(in, '\n', std::size_t(end - in)));
        const char* stop = lineFeed ? lineFeed : end;
        std::memcpy(out, in, std::size_t(stop - in));
        out += stop - in;
        in = lineFeed ? lineFeed + 1 : end;
    }
    body.resize(std::size_t(out - body.data()));
    return body;
}

// One GET with the redirects that follow it.
struct Transfer
{
    QNetworkRequest request;
    int redirects = 0;
    FetchDone done;
};

void Send(const std::shared_ptr<Transfer>& transfer);

void OnFinished(const std::shared_ptr<Transfer>& transfer, QNetworkReply& reply)
{
    if (TransportFailed(reply)) {
        transfer->done(true, {});
        return;
    }
    const QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isEmpty()) {
        std::string body = WithoutLineFeeds(reply.readAll());
        Trace("str   =   body of %zu bytes\n ", body.size());
        transfer->done(false, std::move(body));
        return;
    }
    const QUrl next = transfer->request.url().resolved(target);
    if (transfer->redirects == kMaxRedirects || !SafeRedirect(transfer->request.url(), next)) {
        transfer->done(true, {});
        return;
    }
    ++transfer->redirects;
    transfer->request.setUrl(next);
    Send(transfer);
}

void Send(const std::shared_ptr<Transfer>& transfer)
{
    QNetworkReply* reply = Network().get(transfer->request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [transfer, reply] {
        reply->deleteLater();
        OnFinished(transfer, *reply);
    });
}

}  // namespace

void HttpFetch(const std::string& url, const std::string& referrer, const std::string& cookie, FetchDone done)
{
    const QUrl address = ToUrl(url);
    if (!IsHttp(address) || !IsHeaderValue(referrer)) {
        done(true, {});
        return;
    }

    if (!cookie.empty()) {
        const QByteArray data = "Cookies=" + QByteArray(cookie.data(), qsizetype(cookie.size()));
        Network().cookieJar()->setCookiesFromUrl(QNetworkCookie::parseCookies(data), address);
    }

    auto transfer = std::make_shared<Transfer>();
    transfer->done = std::move(done);
    QNetworkRequest& request = transfer->request;
    request.setUrl(address);
    if (!referrer.empty())
        request.setRawHeader("Referer", QByteArray(referrer.data(), qsizetype(referrer.size())));
    request.setRawHeader("User-Agent", kUserAgent);
    // Followed here rather than by Qt, whose own following loses bodies after a redirect.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(g_fetchTimeoutMs);
    Send(transfer);
}

}  // namespace quillon
