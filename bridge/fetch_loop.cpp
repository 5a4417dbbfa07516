/*
 * Runs one fetch thread for the whole process. Start queues transfers under a mutex and wakes
 * libcurl's poll. Each pass of Run lets every queued transfer Begin its easy handle with the
 * thread's cookie jar and share handle, then drives all handles. A transfer whose hop finished
 * either continues or ends, transfers past their deadline are dropped, and the thread then sleeps
 * until the nearest deadline. Get makes the instance, and a Qt post routine deletes it, which
 * stops and joins the thread.
 */
#include "bridge/fetch_loop.h"

#include "bridge/fetch_cookie_jar.h"
#include "bridge/fetch_transfer.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>

namespace quillon {

namespace {

// The longest the loop sleeps when nothing is due.
constexpr std::chrono::milliseconds kLongestWait{1000};

}  // namespace

FetchLoop& FetchLoop::Get(const QString& cookieFile)
{
    if (!s_instance) {
        // Initialized before any handle exists; Stop cleans it up only after the loop, and with it
        // every handle, is gone.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        s_instance = new FetchLoop(cookieFile);
        // Registers Stop, which Qt runs when the application object is destroyed.
        qAddPostRoutine(&FetchLoop::Stop);
    }
    return *s_instance;
}

// m_thread is declared last, so the thread starts only after the multi handle, mutex and queue are
// constructed.
FetchLoop::FetchLoop(const QString& cookieFile)
    : m_cookieFile(cookieFile), m_multi(curl_multi_init()), m_thread([this] { Run(); })
{
}

FetchLoop::~FetchLoop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Interrupts a curl_multi_poll in progress, so the thread sees m_stopping at once instead of
    // after up to a second.
    curl_multi_wakeup(m_multi);
    m_thread.join();
    // After join no thread uses the multi handle any more.
    curl_multi_cleanup(m_multi);
}

void FetchLoop::Stop()
{
    delete std::exchange(s_instance, nullptr);
    curl_global_cleanup();
}

void FetchLoop::Start(std::unique_ptr<FetchTransfer> transfer)
{
    {
        const std::lock_guard lock(m_mutex);
        m_arrived.push_back(std::move(transfer));
    }
    curl_multi_wakeup(m_multi);
}

void FetchLoop::Run()
{
    // Created on the fetch thread with no parent, so this thread owns the jar for the whole run.
    FetchCookieJar cookies(m_cookieFile, nullptr);
    // Name lookups and TLS sessions serve every transfer of the run.
    CURLSH* const share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    std::map<CURL*, std::unique_ptr<FetchTransfer>> running;
    for (;;) {
        std::vector<std::unique_ptr<FetchTransfer>> arrived;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            arrived.swap(m_arrived);
        }
        for (std::unique_ptr<FetchTransfer>& transfer : arrived) {
            // When Begin returns null the transfer is not added and is destroyed at the end of
            // this pass.
            if (CURL* handle = transfer->Begin(cookies, share)) {
                curl_multi_add_handle(m_multi, handle);
                running.emplace(handle, std::move(transfer));
            }
        }
        int active = 0;
        curl_multi_perform(m_multi, &active);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL* handle = message->easy_handle;
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(m_multi, handle);
            const auto it = running.find(handle);
            // True keeps the transfer going on the same easy handle; false ends it, and erasing
            // the entry destroys the transfer.
            if (it->second->HopEnded(result))
                curl_multi_add_handle(m_multi, handle);
            else
                running.erase(it);
        }
        const auto now = std::chrono::steady_clock::now();
        std::chrono::milliseconds wait = kLongestWait;
        // An expired transfer is removed from the multi handle before being destroyed. The others
        // shorten the wait: one with 250 ms left makes the poll sleep at most 250 ms instead of
        // 1000.
        for (auto it = running.begin(); it != running.end();) {
            if (it->second->Expired(now)) {
                curl_multi_remove_handle(m_multi, it->first);
                it = running.erase(it);
            } else {
                wait = std::min(wait, it->second->Left(now));
                ++it;
            }
        }
        // Returns early on socket activity or on curl_multi_wakeup from Start or the destructor.
        curl_multi_poll(m_multi, nullptr, 0, int(wait.count()), nullptr);
    }
    // Handles leave the multi handle before their transfers are destroyed.
    for (const auto& [handle, transfer] : running)
        curl_multi_remove_handle(m_multi, handle);
    running.clear();
    curl_share_cleanup(share);
}

}  // namespace quillon
