#include "bridge/http_fetch.h"

#include "bridge/fetch_cookie_jar.h"
#include "bridge/fetch_job.h"
#include "bridge/http_connection_pool.h"
#include "bridge/http_exchange.h"
#include "bridge/result_encoder.h"
#include "engine/engine_addresses.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkCookie>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace quillon {

namespace {

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/51.0.2704.84 Safari/537.36";
// As many redirects as a browser follows.
constexpr int kMaxRedirects = 20;

// The address's bytes, percent-encoded where an address cannot hold them as
// they are.
QByteArray EncodedAddress(const std::string& narrow)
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
    return encoded;
}

QByteArray WithLeadingSlash(QByteArray target)
{
    return target.startsWith('/') ? target : '/' + target;
}

QByteArray RequestTarget(const QUrl& url)
{
    return WithLeadingSlash(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment));
}

// The path and query of an encoded address exactly as written: Qt would
// rewrite "100%" or "%41" on the way.
QByteArray RequestTarget(const QByteArray& encoded, const QUrl& url)
{
    const qsizetype colon = encoded.indexOf(':');
    if (colon < 0 || encoded.mid(colon + 1, 2) != "//")
        return RequestTarget(url);
    qsizetype start = colon + 3;
    while (start < encoded.size() && !std::strchr("/?#", encoded[start]))
        ++start;
    const qsizetype fragment = encoded.indexOf('#', start);
    return WithLeadingSlash(encoded.mid(start, fragment < 0 ? -1 : fragment - start));
}

// Redirects lead to http and https addresses only, never from https to http.
bool SafeRedirect(const QUrl& from, const QUrl& to)
{
    return IsHttpAddress(to) && !(from.scheme() == QLatin1String("https") && to.scheme() != QLatin1String("https"));
}

// `data` without its line feeds, into `out` (as large as `data`); returns its length.
std::size_t WithoutLineFeeds(const char* data, std::size_t size, char* out)
{
    char* const start = out;
    const char* const end = data + size;
    while (data < end) {
        const char* lineFeed = static_cast<const char*>(std::memchr(data, '\n', std::size_t(end - data)));
        const char* stop = lineFeed ? lineFeed : end;
        std::memcpy(out, data, std::size_t(stop - data));
        out += stop - data;
        data = lineFeed ? lineFeed + 1 : end;
    }
    return std::size_t(out - start);
}

bool IsRedirect(const HttpResponseParser& response)
{
    static constexpr int kStatuses[] = {301, 302, 303, 307, 308};
    return std::find(std::begin(kStatuses), std::end(kStatuses), response.Status()) != std::end(kStatuses)
        && !response.Values("Location").empty();
}

// One GET with the redirects that follow it, in the fetch thread.
struct Transfer
{
    QUrl url;
    // The request target of the first hop as the page wrote it: signed query
    // strings depend on every byte.
    QByteArray target;
    QByteArray referrer;
    QByteArray cookie;
    int redirects = 0;
    int deadlineMs = 0;
    int idleMs = 0;
    qint64 maxBodyBytes = 0;
    QElapsedTimer started;
    ResultEncoder::Text text = ResultEncoder::Text::AsIs;
    // The page's payload, built as the body arrives (only the last hop has one).
    std::unique_ptr<ResultEncoder> payload;
    qint64 bodyBytes = 0;
    std::vector<char> piece;
    bool tooLarge = false;
    std::shared_ptr<FetchJob> job;
};

// The fetch thread's network access: its connections, and the cookie store
// that lives as long as it does.
class Fetcher : public QObject
{
public:
    explicit Fetcher(const QString& cookieFile)
        : m_cookies(new FetchCookieJar(cookieFile, this)), m_connections(new HttpConnectionPool(this))
    {
    }

    void Start(const std::shared_ptr<Transfer>& transfer)
    {
        if (!transfer->cookie.isEmpty())
            m_cookies->setCookiesFromUrl(QNetworkCookie::parseCookies(transfer->cookie), transfer->url);
        transfer->started.start();
        Send(transfer);
    }

private:
    QByteArray HeaderLines(const Transfer& transfer) const
    {
        QByteArray lines;
        if (!transfer.referrer.isEmpty())
            lines += "Referer: " + transfer.referrer + "\r\n";
        lines += QByteArray("User-Agent: ") + kUserAgent + "\r\n";
        QByteArray cookies;
        for (const QNetworkCookie& cookie : m_cookies->cookiesForUrl(transfer.url))
            cookies += (cookies.isEmpty() ? "" : "; ") + cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
        if (!cookies.isEmpty())
            lines += "Cookie: " + cookies + "\r\n";
        return lines;
    }

