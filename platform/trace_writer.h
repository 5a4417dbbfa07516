#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace quillon {

// Writes trace text to a descriptor without ever holding up its caller. A pipe
// or terminal is written through a non-blocking open description of its own
// (the descriptor's flags are shared with whoever else holds it, the shell
// included), a socket with non-blocking sends, a regular file directly. Text
// that does not go out at once waits in a bounded backlog and goes out first
// at the next write; a trace that does not fit there is dropped whole. So the
// reader gets every trace whole and in order while it keeps up, and loses
// whole traces only when it does not. Follows the descriptor to whatever it
// comes to refer to.
class TraceWriter
{
public:
    static constexpr std::size_t kBacklogLimit = 64 * 1024;

    explicit TraceWriter(int fd, std::size_t backlogLimit = kBacklogLimit);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void Write(std::string_view text);

    // Waits for the backlog to go out for as long as the reader takes some of
    // it within each `patience`.
    void Flush(std::chrono::milliseconds patience);

private:
    enum class Road { None, Direct, OwnDescription, Socket };

    // Picks the road again when the descriptor has come to refer to another file.
    void Follow();
    // Writes what goes out without waiting; false once nothing will take the rest.
    bool Drain();
    ssize_t WriteSome(const char* data, std::size_t size) const;
    int RoadFd() const;

    std::mutex m_mutex;
    const int m_fd;
    const std::size_t m_backlogLimit;
    Road m_road = Road::None;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    int m_ownFd = -1;
    std::string m_backlog;
};

}  // namespace quillon
