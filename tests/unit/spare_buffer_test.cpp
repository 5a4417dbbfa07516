/*
 * Checks which buffers SpareBuffer keeps for the next Take. It keeps one whose size lies between
 * kSmallest and kLargest, both ends included, and that no other QByteArray shares. It gives
 * nothing for the rest, and a later Give replaces the kept buffer. Each case first calls Take so
 * that nothing left by an earlier case or test counts.
 */
#include "platform/spare_buffer.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(SpareBufferTest, KeepsOneLargeBufferNobodyElseHolds)
{
    struct Case
    {
        const char* name;
        qsizetype room;
        bool shared;
        bool kept;
    };
    const Case cases[] = {
        {"large", SpareBuffer::kSmallest, false, true},
        {"largest", SpareBuffer::kLargest, false, true},
        {"small", SpareBuffer::kSmallest - 1, false, false},
        {"too large", SpareBuffer::kLargest + 1, false, false},
        {"held elsewhere too", SpareBuffer::kSmallest, true, false},
    };
    for (const Case& c : cases) {
        SpareBuffer::Take();
        QByteArray buffer(c.room, 'b');
        // Copying shares the buffer's data, so in this case the buffer given is not its memory's
        // only holder.
        const QByteArray other = c.shared ? buffer : QByteArray();
        const char* const memory = buffer.constData();
        SpareBuffer::Give(std::move(buffer));
        const QByteArray taken = SpareBuffer::Take();
        // The same memory coming back shows the buffer itself was kept, not a copy of it.
        EXPECT_EQ(taken.constData() == memory, c.kept) << c.name;
        // A Take leaves the spare empty, so a second Take always gets an empty array.
        EXPECT_TRUE(SpareBuffer::Take().isEmpty()) << c.name;
    }
}

TEST(SpareBufferTest, AGivenBufferTakesThePlaceOfTheOneBefore)
{
    SpareBuffer::Give(QByteArray(SpareBuffer::kSmallest, 'a'));
    QByteArray newer(SpareBuffer::kSmallest, 'b');
    const char* const memory = newer.constData();
    SpareBuffer::Give(std::move(newer));
    EXPECT_EQ(SpareBuffer::Take().constData(), memory);
}

}  // namespace
}  // namespace quillon
