/*
 * Checks a SetUrl fetch's address and header texts, then hands the fetch to the fetch loop's
 * thread as a FetchTransfer and returns work that waits on a FetchJob. The job is shared between
 * the transfer and the returned lambda, and it holds `done` until the transfer is over. A refused
 * request ends at once with a transport error and returns no work.
 */
#include "bridge/http_fetch.h"

#include "bridge/fetch_addresses.h"
#include "bridge/fetch_job.h"
#include "bridge/fetch_loop.h"
#include "bridge/fetch_transfer.h"
#include "engine/engine_addresses.h"
#include "platform/trace.h"

#include <QUrl>
#include <memory>

namespace quillon {

bool IsHeaderValue(const std::string& text)
{
    // The search string is built with an explicit length of three so that the zero character is
    // searched for too; a plain literal would end at that zero. For example, "a\r\nb" is refused
    // and "a b" is kept.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

PendingWork HttpFetch(const FetchSettings& settings, const std::string& url, const std::string& referrer,
                      const std::string& cookie, ResultEncoder::Text text, FetchDone done)
{
    const std::string encoded = EncodedAddress(url);
    const QUrl address = QUrl::fromEncoded(QByteArray::fromStdString(encoded));
    // A line break in the cookie text would add cookies of the page's choosing.
    const char* refused = !IsHttpAddress(address) ? "address refused"
        : !IsHeaderValue(referrer)                  ? "referrer refused"
        : !IsHeaderValue(cookie)                    ? "cookie refused"
                                                    : nullptr;
    // A refused fetch reports through `done` before returning, so the caller always gets one
    // result; the empty work tells it there is nothing to wait for.
    if (refused) {
        Trace("str   =   fetch failed: %s\n ", refused);
        done(true, {});
        return {};
    }

    FetchTransfer::Request request;
    request.settings = settings;
    request.address = encoded;
    request.url = address;
    request.referrer = QByteArray(referrer.data(), qsizetype(referrer.size()));
    if (!cookie.empty())
        request.cookie = "Cookies=" + QByteArray(cookie.data(), qsizetype(cookie.size()));
    request.text = text;
    request.job = std::make_shared<FetchJob>(std::move(done));
    // The job is copied out before `request` is moved into the transfer, because the moved-from
    // request cannot be relied on to hold it.
    const std::shared_ptr<FetchJob> job = request.job;
    FetchLoop::Get(settings.cookieFile).Start(std::make_unique<FetchTransfer>(std::move(request)));
    // The lambda's copy keeps the job alive for as long as the work exists, and each call passes
    // its time slice to the job's Wait.
    return [job](std::chrono::milliseconds slice) { return job->Wait(slice); };
}

}  // namespace quillon
