#pragma once

#include <string>

namespace quillon {

// Reads one value of a Windows-style INI file the way GetPrivateProfileStringA
// does: section and key names match without regard to case, blanks around the
// value and one pair of enclosing quotes are removed, and at most
// kMaxValueLength characters are returned. A missing file, section or key
// gives the default.
class IniReader
{
public:
    static constexpr std::size_t kMaxValueLength = 259;

    static std::string ReadString(const std::string& path, const std::string& section,
                                  const std::string& key, const std::string& defaultValue = {});
};

}  // namespace quillon
