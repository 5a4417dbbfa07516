#pragma once

#include <QByteArray>

namespace quillon {

// One large buffer kept between results, so that the next large payload is
// built in memory the process already has: fresh pages cost a fault each on
// first touch, some 5,000 of them for a 20 MB payload. Any thread.
class SpareBuffer
{
public:
    // The spare buffer, its bytes left as they were, or an empty array when
    // there is none.
    static QByteArray Take();
    // Keeps `buffer` as the spare, in place of the one before, when its room
    // is worth keeping and nobody else holds it.
    static void Give(QByteArray buffer);

    // Buffers with less room than this are the allocator's business.
    static constexpr qsizetype kSmallest = qsizetype(1) << 20;
    // The memory one spare may keep from the system.
    static constexpr qsizetype kLargest = qsizetype(64) << 20;
};

}  // namespace quillon
