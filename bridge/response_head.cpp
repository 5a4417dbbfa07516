/*
 * Collects the status, the first Location and every Set-Cookie value from head lines handed over
 * one at a time. A line starting with "HTTP/" starts the head, or starts it again, and clears what
 * was collected. A blank line completes the head, and a folded line extends the last Location or
 * Set-Cookie value. Other lines before a status line, or after the head is complete, are ignored.
 */
#include "bridge/response_head.h"

#include <algorithm>
#include <iterator>
#include <strings.h>

namespace quillon {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text)
{
    // CR and LF are trimmed too, because each line arrives with its line end.
    while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

bool NameIs(std::string_view name, const char* wanted)
{
    return name.size() == std::char_traits<char>::length(wanted)
        && strncasecmp(name.data(), wanted, name.size()) == 0;
}

}  // namespace

void ResponseHead::Start(std::string_view statusLine)
{
    *this = ResponseHead();
    m_started = true;
    // "HTTP/1.1 200 OK": the three digits after the first blank.
    const std::size_t blank = statusLine.find(' ');
    // Three characters must follow the first blank. "HTTP/1.1 302 Found" gives 302; a non-digit
    // leaves the status at 0, and Complete then never reports the head.
    if (blank == std::string_view::npos || statusLine.size() < blank + 4)
        return;
    int status = 0;
    for (std::size_t i = blank + 1; i < blank + 4; ++i) {
        if (statusLine[i] < '0' || statusLine[i] > '9')
            return;
        status = status * 10 + (statusLine[i] - '0');
    }
    m_status = status;
}

void ResponseHead::Feed(std::string_view line)
{
    if (!m_started || m_complete) {
        if (line.substr(0, 5) == "HTTP/")
            Start(line);
        return;
    }
    if (Trimmed(line).empty()) {
        m_complete = true;
        return;
    }
    if (IsBlank(line.front())) {
        // A value folded onto the next line goes on the one before.
        const std::string more = ' ' + std::string(Trimmed(line));
        // A fold after any other header is dropped, because m_last is then Other.
        if (m_last == Last::Location)
            m_location += more;
        else if (m_last == Last::SetCookie)
            m_setCookies.back() += more;
        return;
    }
    // m_last is reset before the name is checked, so a fold after an unrelated header cannot
    // attach to an earlier Location.
    m_last = Last::Other;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    // Only the first Location counts; a later one leaves m_last at Other, so its folds are dropped
    // as well.
    if (NameIs(name, "Location") && !m_hasLocation) {
        m_hasLocation = true;
        m_location = value;
        m_last = Last::Location;
    } else if (NameIs(name, "Set-Cookie")) {
        m_setCookies.emplace_back(value);
        m_last = Last::SetCookie;
    }
}

bool ResponseHead::IsRedirect() const
{
    static constexpr int kStatuses[] = {301, 302, 303, 307, 308};
    // 302 with a Location is a redirect; 300, 304, or any status without a Location, is not.
    return m_hasLocation && std::find(std::begin(kStatuses), std::end(kStatuses), m_status) != std::end(kStatuses);
}

}  // namespace quillon
