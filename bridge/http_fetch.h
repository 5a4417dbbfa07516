#pragma once

#include <string>

namespace quillon {

// The out-of-browser GET of SetUrl, with its own cookie store for the whole
// run (never the engine's). Waits for the whole transfer in a local event loop,
// so the windows and browsers keep working meanwhile. Returns the body with
// every line feed removed; empty after a transport error (a bad address, a
// failed connection, a time-out or a scheme other than http and https), which
// `onTransportError` hears first. Texts are GBK narrow text.
std::string HttpFetch(const std::string& url, const std::string& referrer, const std::string& cookie,
                      void (*onTransportError)());

// Inactivity limit of a fetch, in milliseconds.
extern int g_fetchTimeoutMs;

}  // namespace quillon
