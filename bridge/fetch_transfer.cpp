/*
 * Runs one GET and the redirects after it on a single libcurl easy handle. Begin configures the
 * handle and the first hop. The caller drives the handle and calls HopEnded each time libcurl ends
 * a hop. HopEnded then either prepares another hop on the same handle (a redirect, or a retry
 * after a stale kept connection) or finishes the job. While a hop runs, libcurl calls OnHeader,
 * OnBody, OnProgress and OnConnected. These record activity for the idle limit, build the head and
 * payload, and set m_stop so HopEnded knows why a hop was cut short. Expired and Left let the
 * caller enforce the deadline and the idle limit.
 */
#include "bridge/fetch_transfer.h"

#include "bridge/fetch_authorities.h"
#include "bridge/fetch_cookie_jar.h"
#include "bridge/fetch_addresses.h"
#include "platform/trace.h"

#include <QNetworkCookie>
#include <algorithm>
#include <cstring>
#include <netinet/in.h>
#include <new>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace quillon {

namespace {

// Sent as the User-Agent line on every hop, in place of libcurl's own.
constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/51.0.2704.84 Safari/537.36";
// As many redirects as a browser follows.
constexpr int kMaxRedirects = 20;
// The most room taken on a body's claimed length before it arrives: a claim
// is no memory, and the rest grows as the body does.
constexpr curl_off_t kMostReservedOnClaim = curl_off_t(16) << 20;
// Given to libcurl as its receive buffer size (256 KiB).
constexpr long kReadSize = 256 * 1024;

// The fetch thread's sockets, open and not yet closed: libcurl names a kept
// connection only by its addresses.
thread_local std::set<curl_socket_t> t_sockets;

// Opens the socket libcurl asks for with close-on-exec set, so child processes do not inherit it.
// Records it so OnConnected can find it again by local port. If the insert throws, the socket is
// still returned and libcurl uses it as usual.
curl_socket_t OpenSocket(void*, curlsocktype, curl_sockaddr* address)
{
    const curl_socket_t socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    try {
        if (socket != CURL_SOCKET_BAD)
            t_sockets.insert(socket);
    } catch (const std::bad_alloc&) {
        // Only a kept connection's leftover goes unnoticed.
    }
    return socket;
}

// Erasing before closing keeps t_sockets to open descriptors; a number reused later is inserted
// afresh by OpenSocket.
int CloseSocket(void*, curl_socket_t socket)
{
    t_sockets.erase(socket);
    return close(socket);
}

// The open socket of `family` whose local port is `port`.
curl_socket_t SocketAt(int family, int port)
{
    // A linear scan of every tracked socket; one whose local address cannot be read, or whose
    // family differs, never matches.
    for (const curl_socket_t socket : t_sockets) {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0 || address.ss_family != family)
            continue;
        // Both structures hold the port in network byte order, hence ntohs before comparing with
        // libcurl's host-order port.
        const in_port_t local = family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                                                   : reinterpret_cast<const sockaddr_in&>(address).sin_port;
        if (ntohs(local) == port)
            return socket;
    }
    // No match makes OnConnected treat the connection as not stale.
    return CURL_SOCKET_BAD;
}

// `data` without its line feeds, into `out` (as large as `data`); returns its length.
std::size_t WithoutLineFeeds(const char* data, std::size_t size, char* out)
{
    char* const start = out;
    const char* const end = data + size;
    // Copies each run between line feeds with memchr and memcpy. For example, "a\nb\n" (4 bytes)
    // gives "ab" and returns 2. Carriage returns are kept. The output is never longer than the
    // input.
    while (data < end) {
        const char* lineFeed = static_cast<const char*>(std::memchr(data, '\n', std::size_t(end - data)));
        const char* stop = lineFeed ? lineFeed : end;
        std::memcpy(out, data, std::size_t(stop - data));
        out += stop - data;
        data = lineFeed ? lineFeed + 1 : end;
    }
    return std::size_t(out - start);
}

bool IsHttps(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The TLS-related results that FailureReason reports as one "TLS failure".
bool IsTlsFailure(CURLcode result)
{
    switch (result) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
        return true;
    default:
        return false;
    }
}

