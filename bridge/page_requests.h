#pragma once

#include <QString>
#include <string>

namespace quillon {

// The origin ("scheme://host") sent as "origin" on the login browser's requests.
extern QString kBuyerTradeOrigin;

// Loads `url` (GBK narrow text) in the login browser's main frame.
void LoadInLoginBrowser(const std::string& url);

// Loads a GET or POST request with the marketplace's header lines in the login
// browser's main frame; its answer reaches the page when its load ends.
void LoadRequestInLoginBrowser(const QString& method, const QString& url, const QString& referrer,
                               const QString& body = {});

// SetUrl's fetch: fetches `url` outside the browsers and sends the body to the
// page as "OnJsResult('%s')", converted from GBK when `charset` is "gbk".
void FetchAndReport(const std::string& charset, const std::string& url, const std::string& referrer,
                    const std::string& cookie);

}  // namespace quillon
