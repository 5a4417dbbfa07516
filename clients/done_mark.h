#pragma once

#include <string>

namespace quillon {

// Whether GBK narrow text contains `mark`, byte for byte and case-sensitive,
// matching only at character starts so that a double-byte character is never
// split. An empty mark is found in every text.
bool ContainsDoneMark(const std::string& text, const std::string& mark);

}  // namespace quillon
