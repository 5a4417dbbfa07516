/*
 * Checks SignalNotifier, which turns the POSIX signals it was built with into its Qt signal
 * signalled, carrying the signal number. raise delivers the signal to this process, and
 * QSignalSpy::wait runs the event loop until signalled arrives or kWaitMs passes.
 */
#include "platform/signal_notifier.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace quillon {
namespace {

constexpr int kWaitMs = 10000;

// raise() returning at all shows that the signal did not end the process.
TEST(SignalNotifierTest, EachSignalArrivesAsTheQtSignalWithItsNumber)
{
    SignalNotifier notifier({SIGTERM, SIGHUP, SIGINT});
    QSignalSpy signalled(&notifier, &SignalNotifier::signalled);
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        // sigabbrev_np gives the short signal name for the failure message.
        SCOPED_TRACE(sigabbrev_np(signalNumber));
        ASSERT_EQ(raise(signalNumber), 0);
        ASSERT_TRUE(signalled.wait(kWaitMs));
        ASSERT_EQ(signalled.size(), 1);
        EXPECT_EQ(signalled.takeFirst().at(0).toInt(), signalNumber);
    }
}

TEST(SignalNotifierTest, SignalsThatComeTogetherArriveInOrder)
{
    SignalNotifier notifier({SIGTERM, SIGHUP});
    QSignalSpy signalled(&notifier, &SignalNotifier::signalled);
    ASSERT_EQ(raise(SIGHUP), 0);
    // Both signals are raised before any event loop runs, so a single wait must find two emissions
    // in the order raised.
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(signalled.wait(kWaitMs));
    ASSERT_EQ(signalled.size(), 2);
    EXPECT_EQ(signalled.at(0).at(0).toInt(), SIGHUP);
    EXPECT_EQ(signalled.at(1).at(0).toInt(), SIGTERM);
}

TEST(SignalNotifierTest, OnceTheNotifierIsGoneItsSignalsAreIgnored)
{
    {
        SignalNotifier notifier({SIGTERM, SIGINT});
        // This SIGTERM is never read before the notifier is destroyed.
        ASSERT_EQ(raise(SIGTERM), 0);
    }
    // After destruction these raises must neither end the process nor reach a later notifier.
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(raise(SIGINT), 0);

    // A later notifier hears its own signals only, not those left unread.
    SignalNotifier later({SIGHUP});
    QSignalSpy signalled(&later, &SignalNotifier::signalled);
    ASSERT_EQ(raise(SIGHUP), 0);
    ASSERT_TRUE(signalled.wait(kWaitMs));
    ASSERT_EQ(signalled.size(), 1);
    EXPECT_EQ(signalled.at(0).at(0).toInt(), SIGHUP);
}

}  // namespace
}  // namespace quillon
