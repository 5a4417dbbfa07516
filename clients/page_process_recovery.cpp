/*
 * Keeps the times of the last minute's page-process deaths; a death reloads the page until three
 * fall within a minute, then the error page shows.
 */
#include "clients/page_process_recovery.h"

#include "clients/error_page.h"
#include "platform/trace.h"

namespace quillon {

namespace {

constexpr auto kWindow = std::chrono::minutes(1);
constexpr std::size_t kDeathsBeforeGivingUp = 3;
constexpr int kFailedErrorCode = -2;

}  // namespace

void PageProcessRecovery::OnTerminated(Browser& browser, TerminationStatus status, const QString& address)
{
    Trace("str   =   OnRenderProcessTerminated %d\n ", int(status));
    const auto now = std::chrono::steady_clock::now();
    m_deaths.push_back(now);
    // The deque is never empty here, since this death was just pushed. Example: deaths at 0 s, 70
    // s and 80 s leave two, so the page reloads.
    while (now - m_deaths.front() > kWindow)
        m_deaths.pop_front();
    const auto frame = browser.GetMainFrame();
    if (!frame || address.isEmpty())
        return;
    if (m_deaths.size() >= kDeathsBeforeGivingUp)
        ShowErrorPage(*frame, kFailedErrorCode, QStringLiteral("net::ERR_RENDERER_TERMINATED"), address);
    else
        frame->LoadURL(address);
}

}  // namespace quillon
