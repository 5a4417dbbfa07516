/*
 * Scans the whole file on each call, line by line. It tracks whether the current section header
 * matches and returns the value of the first matching key line. Nothing is cached between calls.
 */
#include "platform/ini_reader.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace quillon {

namespace {

constexpr const char* kBlanks = " \t\r\n";

std::string TrimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    // Trims blanks at both ends, so "  a b \r" becomes "a b"; this also strips the carriage return
    // that getline leaves on CRLF lines.
    return text.substr(first, last - first + 1);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string Unquote(const std::string& value)
{
    // Both ends must carry the same quote: "'x\"" is kept as it is, and a single quote character
    // of size one is kept too.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"')
                              || (value.front() == '\'' && value.back() == '\'')))
        return value.substr(1, value.size() - 2);
    return value;
}

std::string Truncate(std::string value)
{
    if (value.size() > IniReader::kMaxValueLength)
        value.resize(IniReader::kMaxValueLength);
    return value;
}

}  // namespace

std::string IniReader::ReadString(const std::string& path, const std::string& section,
                                  const std::string& key, const std::string& defaultValue)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Truncate(defaultValue);

    bool inSection = false;
    std::string line;
    bool firstLine = true;
    while (std::getline(file, line)) {
        // Strips a UTF-8 byte order mark, only on the first line, so that a section header there
        // is still recognised.
        if (firstLine && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        firstLine = false;
        const std::string trimmed = TrimBlanks(line);
        // Only ';' starts a comment line.
        if (trimmed.empty() || trimmed.front() == ';')
            continue;
        if (trimmed.front() == '[') {
            const auto close = trimmed.find(']');
            const std::string name =
                TrimBlanks(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // A later header naming the same section turns matching on again, so keys in repeated
            // sections are found; the first match in file order wins.
            inSection = EqualIgnoringCase(name, section);
            continue;
        }
        if (!inSection)
            continue;
        const auto equals = trimmed.find('=');
        if (equals == std::string::npos)
            continue;
        // Splits at the first '=', so "k=a=b" gives "a=b".
        if (EqualIgnoringCase(TrimBlanks(trimmed.substr(0, equals)), key))
            return Truncate(Unquote(TrimBlanks(trimmed.substr(equals + 1))));
    }
    // The default is cut to kMaxValueLength as well.
    return Truncate(defaultValue);
}

}  // namespace quillon