    void Send(const std::shared_ptr<Transfer>& transfer)
    {
        auto* exchange = new HttpExchange(
            transfer->url, transfer->target, HeaderLines(*transfer), transfer->idleMs, *m_connections,
            [transfer](const HttpResponseParser& response, const char* data, std::size_t size) {
                return Take(*transfer, response, data, size);
            },
            this);
        // The deadline spans the redirects. Its timer goes with the exchange:
        // a single-shot timer would stay registered, doing nothing, until it
        // fired, and every fetch would add one.
        auto* deadline = new QTimer(exchange);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, exchange, [exchange] {
            Trace("str   =   fetch deadline passed\n ");
            exchange->Abort();
        });
        deadline->start(std::chrono::milliseconds(
            std::max<qint64>(transfer->deadlineMs - transfer->started.elapsed(), 0)));
        connect(exchange, &HttpExchange::finished, this, [this, transfer, exchange] {
            exchange->deleteLater();
            OnFinished(transfer, *exchange);
        });
    }

    static bool Take(Transfer& transfer, const HttpResponseParser& response, const char* data, std::size_t size)
    {
        // A redirect's own body is nobody's.
        if (IsRedirect(response))
            return true;
        if (!transfer.payload) {
            const std::vector<std::string> lengths = response.Values("Content-Length");
            const std::size_t expected = lengths.size() == 1 ? std::strtoull(lengths[0].c_str(), nullptr, 10) : 0;
            transfer.payload = std::make_unique<ResultEncoder>(
                transfer.text, std::size_t(std::min<qint64>(qint64(expected), transfer.maxBodyBytes)));
        }
        transfer.piece.resize(std::max(transfer.piece.size(), size));
        const std::size_t kept = WithoutLineFeeds(data, size, transfer.piece.data());
        transfer.bodyBytes += qint64(kept);
        if (transfer.bodyBytes > transfer.maxBodyBytes) {
            transfer.tooLarge = true;
            Trace("str   =   body over %lld MB refused\n ", transfer.maxBodyBytes >> 20);
            transfer.payload.reset();
            return false;
        }
        transfer.payload->Append(transfer.piece.data(), kept);
        return true;
    }

    void OnFinished(const std::shared_ptr<Transfer>& transfer, const HttpExchange& exchange)
    {
        const HttpResponseParser& response = exchange.Response();
        if (response.HeadRead())
            m_cookies->SetCookiesFromResponse(response.Values("Set-Cookie"), transfer->url);
        if (!exchange.Complete()) {
            transfer->job->Finish(true, {});
            return;
        }
        if (!IsRedirect(response)) {
            Trace("str   =   body of %lld bytes\n ", transfer->bodyBytes);
            // No body at all (a 204, a zero length) is an empty payload.
            transfer->job->Finish(false, transfer->payload ? transfer->payload->Finish() : QByteArray());
            return;
        }
        const QUrl next =
            transfer->url.resolved(QUrl::fromEncoded(QByteArray::fromStdString(response.Values("Location").front())));
        if (transfer->redirects == kMaxRedirects || !SafeRedirect(transfer->url, next)) {
            transfer->job->Finish(true, {});
            return;
        }
        ++transfer->redirects;
        transfer->url = next;
        transfer->target = RequestTarget(next);
        Send(transfer);
    }

    FetchCookieJar* m_cookies;
    HttpConnectionPool* m_connections;
};

// The thread that fetches, started at the first fetch and stopped with the
// application, taking the transfers still going down with it.
class FetchThread
{
public:
    static Fetcher& Get(const QString& cookieFile)
    {
        if (!s_instance) {
            s_instance = new FetchThread(cookieFile);
            qAddPostRoutine(&FetchThread::Stop);
        }
        return *s_instance->m_fetcher;
    }

private:
    explicit FetchThread(const QString& cookieFile) : m_fetcher(new Fetcher(cookieFile))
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

PendingWork HttpFetch(const FetchSettings& settings, const std::string& url, const std::string& referrer,
                      const std::string& cookie, ResultEncoder::Text text, FetchDone done)
{
    const QByteArray encoded = EncodedAddress(url);
    const QUrl address = QUrl::fromEncoded(encoded);
    // A line break in the cookie text would add cookies of the page's choosing.
    if (!IsHttpAddress(address) || !IsHeaderValue(referrer) || !IsHeaderValue(cookie)) {
        done(true, {});
        return {};
    }

    auto transfer = std::make_shared<Transfer>();
    transfer->job = std::make_shared<FetchJob>(std::move(done));
    if (!cookie.empty())
        transfer->cookie = "Cookies=" + QByteArray(cookie.data(), qsizetype(cookie.size()));
    transfer->deadlineMs = settings.deadlineMs;
    transfer->maxBodyBytes = settings.maxBodyBytes;
    transfer->idleMs = settings.idleTimeoutMs;
    transfer->text = text;
    transfer->url = address;
    transfer->target = RequestTarget(encoded, address);
    transfer->referrer = QByteArray(referrer.data(), qsizetype(referrer.size()));

    Fetcher& fetcher = FetchThread::Get(settings.cookieFile);
    QMetaObject::invokeMethod(&fetcher, [&fetcher, transfer] { fetcher.Start(transfer); }, Qt::QueuedConnection);
    return [job = transfer->job](std::chrono::milliseconds slice) { return job->Wait(slice); };
}

}  // namespace quillon
