/*
 * Matches main-frame navigations against a bounded queue of expected Requests. Expect adds to the
 * queue, Forget removes by address, and interceptRequest takes the first match off the queue and
 * writes its header lines. Addresses are compared in a canonical form on both sides. Each Referer
 * value passes through AllowedReferrer first.
 */
#include "engine/qt/request_header_interceptor.h"

#include "engine/engine_addresses.h"
#include "engine/qt/origin.h"
#include "platform/trace.h"

#include <algorithm>

namespace quillon {

namespace {

// A 17th Expect drops the oldest entry.
constexpr std::size_t kMaxExpected = 16;

// An address in a form that does not depend on which escapes the engine or Qt chose.
QString Canonical(const QUrl& url)
{
    QUrl canonical = url.adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments);
    if (canonical.path().isEmpty())
        canonical.setPath(QStringLiteral("/"));
    const QString scheme = canonical.scheme();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    if (canonical.port() == defaultPort)
        canonical.setPort(-1);
    return QUrl::fromPercentEncoding(canonical.toEncoded());
}

}  // namespace

void RequestHeaderInterceptor::Expect(const Request& request)
{
    m_expected.push_back(request);
    // Loads that never sent their request are superseded long before this.
    while (m_expected.size() > kMaxExpected)
        m_expected.pop_front();
}

void RequestHeaderInterceptor::Forget(const QUrl& url)
{
    const QString failed = Canonical(url);
    std::erase_if(m_expected, [&](const Request& request) { return Canonical(EngineUrl(request.url)) == failed; });
}

void RequestHeaderInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    // Subresource and sub-frame requests never consume an expected entry.
    if (m_expected.empty() || info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    const QString url = Canonical(info.requestUrl());
    const auto match = std::find_if(m_expected.begin(), m_expected.end(), [&](const Request& request) {
        // The method comparison is exact and case-sensitive, and the address is compared in
        // canonical form.
        return info.requestMethod() == request.method.toLatin1() && Canonical(EngineUrl(request.url)) == url;
    });
    if (match == m_expected.end())
        return;
    // Copied before erasing, because the erase invalidates the match.
    const Request request = *match;
    // Removes the match and everything before it. For example, a queue of [A, B, C] that matches B
    // becomes [C].
    m_expected.erase(m_expected.begin(), match + 1);
    for (const auto& [name, value] : request.headers) {
        QString sent = value;
        if (name.compare(QLatin1String("Referer"), Qt::CaseInsensitive) == 0) {
            sent = AllowedReferrer(value, info.requestUrl());
            // An empty original gives an empty value and no trace line.
            if (sent != value && !value.isEmpty())
                TraceStr(QStringLiteral("Referer %1 is not allowed to %2, sent as \"%3\"")
                             .arg(value, QString::fromLatin1(info.requestUrl().toEncoded()), sent));
        }
        info.setHttpHeader(name.toUtf8(), sent.toUtf8());
    }
}

void RequestHeaderInterceptor::NameEngineLines(const Request& request, QWebEngineHttpRequest& load)
{
    // Only POST navigations get the engine's own Origin line, so only those are renamed.
    if (request.method != QLatin1String("POST"))
        return;
    for (const auto& [name, value] : request.headers) {
        if (name.compare(QLatin1String("Origin"), Qt::CaseInsensitive) == 0)
            load.setHeader(name.toUtf8(), value.toUtf8());
    }
}

QString RequestHeaderInterceptor::AllowedReferrer(const QString& referrer, const QUrl& destination)
{
    const QUrl url(referrer);
    if (!IsHttpAddress(url))
        return {};
    if (url.scheme() == QLatin1String("https") && destination.scheme() != QLatin1String("https"))
        return {};
    if (OriginOf(url) != OriginOf(destination))
        return OriginOf(url) + QLatin1Char('/');
    const QUrl stripped = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    // An unchanged address is returned as the caller's own text, which keeps its encoding.
    return stripped == url ? referrer : stripped.toString(QUrl::FullyEncoded);
}

}  // namespace quillon
