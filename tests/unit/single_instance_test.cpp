#include "platform/single_instance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon {
namespace {

class SingleInstanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_saved); }

    QTemporaryDir m_dir;
    QByteArray m_saved;
};

TEST_F(SingleInstanceTest, OnlyTheFirstHolderGetsTheLockUntilItGoes)
{
    auto first = std::make_unique<SingleInstance>(QStringLiteral("Torvik"));
    ASSERT_TRUE(first->TryLock());
    EXPECT_TRUE(first->LockPath().startsWith(m_dir.path()));

    SingleInstance second(QStringLiteral("Torvik"));
    EXPECT_FALSE(second.TryLock());
    SingleInstance otherName(QStringLiteral("Other"));
    EXPECT_TRUE(otherName.TryLock());

    first.reset();
    SingleInstance third(QStringLiteral("Torvik"));
    EXPECT_TRUE(third.TryLock());
}

TEST_F(SingleInstanceTest, LaterStartAsksTheHolderToComeForward)
{
    SingleInstance first(QStringLiteral("Torvik"));
    ASSERT_TRUE(first.TryLock());
    first.Listen();
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    SingleInstance second(QStringLiteral("Torvik"));
    ASSERT_FALSE(second.TryLock());
    second.NotifyRunningInstance();
    EXPECT_TRUE(activations.wait(5000));
    EXPECT_EQ(activations.count(), 1);
}

}  // namespace
}  // namespace quillon
