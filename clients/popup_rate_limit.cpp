/*
 * Fixed-window limiter: the window starts at construction and restarts at the first call made
 * kPeriod or more after its start.
 */
#include "clients/popup_rate_limit.h"

#include "platform/trace.h"

namespace quillon {

PopupRateLimit::PopupRateLimit(Clock clock) : m_clock(std::move(clock)), m_periodStart(m_clock()) {}

bool PopupRateLimit::Allow()
{
    const auto now = m_clock();
    if (now - m_periodStart >= kPeriod) {
        m_periodStart = now;
        m_count = 0;
        m_dropping = false;
    }
    // Example: the 21st call in a period returns false and traces once; later calls in that period
    // return false silently.
    if (m_count < kLimit) {
        ++m_count;
        return true;
    }
    if (!m_dropping) {
        m_dropping = true;
        Trace("str   =   OnBeforePopup: more than %d pop-ups in %lld s, the rest dropped\n ", kLimit,
              static_cast<long long>(kPeriod.count()));
    }
    return false;
}

}  // namespace quillon
