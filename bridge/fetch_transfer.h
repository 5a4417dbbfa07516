#pragma once

#include "bridge/fetch_job.h"
#include "bridge/fetch_proxy.h"
#include "bridge/fetch_settings.h"
#include "bridge/response_head.h"
#include "bridge/result_encoder.h"

#include <QByteArray>
#include <QUrl>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <string>
#include <vector>

namespace quillon {

class FetchCookieJar;

// One SetUrl GET and the redirects that follow it, on the fetch thread, as
// one libcurl handle that goes through each hop in turn. It sends exactly
// the page's header lines (nothing of libcurl's own), takes the body into
// the page's payload piece by piece as it arrives, follows redirects itself
// (as many as a browser, never from https to http) and hands the outcome to
// its job.
class FetchTransfer
{
public:
    struct Request
    {
        FetchSettings settings;
        // The address as it goes on the wire; `url` the same for the cookies.
        std::string address;
        QUrl url;
        QByteArray referrer;
        // "Cookies=" and the page's cookie text; empty for none.
        QByteArray cookie;
        ResultEncoder::Text text = ResultEncoder::Text::AsIs;
        std::shared_ptr<FetchJob> job;
    };

    explicit FetchTransfer(Request request);
    ~FetchTransfer();
    FetchTransfer(const FetchTransfer&) = delete;
    FetchTransfer& operator=(const FetchTransfer&) = delete;

    // Stores the page's cookie in `cookies` and prepares the first hop on
    // a handle that shares `share`; null when the transfer is already over.
    CURL* Begin(FetchCookieJar& cookies, CURLSH* share);
    // The hop on the handle ended with `result`: true when the handle is
    // ready for the next hop, false when the transfer is over.
    bool HopEnded(CURLcode result);
    // Ends the transfer when it has been idle or has run past its deadline;
    // otherwise how long it may still wait.
    bool Expired(std::chrono::steady_clock::time_point now);
    std::chrono::milliseconds Left(std::chrono::steady_clock::time_point now) const;

private:
    enum class Stop { None, Redirect, TooLarge, OutOfMemory };

    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded);
    static int OnConnected(void* self, char*, char* localAddress, int, int localPort);

    // Prepares the handle for the hop to `m_request`'s address, on a new
    // connection when `fresh`.
    bool StartHop(bool fresh = false);
    size_t Header(const char* data, size_t size);
    size_t Body(const char* data, size_t size);
    bool FollowRedirect();
    void Fail(const char* reason);
    void Succeed();
    void Touch() { m_lastActivity = std::chrono::steady_clock::now(); }

    Request m_request;
    FetchCookieJar* m_cookies = nullptr;
    CURL* m_handle = nullptr;
    curl_slist* m_headerLines = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
    FetchProxy m_proxy;
    int m_redirects = 0;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_lastActivity;
    curl_off_t m_transferred = 0;
    ResponseHead m_head;
    bool m_headTaken = false;
    // The kept connection the hop was to go out on had something to say.
    bool m_stale = false;
    Stop m_stop = Stop::None;
    // The page's payload, built as the body arrives.
    std::unique_ptr<ResultEncoder> m_payload;
    qint64 m_bodyBytes = 0;
    std::vector<char> m_piece;
};

}  // namespace quillon
