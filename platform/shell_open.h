#pragma once

#include <string>

namespace quillon {

// Opens a file, folder or address with the desktop's opener, the way the
// shell's "open" verb does; never through a shell. The narrow text is GBK. An
// absolute or relative path becomes a file URL; text with a scheme is opened
// as an address. Empty text opens nothing.
void ShellOpen(const std::string& narrowText);

}  // namespace quillon
