#pragma once

#include "engine/browser_client.h"

#include <chrono>
#include <deque>

namespace quillon {

// What a browser does when the process running its pages dies: trace it,
// then load the browser's address again, so the user gets the page back
// without a restart. A page whose process dies again at once is not restarted
// in a loop: at the third death within a minute the error page shows instead.
class PageProcessRecovery
{
public:
    void OnTerminated(Browser& browser, TerminationStatus status, const QString& address);

private:
    std::deque<std::chrono::steady_clock::time_point> m_deaths;
};

}  // namespace quillon
