#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// What SetUrl takes from a response's head, read line by line as the HTTP
// client hands the lines over (the status line, the header lines, the blank
// line that ends the head, each with its line end): the status, the first
// "Location" value as its bytes, and every "Set-Cookie" value. An interim
// (1xx) head, or one that a proxy's authentication answered, is followed by
// the next status line, which starts the head again.
class ResponseHead
{
public:
    void Feed(std::string_view line);

    // Whether the head of a final status has ended.
    bool Complete() const { return m_complete && m_status >= 200; }
    int Status() const { return m_status; }
    bool HasLocation() const { return m_hasLocation; }
    const std::string& Location() const { return m_location; }
    const std::vector<std::string>& SetCookies() const { return m_setCookies; }
    // A redirect that SetUrl follows: 301, 302, 303, 307 or 308 with a Location.
    bool IsRedirect() const;

private:
    enum class Last { Other, Location, SetCookie };

    void Start(std::string_view statusLine);

    bool m_started = false;
    bool m_complete = false;
    int m_status = 0;
    bool m_hasLocation = false;
    std::string m_location;
    std::vector<std::string> m_setCookies;
    Last m_last = Last::Other;
};

}  // namespace quillon
