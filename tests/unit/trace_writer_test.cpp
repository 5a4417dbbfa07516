/*
 * Tests TraceWriter on pipes, stream socket pairs and regular files. Each trace must arrive whole
 * and in order. A reader that stops reading must neither block Write nor receive a cut trace, and
 * a reader that has gone must not end the process. Channel holds the two descriptors and has a
 * non-blocking read end, so Read returns only what is waiting now. Numbered makes fixed-width
 * traces, and Numbers splits a stream back into their numbers.
 */
#include "platform/trace_writer.h"

#include <QFile>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;

// The two ends of a pipe or of a stream socket pair: [0] is read, [1] written.
struct Channel
{
    explicit Channel(bool socket)
    {
        if (socket) {
            EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        } else {
            EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
        }
        // With the read end non-blocking, Read stops when nothing is left instead of waiting for
        // more.
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    ~Channel()
    {
        for (const int fd : fds) {
            if (fd >= 0)
                close(fd);
        }
    }
    void CloseReader()
    {
        close(fds[0]);
        // Setting -1 keeps the destructor from closing the descriptor a second time.
        fds[0] = -1;
    }
    // What the reader can take now, up to `most` bytes.
    std::string Read(std::size_t most = std::string::npos) const
    {
        std::string text;
        char buffer[65536];
        ssize_t count;
        // The loop ends at `most` bytes, at end of file, or when read fails because nothing is
        // waiting (EAGAIN on the non-blocking end).
        while (text.size() < most
               && (count = read(fds[0], buffer, std::min(sizeof buffer, most - text.size()))) > 0)
            text.append(buffer, std::size_t(count));
        return text;
    }

    int fds[2] = {-1, -1};
};

std::string Numbered(int number)
{
    char text[64];
    // %06d pads to six digits, so every trace from 0 to 999999 has the same length as Numbered(0).
    std::snprintf(text, sizeof text, "str   =   trace %06d\n ", number);
    return text;
}

// The numbers of `text` read as a run of whole numbered traces; -1 for
// anything that is not.
std::vector<int> Numbers(const std::string& text)
{
    std::vector<int> numbers;
    const std::size_t size = Numbered(0).size();
    // The text is cut at fixed steps of one trace's length. A piece counts only if it parses and
    // prints back exactly the same. For example, a text cut ten bytes into its second trace gives
    // {0, -1}.
    for (std::size_t at = 0; at < text.size(); at += size) {
        int number = -1;
        if (text.size() - at < size || std::sscanf(text.c_str() + at, "str   =   trace %6d\n ", &number) != 1
            || text.compare(at, size, Numbered(number)) != 0)
            number = -1;
        numbers.push_back(number);
    }
    return numbers;
}

TEST(TraceWriterTest, EachTraceGoesOutWholeAtOnceToAReaderThatKeepsUp)
{
    // The sizes straddle PIPE_BUF, the most a pipe writes in one piece. 60000 is still below the
    // 64 KiB an empty Linux pipe holds by default, so each text can be read back at once.
    for (const std::size_t size : {std::size_t(1), std::size_t(100), std::size_t(PIPE_BUF),
                                   std::size_t(PIPE_BUF) + 1, std::size_t(60000)}) {
        SCOPED_TRACE(size);
        Channel pipe(false);
        TraceWriter writer(pipe.fds[1]);
        for (char c : {'a', 'b', 'c'}) {
            const std::string text(size, c);
            writer.Write(text);
            EXPECT_EQ(pipe.Read(), text);
        }
    }
}

TEST(TraceWriterTest, ATraceLargerThanThePipeGoesOutWholeAndInOrderAsTheReaderTakesIt)
{
    Channel pipe(false);
    TraceWriter writer(pipe.fds[1]);
    const std::string large(100000, 'L');
    const std::string next = Numbered(1);
    writer.Write(large);
    writer.Write(next);
    std::string received;
    // Each Read makes room in the pipe, and Flush(0ms) pushes on what the writer holds without
    // waiting. The 100 rounds keep a stuck writer from looping forever.
    for (int round = 0; round < 100 && received.size() < large.size() + next.size(); ++round) {
        received += pipe.Read();
        writer.Flush(0ms);
    }
    EXPECT_EQ(received, large + next);
}

TEST(TraceWriterTest, AReaderThatTakesNothingHoldsNothingUpAndGetsWholeTracesInOrderWhenBack)
{
    // SIGPIPE is ignored in case the reader has to be closed after a timeout while writes go on.
    std::signal(SIGPIPE, SIG_IGN);
    constexpr int kTraces = 20000;
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        Channel channel(socket);
        TraceWriter writer(channel.fds[1]);
        // The writes run on another thread, so a Write that blocked shows as a timeout instead of
        // hanging the test.
        auto writing = std::async(std::launch::async, [&writer] {
            for (int i = 0; i < kTraces; ++i)
                writer.Write(Numbered(i));
        });
        if (writing.wait_for(60s) != std::future_status::ready) {
            channel.CloseReader();
            FAIL() << "a trace waited for the reader";
        }

        // Back, slowly at first: the backlog goes out as far as there is room,
        // then the rest of it, then new traces.
        std::string received = channel.Read(5000);
        writer.Flush(0ms);
        received += channel.Read();
        writer.Flush(0ms);
        received += channel.Read();
        writer.Write(Numbered(kTraces));
        received += channel.Read();

        const std::vector<int> numbers = Numbers(received);
        // Nobody reads while the 20000 traces are written. So more than 100 must come through, but
        // fewer than all of them, since some are dropped.
        ASSERT_GT(numbers.size(), 100u);
        EXPECT_LT(numbers.size(), std::size_t(kTraces)) << "some traces were dropped";
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            ASSERT_GE(numbers[i], 0) << "a trace cut short at " << i;
            if (i > 0) {
                // Strictly rising numbers mean order was kept and no trace was sent twice.
                ASSERT_GT(numbers[i], numbers[i - 1]);
            }
        }
        EXPECT_EQ(numbers.front(), 0);
        // The trace written after the reader returned, numbered kTraces, must come last.
        EXPECT_EQ(numbers.back(), kTraces) << "traces flow again once the reader is back";
    }
}

