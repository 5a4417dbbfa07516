#include "platform/spare_buffer.h"

#include <mutex>
#include <utility>

namespace quillon {

namespace {

std::mutex g_spareMutex;
QByteArray g_spare;

}  // namespace

QByteArray SpareBuffer::Take()
{
    const std::lock_guard lock(g_spareMutex);
    return std::exchange(g_spare, QByteArray());
}

void SpareBuffer::Give(QByteArray buffer)
{
    if (!buffer.isDetached() || buffer.capacity() < kSmallest || buffer.capacity() > kLargest)
        return;
    // The spare it replaces is freed after the lock is let go.
    QByteArray before;
    {
        const std::lock_guard lock(g_spareMutex);
        before = std::exchange(g_spare, std::move(buffer));
    }
}

}  // namespace quillon
