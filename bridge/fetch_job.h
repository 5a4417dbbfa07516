#pragma once

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace quillon {

// A fetch's outcome handed from the thread that fetches to the UI thread.
// `done` runs once, on the UI thread: in Wait, when the script waiting for
// the fetch sees it end, or else from the UI thread's event loop.
class FetchJob : public std::enable_shared_from_this<FetchJob>
{
public:
    using Done = std::function<void(bool transportError, QByteArray payload)>;

    explicit FetchJob(Done done) : m_done(std::move(done)) {}

    // Any thread; the first call counts.
    void Finish(bool transportError, QByteArray payload);
    // UI thread: blocks at most `slice`, running no events; true once over.
    bool Wait(std::chrono::milliseconds slice);

private:
    void Deliver();

    std::mutex m_mutex;
    std::condition_variable m_over;
    bool m_finished = false;
    bool m_transportError = false;
    QByteArray m_payload;
    Done m_done;
};

}  // namespace quillon
