#pragma once

#include "engine/request.h"

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <optional>

namespace quillon {

// Puts a loaded request's header lines on its main-frame navigation. Given
// with the load itself, the engine drops "Referer", replaces "Accept" and
// sends "origin" as null; set here they go out as given, except a "Referer"
// that the engine's referrer policy forbids, which goes out as the closest
// value the policy allows (with a trace line saying so) rather than failing.
class RequestHeaderInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // The page's next main-frame request is expected to be `request`: when its
    // method and address match, it gets the request's header lines.
    void Expect(const Request& request);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // The "Referer" value that the engine lets a navigation to `destination`
    // carry for `referrer` (empty: none): an address of the same origin as it
    // is, an address of another origin as that origin, nothing from https to
    // another scheme, and nothing for what is not an http or https address.
    static QString AllowedReferrer(const QString& referrer, const QUrl& destination);

private:
    std::optional<Request> m_expected;
};

}  // namespace quillon
