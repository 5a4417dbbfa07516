#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillon {

// Reads one HTTP/1.x response as its bytes arrive: the status line, the
// header lines, then the body however it is framed (a length, chunks, or the
// end of the connection). Framing it cannot be sure of (a bad chunk size, a
// body cut short, conflicting lengths) fails the response rather than pass
// off part of a body as all of it. Interim (1xx) responses are skipped.
class HttpResponseParser
{
public:
    using BodySink = std::function<void(const char* data, std::size_t size)>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // `sink` gets the body's bytes, in pieces, as they are read.
    explicit HttpResponseParser(BodySink sink);

    // Reads what the connection delivered; ignored once done or failed.
    void Feed(const char* data, std::size_t size);
    // The connection has ended.
    void FeedEnd();

    bool Done() const { return m_state == State::Done; }
    bool Failed() const { return m_state == State::Failed; }
    // Whether the status line and header lines have been read.
    bool HeadRead() const { return m_state > State::Head; }
    int Status() const { return m_status; }
    const Headers& HeaderLines() const { return m_headers; }
    // The values of the header lines of that name, in any case.
    std::vector<std::string> Values(const std::string& name) const;
    // Whether the connection can carry another request once this is done.
    bool Reusable() const;

    // Longest head, and longest chunk-size or trailer line, it reads.
    static constexpr std::size_t kMaxHeadBytes = 256 * 1024;
    static constexpr std::size_t kMaxLineBytes = 4096;

private:
    enum class State { Head, LengthBody, ChunkSize, ChunkData, ChunkEnd, Trailers, BodyToClose, Done, Failed };

    // Takes a whole line from `m_line` plus the input; false while the line is incomplete.
    bool TakeLine(const char*& data, const char* end, std::size_t limit, std::string& line);
    bool ReadHeadLine(const std::string& line);
    void StartBody();
    bool ReadChunkSize(const std::string& line);
    void Fail() { m_state = State::Failed; }

    BodySink m_sink;
    State m_state = State::Head;
    std::string m_line;
    std::size_t m_headBytes = 0;
    bool m_statusLineRead = false;
    int m_status = 0;
    bool m_http11 = false;
    Headers m_headers;
    std::uint64_t m_left = 0;
    bool m_extraBytes = false;
    bool m_endedByClose = false;
};

}  // namespace quillon
