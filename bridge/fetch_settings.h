#pragma once

#include <QString>
#include <QtGlobal>

namespace quillon {

// How SetUrl's fetches are bounded, and where their cookies are kept.
struct FetchSettings
{
    // A fetch that transfers nothing for this long, in milliseconds, fails.
    int idleTimeoutMs = 30000;
    // A fetch that takes longer than this in all, in milliseconds, fails.
    int deadlineMs = 300000;
    // A body longer than this, in bytes, fails the fetch as soon as it is passed.
    qint64 maxBodyBytes = qint64(256) << 20;
    // Where the cookies that carry an expiry are kept between runs (none when
    // empty). The run's cookie store is made at its first fetch, from that
    // fetch's settings.
    QString cookieFile;
};

}  // namespace quillon
