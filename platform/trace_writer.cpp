#include "platform/trace_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

TraceWriter::TraceWriter(int fd, std::size_t backlogLimit) : m_fd(fd), m_backlogLimit(backlogLimit)
{
}

TraceWriter::~TraceWriter()
{
    if (m_ownFd >= 0)
        close(m_ownFd);
}

void TraceWriter::Write(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    Follow();
    if (m_road == Road::None)
        return;
    // Room the reader has made since the last trace counts; a reader that has
    // gone takes nothing more.
    if (!m_backlog.empty() && !Drain())
        return;
    if (!m_backlog.empty() && m_backlog.size() + text.size() > m_backlogLimit)
        return;
    m_backlog.append(text);
    Drain();
}

void TraceWriter::Flush(std::chrono::milliseconds patience)
{
    std::lock_guard lock(m_mutex);
    while (Drain() && !m_backlog.empty()) {
        pollfd writable = {RoadFd(), POLLOUT, 0};
        int ready;
        do
            ready = poll(&writable, 1, int(patience.count()));
        while (ready < 0 && errno == EINTR);
        if (ready <= 0)
            return;
    }
}

void TraceWriter::Follow()
{
    struct stat file;
    if (fstat(m_fd, &file) != 0) {
        m_road = Road::None;
        return;
    }
    if (m_road != Road::None && file.st_dev == m_device && file.st_ino == m_inode)
        return;
    // What waited for the file the descriptor referred to before is not the new one's.
    m_backlog.clear();
    if (m_ownFd >= 0) {
        close(m_ownFd);
        m_ownFd = -1;
    }
    m_device = file.st_dev;
    m_inode = file.st_ino;
    if (S_ISSOCK(file.st_mode)) {
        m_road = Road::Socket;
    } else if (S_ISFIFO(file.st_mode) || isatty(m_fd)) {
        // Opening the descriptor's file again gives a description whose
        // non-blocking flag is ours alone.
        const std::string path = "/proc/self/fd/" + std::to_string(m_fd);
        m_ownFd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_ownFd >= 0)
            m_road = Road::OwnDescription;
        else
            // No reader yet (ask again at the next write), or no /proc: write as before.
            m_road = errno == ENXIO ? Road::None : Road::Direct;
    } else {
        m_road = Road::Direct;
    }
}

bool TraceWriter::Drain()
{
    std::size_t written = 0;
    bool taken = true;
    while (written < m_backlog.size()) {
        const ssize_t count = WriteSome(m_backlog.data() + written, m_backlog.size() - written);
        if (count > 0) {
            written += std::size_t(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // The reader has gone, or the file refuses: nothing will take the rest.
            written = m_backlog.size();
            taken = false;
        } else {
            break;
        }
    }
    m_backlog.erase(0, written);
    return taken;
}

ssize_t TraceWriter::WriteSome(const char* data, std::size_t size) const
{
    if (m_road == Road::Socket)
        return send(m_fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    return write(RoadFd(), data, size);
}

int TraceWriter::RoadFd() const
{
    return m_road == Road::OwnDescription ? m_ownFd : m_fd;
}

}  // namespace quillon
