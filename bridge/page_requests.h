#pragma once

#include "bridge/request_settings.h"
#include "engine/native_handler.h"

#include <QString>
#include <string>

namespace quillon {

// Loads `url` (GBK narrow text) in the login browser's main frame.
void LoadInLoginBrowser(const std::string& url);

// Loads a GET or POST request with the marketplace's header lines (the
// settings' origin among them) in the login browser's main frame; its answer
// reaches the page when its load ends.
void LoadRequestInLoginBrowser(const RequestSettings& settings, const QString& method, const QString& url,
                               const QString& referrer, const QString& body = {});

// SetUrl's fetch: starts fetching `url` outside the browsers; once it is over
// the page gets "OnJsResult('%s')" with the body, converted from GBK when
// `charset` is "gbk" in any letter case, after "OnHtmlError()" when the fetch
// failed. Returns the fetch's work to wait for; none when it is over at once,
// or when there is no main frame, and then nothing is fetched.
PendingWork FetchAndReport(const FetchSettings& settings, const std::string& charset, const std::string& url,
                           const std::string& referrer, const std::string& cookie);

}  // namespace quillon
