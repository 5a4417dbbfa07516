#pragma once

#include "engine/request.h"

#include <QUrl>
#include <QWebEngineHttpRequest>
#include <QWebEngineUrlRequestInterceptor>
#include <deque>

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

    // A main-frame request for `request` is on its way: the first main-frame
    // request whose method and address match it gets its header lines. Other
    // requests (the page's own navigations) leave it waiting.
    void Expect(const Request& request);
    // A main-frame load of `url` failed before its request went out: nothing
    // will come for it.
    void Forget(const QUrl& url);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // The engine puts an "Origin" line of its own on a POST navigation, and
    // that line keeps the engine's letter case whatever value is set on it
    // here. Given with the load of `request`, it takes the request's name, so
    // "origin" goes out as "origin" on every road.
    static void NameEngineLines(const Request& request, QWebEngineHttpRequest& load);

    // The "Referer" value that the engine lets a navigation to `destination`
    // carry for `referrer` (empty: none): an address of the same origin as it
    // is, an address of another origin as that origin, nothing from https to
    // another scheme, and nothing for what is not an http or https address.
    static QString AllowedReferrer(const QString& referrer, const QUrl& destination);

private:
    // Expected requests, oldest first. Matching one drops those before it:
    // a later load of the main frame supersedes an earlier one.
    std::deque<Request> m_expected;
};

}  // namespace quillon
