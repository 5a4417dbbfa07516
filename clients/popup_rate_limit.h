#pragma once

#include <chrono>
#include <functional>

namespace quillon {

// Pop-ups load in place at most 20 in 10 s. Each one the browser starts while
// the page's script still runs costs the page more than the last once the
// script is over: 40 in one script kept it busy for 2 s, 160 for 19 s, 200 for
// minutes (the engine's own limit on a page's address changes, 200 in 10 s,
// is for changes the page makes itself, which cost next to nothing). Each in
// place replaces the one before, so the surplus loses nothing a person would
// see; it is dropped, with one trace line for each period in which some were.
class PopupRateLimit
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kLimit = 20;
    static constexpr std::chrono::seconds kPeriod{10};

    explicit PopupRateLimit(Clock clock = std::chrono::steady_clock::now);

    // Whether one more may load now.
    bool Allow();

private:
    Clock m_clock;
    std::chrono::steady_clock::time_point m_periodStart;
    int m_count = 0;
    bool m_dropping = false;
};

}  // namespace quillon
