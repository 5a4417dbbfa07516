#pragma once

#include <functional>
#include <string>

namespace quillon {

// How a fetch ended: after a transport error (a bad address or referrer, a
// scheme other than http and https, a failed or reset connection, an unsafe
// redirect, a time-out) with `transportError` set and an empty body;
// otherwise with the body, HTTP error statuses included, every line feed
// removed.
using FetchDone = std::function<void(bool transportError, std::string body)>;

// Starts the out-of-browser GET of SetUrl, with its own cookie store for the
// whole run (never the engine's) and the system's proxy settings. A non-empty
// `cookie` is stored for `url` as the data of a cookie named "Cookies" first.
// `done` is called once, when the transfer is over: at once for an address
// that cannot be fetched, otherwise later from the event loop, so that the
// windows and browsers keep working meanwhile. Texts are GBK narrow text.
void HttpFetch(const std::string& url, const std::string& referrer, const std::string& cookie, FetchDone done);

// A fetch that transfers nothing for this long, in milliseconds, fails.
extern int g_fetchTimeoutMs;

}  // namespace quillon
