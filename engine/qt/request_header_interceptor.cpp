#include "engine/qt/request_header_interceptor.h"

#include "engine/qt/origin.h"
#include "platform/trace.h"

#include <utility>

namespace quillon {

namespace {

bool IsHttp(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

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
    m_expected = request;
}

void RequestHeaderInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (!m_expected || info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    const Request request = *std::exchange(m_expected, std::nullopt);
    if (info.requestMethod() != request.method.toLatin1()
        || Canonical(info.requestUrl()) != Canonical(QUrl(request.url)))
        return;
    for (const auto& [name, value] : request.headers) {
        QString sent = value;
        if (name.compare(QLatin1String("Referer"), Qt::CaseInsensitive) == 0) {
            sent = AllowedReferrer(value, info.requestUrl());
            if (sent != value && !value.isEmpty())
                Trace("str   =   Referer %s is not allowed to %s, sent as \"%s\"\n ", value.toUtf8().constData(),
                      info.requestUrl().toEncoded().constData(), sent.toUtf8().constData());
        }
        info.setHttpHeader(name.toUtf8(), sent.toUtf8());
    }
}

QString RequestHeaderInterceptor::AllowedReferrer(const QString& referrer, const QUrl& destination)
{
    const QUrl url(referrer);
    if (!IsHttp(url))
        return {};
    if (url.scheme() == QLatin1String("https") && destination.scheme() != QLatin1String("https"))
        return {};
    if (OriginOf(url) != OriginOf(destination))
        return OriginOf(url) + QLatin1Char('/');
    const QUrl stripped = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    return stripped == url ? referrer : stripped.toString(QUrl::FullyEncoded);
}

}  // namespace quillon
