#pragma once

#include <string>

namespace quillon {

// The executable's directory, without a trailing slash; empty when it cannot be read.
std::string GetAppDirectory();

// The user's data directory ($XDG_DATA_HOME, else ~/.local/share), which holds
// the engine's profile. Empty when neither is an absolute path.
std::string GetAppDataDirectory();

}  // namespace quillon
