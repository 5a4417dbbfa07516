#include "bridge/http_fetch.h"

#include "bridge/fetch_cookie_jar.h"
#include "bridge/fetch_job.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <memory>

namespace quillon {

int g_fetchTimeoutMs = 30000;
int g_fetchDeadlineMs = 300000;
qint64 g_maxBodyBytes = qint64(256) << 20;
QString g_fetchCookieFile;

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

// Appends `data` to `body` without its line feeds.
void AppendWithoutLineFeeds(std::string& body, const QByteArray& data)
{
    const std::size_t start = body.size();
    body.resize(start + std::size_t(data.size()));
    char* out = body.data() + start;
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
}

// One GET with the redirects that follow it, in the fetch thread.
struct Transfer
{
    QNetworkRequest request;
    QByteArray cookie;
    int redirects = 0;
    int deadlineMs = 0;
    qint64 maxBodyBytes = 0;
    QElapsedTimer started;
    std::string body;
    bool tooLarge = false;
    std::shared_ptr<FetchJob> job;
};

// The fetch thread's network access, with the cookie store that lives as
// long as it does.
class Fetcher : public QObject
{
public:
    explicit Fetcher(const QString& cookieFile) : m_network(new QNetworkAccessManager(this))
    {
        m_network->setCookieJar(new FetchCookieJar(cookieFile, m_network));
        m_network->setProxyFactory(new SystemProxyFactory);
    }

    void Start(const std::shared_ptr<Transfer>& transfer)
    {
        if (!transfer->cookie.isEmpty())
            m_network->cookieJar()->setCookiesFromUrl(QNetworkCookie::parseCookies(transfer->cookie),
                                                     transfer->request.url());
        transfer->started.start();
        Send(transfer);
    }

private:
    void Send(const std::shared_ptr<Transfer>& transfer)
    {
        // The deadline spans the redirects.
        const qint64 left = std::max<qint64>(transfer->deadlineMs - transfer->started.elapsed(), 0);
        transfer->body.clear();
        QNetworkReply* reply = m_network->get(transfer->request);
        QTimer::singleShot(std::chrono::milliseconds(left), reply, [reply] {
            Trace("str   =   fetch deadline passed\n ");
            reply->abort();
        });
        connect(reply, &QNetworkReply::readyRead, reply, [transfer, reply] { Read(*transfer, *reply); });
        connect(reply, &QNetworkReply::finished, this, [this, transfer, reply] {
            reply->deleteLater();
            OnFinished(transfer, *reply);
        });
    }

    static void Read(Transfer& transfer, QNetworkReply& reply)
    {
        const QByteArray data = reply.readAll();
        // A redirect's own body is nobody's.
        if (reply.attribute(QNetworkRequest::RedirectionTargetAttribute).isValid() || transfer.tooLarge)
            return;
        AppendWithoutLineFeeds(transfer.body, data);
        if (qint64(transfer.body.size()) > transfer.maxBodyBytes) {
            transfer.tooLarge = true;
            Trace("str   =   body over %lld MB refused\n ", transfer.maxBodyBytes >> 20);
            std::string().swap(transfer.body);
            reply.abort();
        }
    }

    void OnFinished(const std::shared_ptr<Transfer>& transfer, QNetworkReply& reply)
    {
        if (transfer->tooLarge || TransportFailed(reply)) {
            transfer->job->Finish(true, {});
            return;
        }
        const QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (target.isEmpty()) {
            Read(*transfer, reply);
            if (transfer->tooLarge) {
                transfer->job->Finish(true, {});
                return;
            }
            Trace("str   =   body of %zu bytes\n ", transfer->body.size());
            transfer->job->Finish(false, std::move(transfer->body));
            return;
        }
        const QUrl next = transfer->request.url().resolved(target);
        if (transfer->redirects == kMaxRedirects || !SafeRedirect(transfer->request.url(), next)) {
            transfer->job->Finish(true, {});
            return;
        }
        ++transfer->redirects;
        transfer->request.setUrl(next);
        Send(transfer);
    }

    QNetworkAccessManager* m_network;
};

// The thread that fetches, started at the first fetch and stopped with the
// application, taking the transfers still going down with it.
class FetchThread
{
public:
    static Fetcher& Get()
    {
        if (!s_instance) {
            s_instance = new FetchThread;
            qAddPostRoutine(&FetchThread::Stop);
        }
        return *s_instance->m_fetcher;
    }

private:
    FetchThread() : m_fetcher(new Fetcher(g_fetchCookieFile))
    {
        m_thread.setObjectName(QStringLiteral("fetch"));
        m_fetcher->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_fetcher, &QObject::deleteLater);
        m_thread.start();
    }

    ~FetchThread()
    {
        m_thread.quit();
        m_thread.wait();
    }

    static void Stop() { delete std::exchange(s_instance, nullptr); }

    static inline FetchThread* s_instance = nullptr;
    QThread m_thread;
    Fetcher* m_fetcher;
};

}  // namespace

bool IsHeaderValue(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

PendingWork HttpFetch(const std::string& url, const std::string& referrer, const std::string& cookie,
                      FetchDone done)
{
    const QUrl address = ToUrl(url);
    // A line break in the cookie text would add cookies of the page's choosing.
    if (!IsHttp(address) || !IsHeaderValue(referrer) || !IsHeaderValue(cookie)) {
        done(true, {});
        return {};
    }

    auto transfer = std::make_shared<Transfer>();
    transfer->job = std::make_shared<FetchJob>(std::move(done));
    if (!cookie.empty())
        transfer->cookie = "Cookies=" + QByteArray(cookie.data(), qsizetype(cookie.size()));
    transfer->deadlineMs = g_fetchDeadlineMs;
    transfer->maxBodyBytes = g_maxBodyBytes;
    QNetworkRequest& request = transfer->request;
    request.setUrl(address);
    if (!referrer.empty())
        request.setRawHeader("Referer", QByteArray(referrer.data(), qsizetype(referrer.size())));
    request.setRawHeader("User-Agent", kUserAgent);
    // Followed here rather than by Qt, whose own following loses bodies after a redirect.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(g_fetchTimeoutMs);

    Fetcher& fetcher = FetchThread::Get();
    QMetaObject::invokeMethod(&fetcher, [&fetcher, transfer] { fetcher.Start(transfer); }, Qt::QueuedConnection);
    return [job = transfer->job](std::chrono::milliseconds slice) { return job->Wait(slice); };
}

}  // namespace quillon
