/*
 * Bridges page requests to the two browsers and to the out-of-browser fetch. It loads addresses or
 * requests in the login browser's main frame, and it turns the end of a fetch into calls on the
 * main browser's main frame through PageResults.
 */
#include "bridge/page_requests.h"

#include "bridge/result_encoder.h"
#include "bridge/http_fetch.h"
#include "bridge/page_results.h"
#include "clients/chrome_back_handle.h"
#include "clients/chrome_login_handle.h"
#include "engine/request.h"
#include "platform/code_page.h"
#include "platform/trace.h"

#include <memory>
#include <strings.h>

namespace quillon {

namespace {

std::shared_ptr<Frame> LoginMainFrame()
{
    return g_pLoginHandle ? g_pLoginHandle->GetMainFrame() : nullptr;
}

}  // namespace

void LoadInLoginBrowser(const std::string& url)
{
    // Nothing is loaded while the back handle has no browser, even though the load goes to the
    // login browser's frame.
    if (!g_pBackHandle || !g_pBackHandle->GetBrowser())
        return;
    if (const auto frame = LoginMainFrame())
        frame->LoadURL(FromNarrow(url));
}

void LoadRequestInLoginBrowser(const RequestSettings& settings, const QString& method, const QString& url,
                               const QString& referrer, const QString& body)
{
    Request request;
    // Only POST carries a body, sent as UTF-8, along with the Accept line; other methods send just
    // origin and Referer.
    if (method == QLatin1String("POST")) {
        request.postData = body.toUtf8();
        Trace("11111111111111111111   =   %d\n ", int(request.postData.size()));
        request.headers.emplace(QStringLiteral("Accept"), QStringLiteral("application/json, text/javascript, */*; q=0.01"));
    }
    request.headers.emplace(QStringLiteral("origin"), settings.buyerTradeOrigin);
    request.headers.emplace(QStringLiteral("Referer"), referrer);
    request.url = url;
    request.method = method;
    if (const auto frame = LoginMainFrame())
        frame->LoadRequest(request);
}

PendingWork FetchAndReport(const FetchSettings& settings, const std::string& charset, const std::string& url,
                           const std::string& referrer, const std::string& cookie)
{
    const auto frame = PageResults::MainFrame();
    if (!frame)
        return {};
    // strcasecmp makes "GBK", "gbk" and "Gbk" all select conversion; any other charset passes the
    // bytes as they are.
    const bool fromGbk = strcasecmp(charset.c_str(), "gbk") == 0;
    const auto text = fromGbk ? ResultEncoder::Text::FromGbk : ResultEncoder::Text::AsIs;
    // The result goes to the frame captured at the start. On a transport error, the error call
    // goes first, to the main frame current at that time.
    return HttpFetch(settings, url, referrer, cookie, text, [frame](bool transportError, QByteArray payload) {
        if (transportError)
            PageResults::Send(PageResults::MainFrame(), HtmlErrorCall());
        PageResults::Send(frame, JsResultCall(std::move(payload)));
    });
}

}  // namespace quillon