TEST(TraceWriterTest, AReaderThatHasGoneCostsTracesNotTheProcess)
{
    // The program ignores SIGPIPE; a socket never raises it.
    std::signal(SIGPIPE, SIG_IGN);
    for (const bool socket : {false, true}) {
        SCOPED_TRACE(socket ? "socket" : "pipe");
        Channel channel(socket);
        TraceWriter writer(channel.fds[1]);
        writer.Write(Numbered(0));
        channel.CloseReader();
        for (int i = 1; i < 1000; ++i)
            writer.Write(Numbered(i));
        // The test passes if the process lives through these writes and the flush to a closed
        // reader.
        writer.Flush(60s);
    }
}

std::string Contents(const QTemporaryFile& file)
{
    QFile reader(file.fileName());
    return reader.open(QIODevice::ReadOnly) ? reader.readAll().toStdString() : std::string();
}

TEST(TraceWriterTest, ARegularFileGetsEachTraceAtOnceAndTheWriterFollowsTheDescriptor)
{
    QTemporaryFile first;
    QTemporaryFile second;
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(second.open());
    // A duplicate gives the writer a descriptor number of its own, which dup2 can later point at
    // another file.
    const int fd = dup(first.handle());
    TraceWriter writer(fd);

    writer.Write(Numbered(1));
    writer.Write(Numbered(2));
    EXPECT_EQ(Contents(first), Numbered(1) + Numbered(2));

    // dup2 points the writer's descriptor at the second file. Its next trace must land there,
    // while the first file keeps only its two traces.
    ASSERT_EQ(dup2(second.handle(), fd), fd);
    writer.Write(Numbered(3));
    EXPECT_EQ(Contents(second), Numbered(3));
    EXPECT_EQ(Contents(first), Numbered(1) + Numbered(2));
    close(fd);
}

}  // namespace
}  // namespace quillon
