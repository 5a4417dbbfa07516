/*
 * Picks the proxy for one request. When any proxy environment variable is set, those variables
 * alone decide. Otherwise Qt's system proxy lookup is asked, and its answer is cached per thread
 * for 30 seconds, keyed by scheme, host and port. Desktop turns Qt's first answer into a libcurl
 * proxy address with a user name and password.
 */
#include "bridge/fetch_proxy.h"

#include <QNetworkProxyFactory>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <map>

namespace quillon {

namespace {

// The first of `names` that is set, or null.
const char* Variable(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (const char* value = std::getenv(name))
            return value;
    }
    return nullptr;
}

// How long the desktop's answer for a server holds: asking costs as much as a
// whole request on a kept connection, and settings change seldom.
constexpr std::chrono::seconds kDesktopAnswerHolds{30};

bool EnvironmentDecides()
{
    // Setting no_proxy alone is enough, so the desktop is then never asked, and the address may
    // stay empty.
    return Variable({"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                     "NO_PROXY"});
}

}  // namespace

FetchProxy FetchProxy::For(const QUrl& url)
{
    FetchProxy proxy;
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (EnvironmentDecides()) {
        // For http only the lower-case name is read; an empty https_proxy or http_proxy falls
        // through to all_proxy.
        const char* named = https ? Variable({"https_proxy", "HTTPS_PROXY"}) : Variable({"http_proxy"});
        if (!named || !*named)
            named = Variable({"all_proxy", "ALL_PROXY"});
        if (named)
            proxy.address = named;
        if (const char* bypass = Variable({"no_proxy", "NO_PROXY"}))
            proxy.bypass = bypass;
        return proxy;
    }
    struct Answer
    {
        FetchProxy proxy;
        std::chrono::steady_clock::time_point asked;
    };
    static thread_local std::map<QString, Answer> t_answers;
    const QString server = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                                        | QUrl::RemoveFragment)
                               .toString();
    const auto now = std::chrono::steady_clock::now();
    const auto known = t_answers.find(server);
    // An answer 30 seconds old or more is asked for again and overwrites the old entry.
    if (known != t_answers.end() && now - known->second.asked < kDesktopAnswerHolds)
        return known->second.proxy;
    proxy = Desktop(url);
    // A page that asks many servers keeps no more than a few answers.
    if (t_answers.size() >= 64)
        t_answers.clear();
    t_answers.insert_or_assign(server, Answer{proxy, now});
    return proxy;
}

FetchProxy FetchProxy::Desktop(const QUrl& url)
{
    FetchProxy proxy;
    const QList<QNetworkProxy> found = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    if (found.isEmpty())
        return proxy;
    const QNetworkProxy& first = found.first();
    // Only an HTTP or SOCKS5 proxy gives an address, and socks5h has the proxy resolve host names.
    // Any other type, NoProxy included, leaves the address empty.
    const char* scheme = first.type() == QNetworkProxy::HttpProxy ? "http://"
        : first.type() == QNetworkProxy::Socks5Proxy             ? "socks5h://"
                                                                 : nullptr;
    if (!scheme || first.hostName().isEmpty())
        return proxy;
    QString host = first.hostName();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    proxy.address = scheme + host.toStdString() + ':' + std::to_string(first.port());
    proxy.user = first.user().toStdString();
    proxy.password = first.password().toStdString();
    return proxy;
}

}  // namespace quillon
