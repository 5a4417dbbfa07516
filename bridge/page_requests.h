#pragma once

#include "engine/native_handler.h"

#include <QString>
#include <string>

namespace quillon {

// The origin ("scheme://host[:port]") sent as "origin" on the login browser's
// requests; config.ini can set it (see RequestSettings).
extern QString kBuyerTradeOrigin;

// Loads `url` (GBK narrow text) in the login browser's main frame.
void LoadInLoginBrowser(const std::string& url);

// Loads a GET or POST request with the marketplace's header lines in the login
// browser's main frame; its answer reaches the page when its load ends.
void LoadRequestInLoginBrowser(const QString& method, const QString& url, const QString& referrer,
                               const QString& body = {});

// SetUrl's fetch: starts fetching `url` outside the browsers; once it is over
// the page gets "OnJsResult('%s')" with the body, converted from GBK when
// `charset` is "gbk" in any letter case, after "OnHtmlError()" when the fetch
// failed. Returns the fetch's work to wait for; none when it is over at once,
// or when there is no main frame, and then nothing is fetched.
PendingWork FetchAndReport(const std::string& charset, const std::string& url,
                                     const std::string& referrer, const std::string& cookie);

}  // namespace quillon