// Why a hop that libcurl ended with `result` failed, in the trace's words.
const char* FailureReason(CURLcode result, long connectStatus, const char* error)
{
    // The proxy's answer to CONNECT is checked before the result code, so a 407 there wins over
    // whatever result libcurl ended with.
    if (connectStatus == 407)
        return "proxy 407";
    if (IsTlsFailure(result))
        return "TLS failure";
    switch (result) {
    case CURLE_URL_MALFORMAT:
        return "address refused";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "host not found";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "proxy not found";
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
        return "connection refused";
    case CURLE_OPERATION_TIMEDOUT:
        return "time-out";
    case CURLE_PARTIAL_FILE:
        return "broken framing";
    case CURLE_RECV_ERROR:
        // libcurl says a broken chunk only in its message.
        return std::strstr(error, "chunk") ? "broken framing" : "connection broken";
    // Only http and https addresses reach libcurl: an unsupported protocol is
    // a status line it cannot read ("HTTP/1.2", "HTTP/1.1 2000").
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP3:
        return "broken response";
    case CURLE_OUT_OF_MEMORY:
        return "out of memory";
    default:
        // Any result not listed above is reported as a broken connection.
        return "connection broken";
    }
}

}  // namespace

FetchTransfer::FetchTransfer(Request request) : m_request(std::move(request)) {}

// Only a handle Begin created is cleaned up; curl_slist_free_all also takes a null list.
FetchTransfer::~FetchTransfer()
{
    if (m_handle)
        curl_easy_cleanup(m_handle);
    curl_slist_free_all(m_headerLines);
}

