#pragma once

#include "bridge/fetch_settings.h"
#include "bridge/result_encoder.h"
#include "engine/native_handler.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>

namespace quillon {

// How a fetch ended: after a transport error (a bad address or referrer, a
// scheme other than http and https, a failed or reset connection, a broken
// body framing, an unsafe redirect, a time-out, the deadline, a body over the
// size limit) with `transportError` set and an empty payload; otherwise with
// the body's payload for the page (HTTP error statuses included): the body
// without its line feeds, as `text` asked, in Base64.
using FetchDone = std::function<void(bool transportError, QByteArray payload)>;

// Starts the out-of-browser GET of SetUrl on a thread of its own, bounded by
// `settings`, with its own cookie store for the whole run (never the
// engine's) and the system's proxy settings. A non-empty `cookie` is stored
// for `url` as the data of a cookie named "Cookies" first; cookie text with a
// line break or a zero character is refused like such a referrer. The payload is built on that thread as the
// body arrives. `done` is called once, on the UI thread, when the transfer is
// over: at once for an address that cannot be fetched (and then no work is
// returned), otherwise when the returned work sees the end or later from the
// event loop. Texts are GBK narrow text.
PendingWork HttpFetch(const FetchSettings& settings, const std::string& url, const std::string& referrer,
                      const std::string& cookie, ResultEncoder::Text text, FetchDone done);

// Whether text can go out as a header value (a referrer, cookie text): a line
// break or a zero character would add header lines or cookies of its own.
bool IsHeaderValue(const std::string& text);

}  // namespace quillon
