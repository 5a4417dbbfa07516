/*
 * Parses an HTTP/1.x response as its bytes arrive. Feed walks a state machine from the head
 * through one of three body framings and passes body bytes to the sink as soon as they come.
 * FeedEnd settles a body that runs to the connection's end. A line split over several reads is
 * gathered in m_line until its line feed arrives, and only then is it parsed. Header lines are
 * kept in order as name/value pairs, which Values, StartBody and Reusable read.
 */
#include "bridge/http_response_parser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace quillon {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string Lower(std::string text)
{
    // Only ASCII letters are lowered, without regard to locale, so any other bytes in a header
    // name compare byte for byte.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// The comma-separated items of header values, trimmed and in lower case.
std::vector<std::string> Tokens(const std::vector<std::string>& values)
{
    std::vector<std::string> tokens;
    for (const std::string& value : values) {
        std::size_t start = 0;
        // The `<=` test takes the item after the last comma too. "a, b" yields "a" and "b"; an
        // empty value yields one empty item, which is dropped.
        while (start <= value.size()) {
            const std::size_t comma = std::min(value.find(',', start), value.size());
            const std::string token = Lower(Trimmed(value.substr(start, comma - start)));
            if (!token.empty())
                tokens.push_back(token);
            start = comma + 1;
        }
    }
    return tokens;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

HttpResponseParser::HttpResponseParser(BodySink sink) : m_sink(std::move(sink)) {}

std::vector<std::string> HttpResponseParser::Values(const std::string& name) const
{
    const std::string wanted = Lower(name);
    std::vector<std::string> values;
    for (const auto& [headerName, value] : m_headers) {
        if (Lower(headerName) == wanted)
            values.push_back(value);
    }
    return values;
}

bool HttpResponseParser::Reusable() const
{
    // A body ended by the close, or bytes that follow a complete response, leave the connection in
    // an unknown state, so such a connection is never reused.
    if (!Done() || m_extraBytes || m_endedByClose)
        return false;
    const std::vector<std::string> connection = Tokens(Values("Connection"));
    const auto says = [&connection](const char* token) {
        return std::find(connection.begin(), connection.end(), token) != connection.end();
    };
    // HTTP/1.1 keeps the connection unless "close" is listed; HTTP/1.0 keeps it only when
    // "keep-alive" is listed.
    return m_http11 ? !says("close") : says("keep-alive");
}

bool HttpResponseParser::TakeLine(const char*& data, const char* end, std::size_t limit, std::string& line)
{
    const char* lineFeed = static_cast<const char*>(std::memchr(data, '\n', std::size_t(end - data)));
    const char* stop = lineFeed ? lineFeed : end;
    // The limit counts the part already held plus this piece, so a line split across reads is held
    // to the same bound.
    if (m_line.size() + std::size_t(stop - data) > limit) {
        Fail();
        return false;
    }
    m_line.append(data, std::size_t(stop - data));
    data = lineFeed ? lineFeed + 1 : end;
    // Without a line feed the whole piece stays in m_line, and false tells Feed to wait for more
    // input.
    if (!lineFeed)
        return false;
    // A CR before the LF is dropped, and a bare LF ends a line as well.
    if (!m_line.empty() && m_line.back() == '\r')
        m_line.pop_back();
    line = std::move(m_line);
    m_line.clear();
    return true;
}

bool HttpResponseParser::ReadHeadLine(const std::string& line)
{
    if (!m_statusLineRead) {
        // Stray blank lines before a status line are a known server habit.
        if (line.empty())
            return true;
        // The status line must be "HTTP/1." with one digit, a blank, three digits, and then either
        // the end or a blank. "HTTP/1.1 200 OK" passes; "HTTP/1.1 20 OK" fails.
        if (line.size() < 12 || line.compare(0, 7, "HTTP/1.") != 0 || !std::isdigit((unsigned char)line[7])
            || line[8] != ' ' || !std::all_of(line.begin() + 9, line.begin() + 12, [](char c) {
                   return c >= '0' && c <= '9';
               })
            || (line.size() > 12 && line[12] != ' '))
            return false;
        // Any minor digit other than 0 is treated as 1.1 when deciding whether to reuse the
        // connection.
        m_http11 = line[7] != '0';
        m_status = std::stoi(line.substr(9, 3));
        m_statusLineRead = true;
        return true;
    }
    if (line.empty()) {
        // A 101 switches protocols, which this parser cannot read past, so the head fails.
        if (m_status == 101)
            return false;
        // Other 1xx heads are interim. Their headers are dropped and the next status line starts
        // over; m_headBytes keeps counting, so interim heads use up the same head limit.
        if (m_status < 200) {
            m_statusLineRead = false;
            m_headers.clear();
            return true;
        }
        StartBody();
        return true;
    }
    if (IsBlank(line[0])) {
        // A continuation of the previous line's value.
        if (!m_headers.empty())
            m_headers.back().second += ' ' + Trimmed(line);
        return true;
    }
    const std::size_t colon = line.find(':');
    // Browsers pass over a line that is no header line; so does this.
    if (colon == std::string::npos || colon == 0)
        return true;
    m_headers.emplace_back(Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
    return true;
}

void HttpResponseParser::StartBody()
{
    // 204 and 304 never carry a body, so the response ends with its head.
    if (m_status == 204 || m_status == 304) {
        m_state = State::Done;
        return;
    }
    const std::vector<std::string> transferCodings = Tokens(Values("Transfer-Encoding"));
    if (!transferCodings.empty()) {
        // Only the last coding decides the framing: chunked means chunks, and anything else runs
        // to the close.
        m_state = transferCodings.back() == "chunked" ? State::ChunkSize : State::BodyToClose;
        return;
    }
    const std::vector<std::string> lengths = Tokens(Values("Content-Length"));
    if (lengths.empty()) {
        m_state = State::BodyToClose;
        return;
    }
    // Every Content-Length value must equal the first and be plain digits, at most 18 of them so
    // that stoull cannot overflow. "10, 10" is taken; "10, 12" fails.
    for (const std::string& length : lengths) {
        if (length != lengths.front() || length.size() > 18
            || !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            Fail();
            return;
        }
    }
    m_left = std::stoull(lengths.front());
    m_state = m_left > 0 ? State::LengthBody : State::Done;
}

bool HttpResponseParser::ReadChunkSize(const std::string& line)
{
    std::size_t at = 0;
    std::uint64_t size = 0;
    while (at < line.size() && HexDigit(line[at]) >= 0) {
        // Fifteen hex digits are far past any body that is taken.
        if (at == 15)
            return false;
        size = size * 16 + std::uint64_t(HexDigit(line[at]));
        ++at;
    }
    if (at == 0)
        return false;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    // Only blanks and a ';' extension may follow the size. "1a;x=y" gives 26; "1a x" fails.
    if (at < line.size() && line[at] != ';')
        return false;
    m_left = size;
    m_state = size > 0 ? State::ChunkData : State::Trailers;
    return true;
}

void HttpResponseParser::Feed(const char* data, std::size_t size)
{
    const char* const end = data + size;
    std::string line;
    while (data < end) {
        switch (m_state) {
        case State::Head:
            // The limit passed is what is left of kMaxHeadBytes, so one long line cannot get past
            // the bound on the whole head.
            if (!TakeLine(data, end, kMaxHeadBytes - std::min(m_headBytes, kMaxHeadBytes), line))
                return;
            // The 2 counts the line end as CRLF, even when a bare LF ended the line.
            m_headBytes += line.size() + 2;
            if (m_headBytes > kMaxHeadBytes || !ReadHeadLine(line))
                Fail();
            break;
        case State::LengthBody:
        case State::ChunkData: {
            // Takes whichever is smaller, what is left of the body or what is left of the input,
            // so bytes of a following response stay unread.
            const std::size_t piece = std::size_t(std::min<std::uint64_t>(m_left, std::uint64_t(end - data)));
            m_sink(data, piece);
            data += piece;
            m_left -= piece;
            if (m_left == 0)
                m_state = m_state == State::LengthBody ? State::Done : State::ChunkEnd;
            break;
        }
        case State::ChunkSize:
            if (!TakeLine(data, end, kMaxLineBytes, line))
                return;
            if (!ReadChunkSize(line))
                Fail();
            break;
        case State::ChunkEnd:
            if (!TakeLine(data, end, kMaxLineBytes, line))
                return;
            m_state = line.empty() ? State::ChunkSize : State::Failed;
            break;
        case State::Trailers:
            if (!TakeLine(data, end, kMaxLineBytes, line))
                return;
            // Trailer lines are read and discarded up to the blank line.
            if (line.empty())
                m_state = State::Done;
            break;
        case State::BodyToClose:
            m_sink(data, std::size_t(end - data));
            data = end;
            break;
        case State::Done:
            // Any byte after a complete response marks the connection as not reusable.
            m_extraBytes = true;
            return;
        case State::Failed:
            return;
        }
    }
}

void HttpResponseParser::FeedEnd()
{
    // Only a to-close body may end with the connection. Any other state, the head included, means
    // the response was cut short.
    if (m_state == State::BodyToClose) {
        m_state = State::Done;
        m_endedByClose = true;
    } else if (m_state != State::Done) {
        Fail();
    }
}

}  // namespace quillon
