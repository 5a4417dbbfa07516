/*
 * Hands a fetch result from the fetching thread to the UI thread under one mutex. Finish stores
 * the result once, wakes Wait and queues Deliver on the application's event loop, and the first
 * Deliver to run takes the stored callback.
 */
#include "bridge/fetch_job.h"

#include <QCoreApplication>

namespace quillon {

void FetchJob::Finish(bool transportError, QByteArray payload)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        m_finished = true;
        m_transportError = transportError;
        m_payload = std::move(payload);
    }
    m_over.notify_all();
    // Delivered from the event loop should no script be waiting for it.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, [job = shared_from_this()] { job->Deliver(); }, Qt::QueuedConnection);
}

bool FetchJob::Wait(std::chrono::milliseconds slice)
{
    {
        std::unique_lock lock(m_mutex);
        if (!m_over.wait_for(lock, slice, [this] { return m_finished; }))
            return false;
    }
    Deliver();
    return true;
}

void FetchJob::Deliver()
{
    QByteArray payload;
    bool transportError = false;
    {
        const std::lock_guard lock(m_mutex);
        // Returns at once when the callback was already taken, so the queued Deliver that follows
        // a successful Wait does nothing.
        if (!m_finished || !m_done)
            return;
        payload = std::move(m_payload);
        transportError = m_transportError;
    }
    // m_done is emptied before the callback runs, so a Deliver reached during the callback finds
    // nothing left to call.
    std::exchange(m_done, {})(transportError, std::move(payload));
}

}  // namespace quillon