CURL* FetchTransfer::Begin(FetchCookieJar& cookies, CURLSH* share)
{
    m_cookies = &cookies;
    m_started = std::chrono::steady_clock::now();
    try {
        // The page's cookie goes into the jar before the first hop is built, so that hop's Cookie
        // line already carries it.
        if (!m_request.cookie.isEmpty())
            cookies.setCookiesFromUrl(QNetworkCookie::parseCookies(m_request.cookie), m_request.url);
        m_handle = curl_easy_init();
        if (!m_handle) {
            Fail("out of memory");
            return nullptr;
        }
        // Every transfer's handle uses the caller's share handle, so whatever state is shared
        // there carries from one fetch to the next.
        curl_easy_setopt(m_handle, CURLOPT_SHARE, share);
        // libcurl must not use signals when it runs on a thread other than the main one.
        curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
        // libcurl writes its error text here; FailureReason searches it for a broken chunk.
        curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_error);
        // Holds for redirects too, which FailureReason relies on when it reads an unsupported
        // protocol as a bad status line.
        curl_easy_setopt(m_handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(m_handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        // The address goes out as written, dot segments included.
        curl_easy_setopt(m_handle, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(m_handle, CURLOPT_BUFFERSIZE, kReadSize);
        curl_easy_setopt(m_handle, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
        // A proxy's CONNECT answer is not passed to OnHeader, so it never reaches m_head.
        curl_easy_setopt(m_handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(m_handle, CURLOPT_HEADERFUNCTION, &FetchTransfer::OnHeader);
        curl_easy_setopt(m_handle, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &FetchTransfer::OnBody);
        curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this);
        // Progress calls must be enabled for OnProgress to run and keep m_lastActivity current.
        curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(m_handle, CURLOPT_XFERINFOFUNCTION, &FetchTransfer::OnProgress);
        curl_easy_setopt(m_handle, CURLOPT_XFERINFODATA, this);
        // Every socket of the handle goes through these two callbacks, so t_sockets mirrors the
        // fetch thread's open connections.
        curl_easy_setopt(m_handle, CURLOPT_OPENSOCKETFUNCTION, &OpenSocket);
        curl_easy_setopt(m_handle, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocket);
        // Runs after a connection is chosen and before the request is sent, the last moment a
        // reused connection can be given up.
        curl_easy_setopt(m_handle, CURLOPT_PREREQFUNCTION, &FetchTransfer::OnConnected);
        curl_easy_setopt(m_handle, CURLOPT_PREREQDATA, this);
        // A failed StartHop has already called Fail, so null tells the caller the job is finished.
        return StartHop() ? m_handle : nullptr;
    } catch (const std::bad_alloc&) {
        // A bad_alloc from cookie parsing or header building finishes the job like any other
        // failure.
        Fail("out of memory");
        return nullptr;
    }
}

// Resets every per-hop field so nothing from the last hop leaks into a redirect or retry: its
// head, stop reason, partial payload, byte counts and error text. m_redirects and m_started are
// left alone, so the redirect count and the deadline span the whole transfer.
bool FetchTransfer::StartHop(bool fresh)
{
    Touch();
    m_stale = false;
    // Set only for the retry after OnConnected found a stale kept connection.
    curl_easy_setopt(m_handle, CURLOPT_FRESH_CONNECT, fresh ? 1L : 0L);
    m_transferred = 0;
    m_head = ResponseHead();
    m_headTaken = false;
    m_stop = Stop::None;
    m_payload.reset();
    m_bodyBytes = 0;
    m_error[0] = '\0';

    // The page's lines in its order, and libcurl's own taken away.
    curl_slist_free_all(std::exchange(m_headerLines, nullptr));
    QByteArrayList lines;
    if (!m_request.referrer.isEmpty())
        lines += "Referer: " + m_request.referrer;
    lines += QByteArray("User-Agent: ") + kUserAgent;
    QByteArray cookies;
    // The jar is read on every hop, so cookies a redirect response set go out on the next address.
    for (const QNetworkCookie& cookie : m_cookies->cookiesForUrl(m_request.url))
        cookies += (cookies.isEmpty() ? "" : "; ") + cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    if (!cookies.isEmpty())
        lines += "Cookie: " + cookies;
    lines += "Connection: Keep-Alive";
    // A header with nothing after the colon makes libcurl drop its own default line rather than
    // send one.
    lines += "Accept:";
    lines += "Proxy-Connection:";
    for (const QByteArray& line : lines) {
        // On failure curl_slist_append returns null and leaves the old list intact. m_headerLines
        // is replaced only on success, so the destructor frees whatever was built.
        curl_slist* more = curl_slist_append(m_headerLines, line.constData());
        if (!more) {
            Fail("out of memory");
            return false;
        }
        m_headerLines = more;
    }
    curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_headerLines);
    curl_easy_setopt(m_handle, CURLOPT_URL, m_request.address.c_str());

    // Looked up on every hop, because a redirect can change host or scheme, and with them the
    // proxy or the bypass.
    m_proxy = FetchProxy::For(m_request.url);
    curl_easy_setopt(m_handle, CURLOPT_PROXY, m_proxy.address.c_str());
    curl_easy_setopt(m_handle, CURLOPT_NOPROXY, m_proxy.bypass.c_str());
    // Null clears credentials an earlier hop's proxy may have set on the handle.
    curl_easy_setopt(m_handle, CURLOPT_PROXYUSERNAME, m_proxy.user.empty() ? nullptr : m_proxy.user.c_str());
    curl_easy_setopt(m_handle, CURLOPT_PROXYPASSWORD, m_proxy.password.empty() ? nullptr : m_proxy.password.c_str());
    // The CA blob from AddedAuthorities is set only for https hops.
    if (IsHttps(m_request.url))
        curl_easy_setopt(m_handle, CURLOPT_CAINFO_BLOB, AddedAuthorities(m_handle));
    return true;
}

size_t FetchTransfer::OnHeader(char* data, size_t size, size_t count, void* self)
{
    return static_cast<FetchTransfer*>(self)->Header(data, size * count);
}

size_t FetchTransfer::OnBody(char* data, size_t size, size_t count, void* self)
{
    return static_cast<FetchTransfer*>(self)->Body(data, size * count);
}

// libcurl also calls this while nothing moves. Touching only when the combined count changes keeps
// those idle calls from resetting the idle limit. For example, 1000 bytes reported twice touches
// once. Returning 0 lets the hop go on.
int FetchTransfer::OnProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* transfer = static_cast<FetchTransfer*>(self);
    // The request's bytes going out count as much as the answer's coming in.
    if (downloaded + uploaded != transfer->m_transferred) {
        transfer->m_transferred = downloaded + uploaded;
        transfer->Touch();
    }
    return 0;
}

int FetchTransfer::OnConnected(void* self, char*, char* localAddress, int, int localPort)
{
    // A kept connection says nothing until asked: what is waiting on it before
    // the request has gone (a late leftover of the last answer, a close) would
    // be taken for the answer. The hop goes again on a new connection.
    auto* transfer = static_cast<FetchTransfer*>(self);
    // CURLINFO_NUM_CONNECTS counts the new connections this hop made; zero means a kept connection
    // is being reused, the only case checked.
    long connects = 0;
    curl_easy_getinfo(transfer->m_handle, CURLINFO_NUM_CONNECTS, &connects);
    if (connects > 0)
        return CURL_PREREQFUNC_OK;
    // The local address text contains ':' only for IPv6, which picks the family SocketAt looks in.
    const curl_socket_t socket = SocketAt(std::strchr(localAddress, ':') ? AF_INET6 : AF_INET, localPort);
    pollfd waiting = {socket, POLLIN, 0};
    // A zero-timeout poll finds readable data or a peer's close on the reused socket. Aborting
    // makes libcurl end the hop, and HopEnded sees m_stale and starts it again on a new
    // connection.
    if (socket != CURL_SOCKET_BAD && poll(&waiting, 1, 0) > 0) {
        transfer->m_stale = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

size_t FetchTransfer::Header(const char* data, size_t size)
{
    Touch();
    try {
        m_head.Feed(std::string_view(data, size));
        if (!m_head.Complete()) {
            // A proxy's or server's answer that libcurl goes past (interim,
            // authentication) leaves nothing of its own behind.
            m_headTaken = false;
            m_payload.reset();
            m_bodyBytes = 0;
            return size;
        }
        // Once a head has been taken, later lines are accepted without acting again, so cookies
        // are stored and a redirect detected once per head.
        if (m_headTaken)
            return size;
        m_headTaken = true;
        // Cookies are stored before the redirect check, so a redirect's Set-Cookie lines go out on
        // the next hop.
        m_cookies->SetCookiesFromResponse(m_head.SetCookies(), m_request.url);
        // A redirect is followed at once: its body is nobody's.
        if (m_head.IsRedirect()) {
            m_stop = Stop::Redirect;
            // Returning less than size makes libcurl end the hop with a write error, which
            // HopEnded passes over because m_stop says Redirect.
            return 0;
        }
    } catch (const std::bad_alloc&) {
        m_stop = Stop::OutOfMemory;
        return 0;
    }
    return size;
}

size_t FetchTransfer::Body(const char* data, size_t size)
{
    Touch();
    try {
        // The payload is made at the first body bytes. Its room is reserved from the
        // Content-Length libcurl reports, clamped to the smaller of maxBodyBytes and 16 MiB, and
        // to 0 when the length is unknown (-1). For example, a 100 MiB claim under the default 256
        // MiB limit reserves 16 MiB, and a 2 KB claim reserves 2 KB.
        if (!m_payload) {
            curl_off_t claimed = 0;
            curl_easy_getinfo(m_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &claimed);
            const curl_off_t reserved = std::clamp<curl_off_t>(
                claimed, 0, std::min<curl_off_t>(m_request.settings.maxBodyBytes, kMostReservedOnClaim));
            m_payload = std::make_unique<ResultEncoder>(m_request.text, std::size_t(reserved));
        }
        // m_piece only grows, to the largest chunk seen, and is reused for every chunk.
        m_piece.resize(std::max(m_piece.size(), size));
        const std::size_t kept = WithoutLineFeeds(data, size, m_piece.data());
        m_bodyBytes += qint64(kept);
        // The limit counts bytes kept after line feeds are removed. With the default, the chunk
        // that takes the count past 268435456 ends the hop and discards the partial payload.
        if (m_bodyBytes > m_request.settings.maxBodyBytes) {
            Trace("str   =   body over %lld MB refused\n ", m_request.settings.maxBodyBytes >> 20);
            m_stop = Stop::TooLarge;
            m_payload.reset();
            return 0;
        }
        m_payload->Append(m_piece.data(), kept);
    } catch (const std::bad_alloc&) {
        m_stop = Stop::OutOfMemory;
        m_payload.reset();
        return 0;
    }
    return size;
}

bool FetchTransfer::HopEnded(CURLcode result)
{
    try {
        // Checked before m_stop and the result, since the stale abort's result code says nothing
        // about the server.
        if (m_stale)
            return StartHop(true);
        switch (m_stop) {
        case Stop::Redirect:
            return FollowRedirect();
        case Stop::TooLarge:
            // The job finishes with true and an empty payload, as in Fail, without Fail's trace
            // line, since Body has already traced the refusal.
            m_request.job->Finish(true, {});
            return false;
        case Stop::OutOfMemory:
            Fail("out of memory");
            return false;
        case Stop::None:
            break;
        }
        long connectStatus = 0;
        // The proxy's status for CONNECT; 0 when no tunnel was made.
        curl_easy_getinfo(m_handle, CURLINFO_HTTP_CONNECTCODE, &connectStatus);
        if (result != CURLE_OK) {
            Fail(FailureReason(result, connectStatus, m_error));
            return false;
        }
        long port = 0;
        curl_easy_getinfo(m_handle, CURLINFO_PRIMARY_PORT, &port);
        // A proxy's own 407: the request was answered by the proxy, not the server.
        const int serverPort = m_request.url.port(IsHttps(m_request.url) ? 443 : 80);
        if (m_head.Status() == 407 && !m_proxy.address.empty() && port != serverPort) {
            Fail("proxy 407");
            return false;
        }
        // Any other status, 404 or 500 included, hands the body to the job as a success.
        Succeed();
    } catch (const std::bad_alloc&) {
        Fail("out of memory");
    }
    // After Succeed or any failure the transfer is over, so the caller gets false.
    return false;
}

bool FetchTransfer::FollowRedirect()
{
    // The Location is resolved against the current wire address; an empty result is refused below.
    const std::string next = RedirectAddress(m_request.address, m_head.Location());
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(next));
    // https to http is refused; http to https is allowed.
    if (next.empty() || !url.isValid() || (IsHttps(m_request.url) && !IsHttps(url))) {
        Fail("redirect refused");
        return false;
    }
    // Checked after the address is validated. With kMaxRedirects at 20, the 21st redirect is
    // refused.
    if (m_redirects == kMaxRedirects) {
        Fail("too many redirects");
        return false;
    }
    ++m_redirects;
    m_request.address = next;
    m_request.url = url;
    // The next hop reuses the handle and keeps the deadline's start.
    return StartHop();
}

bool FetchTransfer::Expired(std::chrono::steady_clock::time_point now)
{
    // The deadline is checked first, so a transfer past both limits is reported with the
    // deadline's own trace line.
    if (now >= m_started + std::chrono::milliseconds(m_request.settings.deadlineMs)) {
        Trace("str   =   fetch deadline passed\n ");
        m_request.job->Finish(true, {});
        return true;
    }
    // With the default 30000 ms, a transfer last touched at t fails at t plus 30 s.
    if (now >= m_lastActivity + std::chrono::milliseconds(m_request.settings.idleTimeoutMs)) {
        Fail("time-out");
        return true;
    }
    return false;
}

std::chrono::milliseconds FetchTransfer::Left(std::chrono::steady_clock::time_point now) const
{
    // The nearer of the two limits, rounded up and never negative. For example, 0.4 ms left gives
    // 1 ms, and a limit already passed gives 0.
    const auto end = std::min(m_started + std::chrono::milliseconds(m_request.settings.deadlineMs),
                              m_lastActivity + std::chrono::milliseconds(m_request.settings.idleTimeoutMs));
    return std::chrono::ceil<std::chrono::milliseconds>(std::max(end - now, std::chrono::steady_clock::duration()));
}

void FetchTransfer::Fail(const char* reason)
{
    Trace("str   =   fetch failed: %s\n ", reason);
    // Every failure finishes the job with true and an empty payload; the reason reaches only the
    // trace.
    m_request.job->Finish(true, {});
}

void FetchTransfer::Succeed()
{
    Trace("str   =   body of %lld bytes\n ", m_bodyBytes);
    // No body at all (a 204, a zero length) is an empty payload.
    m_request.job->Finish(false, m_payload ? m_payload->Finish() : QByteArray());
}

}  // namespace quillon
