#pragma once

#include <QString>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon {

class FetchTransfer;

// The thread that fetches, started at the first fetch and stopped with the
// application, taking the transfers still going down with it. It runs
// libcurl's multi interface: every transfer at once, connections kept for
// the next request to the same server, one cookie store for the run.
class FetchLoop
{
public:
    // The run's loop; its cookie store is made from the first caller's file.
    static FetchLoop& Get(const QString& cookieFile);

    // Any thread: the loop takes `transfer` and runs it.
    void Start(std::unique_ptr<FetchTransfer> transfer);

private:
    explicit FetchLoop(const QString& cookieFile);
    ~FetchLoop();

    static void Stop();
    void Run();

    static inline FetchLoop* s_instance = nullptr;
    const QString m_cookieFile;
    CURLM* const m_multi;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<FetchTransfer>> m_arrived;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace quillon
