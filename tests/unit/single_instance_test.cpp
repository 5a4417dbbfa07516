/*
 * Checks SingleInstance, a per-name lock that lets one process own a name and lets later starts
 * ask it to come forward. The owner calls TryLock, then Listen to accept requests. A later start
 * whose TryLock fails calls NotifyRunningInstance, or WaitForLock when no one answers. Each
 * fixture points the lock location at temporary folders and restores the environment afterwards.
 * Without XDG_RUNTIME_DIR, a user-owned folder under TMPDIR is expected, or else one under
 * XDG_CACHE_HOME.
 */
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

class SingleInstanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Saved so that TearDown can put the caller's value back.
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
    // The same name is refused while first holds the lock; a different name locks independently.
    EXPECT_FALSE(second.TryLock());
    SingleInstance otherName(QStringLiteral("Other"));
    EXPECT_TRUE(otherName.TryLock());

    // Destroying the holder releases the lock, so a new instance with the same name gets it.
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
    // Succeeds because first is listening; first is expected to emit activationRequested once for
    // the request.
    EXPECT_TRUE(second.NotifyRunningInstance());
    EXPECT_TRUE(activations.wait(5000));
    EXPECT_EQ(activations.count(), 1);
}

// A start while the holder closes (it has stopped listening) is not told
// that a window came forward: it waits for the lock and gets it once the
// holder has gone.
TEST_F(SingleInstanceTest, AStartWhileTheHolderClosesTakesTheLockOnceItHasGone)
{
    SingleInstance closing(QStringLiteral("Torvik"));
    closing.Listen();
    // After StopListening the holder no longer answers requests, though its lock can still be
    // held.
    closing.StopListening();
    // The closing holder's lock, dropped as its process ends.
    const int held = ::open(QFile::encodeName(closing.LockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_TRUE(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);

    SingleInstance later(QStringLiteral("Torvik"));
    ASSERT_FALSE(later.TryLock());
    // With nobody listening, the notify fails, and a short wait times out while the lock is held.
    EXPECT_FALSE(later.NotifyRunningInstance());
    EXPECT_FALSE(later.WaitForLock(std::chrono::milliseconds(100)));
    // Closing the descriptor on another thread releases the flock, so the long wait is expected to
    // succeed well before 30 s.
    std::thread ending([held] { ::close(held); });
    EXPECT_TRUE(later.WaitForLock(std::chrono::seconds(30)));
    ending.join();
}

// Without a runtime directory: the folder in the shared temporary folder when it
// is the user's own (made so when missing or open to others), else one in the
// user's cache folder.
class SingleInstanceWithoutRuntimeDirectoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME"})
            m_saved.emplace_back(name, qgetenv(name));
        // Unset rather than emptied, so the instance must choose a folder without a runtime
        // directory.
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
    }
    void TearDown() override
    {
        if (m_held >= 0)
            ::close(m_held);
        for (const auto& [name, value] : m_saved) {
            // A variable that was unset before the test is unset again, not left empty.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    // Takes the lock in `folder` as that folder's SingleInstance does.
    void TakeLockIn(const QString& folder)
    {
        // Mode 0666 leaves the file open to others; only the root-only test takes a lock this way,
        // before the folder changes owner.
        m_held = ::open(QFile::encodeName(folder + QStringLiteral("/Torvik.lock")).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_TRUE(m_held >= 0 && ::flock(m_held, LOCK_EX | LOCK_NB) == 0);
    }

    // Starts an instance and checks it takes the lock in `folder`, closed to others.
    void ExpectLockIn(const QString& folder, const char* found)
    {
        SingleInstance instance(QStringLiteral("Torvik"));
        EXPECT_EQ(instance.LockPath().toStdString(), (folder + QStringLiteral("/Torvik.lock")).toStdString())
            << found;
        EXPECT_TRUE(instance.TryLock()) << found;
        struct stat status = {};
        // lstat, not stat, so a symlink left in place of the folder fails S_ISDIR.
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &status), 0) << found;
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << found;
        // Exactly 0700 and owned by the caller, so a folder found open to all must have been
        // tightened, not just accepted.
        EXPECT_EQ(status.st_mode & 07777, mode_t(0700)) << found;
        EXPECT_EQ(status.st_uid, ::getuid()) << found;
    }

    // The shared folder is named with the user's numeric id under TMPDIR.
    QString Shared() const { return m_temp.path() + QStringLiteral("/quillon-%1").arg(::getuid()); }
    QString Fallback() const { return m_cache.path() + QStringLiteral("/quillon"); }

    QTemporaryDir m_temp;
    QTemporaryDir m_cache;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
    int m_held = -1;
};

TEST_F(SingleInstanceWithoutRuntimeDirectoryTest, OnlyAFolderOfTheUsersOwnIsUsed)
{
    // Each case plants something at the shared path. Nothing, or our own folder open to all,
    // expects the shared folder; a symlink or a plain file expects the fallback.
    const struct
    {
        const char* found;
        std::function<bool(const QString&)> plant;
        bool shared;
    } cases[] = {
        {"nothing", [](const QString&) { return true; }, true},
        {"our folder open to all",
         [](const QString& path) {
             return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
         },
         true},
        {"a link to a folder of ours", [this](const QString& path) { return QFile::link(m_cache.path(), path); },
         false},
        {"a file", [](const QString& path) { return QFile(path).open(QIODevice::WriteOnly); }, false},
    };
    for (const auto& c : cases) {
        // QFile::remove clears a planted file or link, and removeRecursively a planted folder. The
        // fallback is cleared too, so each case starts fresh.
        QFile::remove(Shared());
        QDir(Shared()).removeRecursively();
        QDir(Fallback()).removeRecursively();
        ASSERT_TRUE(c.plant(Shared())) << c.found;
        ExpectLockIn(c.shared ? Shared() : Fallback(), c.found);
    }
}

TEST_F(SingleInstanceWithoutRuntimeDirectoryTest, AnotherUsersFolderIsRefusedEvenWithItsLockHeld)
{
    const struct passwd* nobody = ::getpwnam("nobody");
    // Giving a folder to another user needs root and a "nobody" account; otherwise the test is
    // skipped.
    if (::getuid() != 0 || !nobody)
        GTEST_SKIP() << "only root can give a folder to another user (nobody) here";
    const QByteArray shared = QFile::encodeName(Shared());
    ASSERT_EQ(::mkdir(shared.constData(), 0777), 0);
    ASSERT_EQ(::chmod(shared.constData(), 0777), 0);
    // The lock is taken inside before the folder changes owner. The instance thus finds a held
    // lock in another user's folder, and must move to the fallback and lock there rather than just
    // fail.
    TakeLockIn(Shared());
    ASSERT_EQ(::chown(shared.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ExpectLockIn(Fallback(), "another user's folder");

    struct stat status = {};
    ASSERT_EQ(::stat(shared.constData(), &status), 0);
    // The other user's folder keeps its owner and mode; it is not tightened.
    EXPECT_EQ(status.st_uid, nobody->pw_uid) << "left as it was";
    EXPECT_EQ(status.st_mode & 07777, mode_t(0777)) << "left as it was";
}

}  // namespace
}  // namespace quillon
