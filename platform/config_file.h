#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quillon {

// Where the program looks for config.ini, first to last:
//   1. beside the executable (`appDirectory`), as the Windows program did;
//   2. $XDG_CONFIG_HOME/quillon/config.ini, else ~/.config/quillon/config.ini;
//   3. quillon/config.ini in each folder of $XDG_CONFIG_DIRS, else /etc/xdg.
// Relative folders in the variables are ignored (XDG base directories must
// be absolute); a folder named twice is looked at once.
std::vector<std::string> ConfigFileCandidates(const std::string& appDirectory, const char* configHome,
                                              const char* home, const char* configDirs);

// The same for this process: its executable's folder and its environment.
std::vector<std::string> ConfigFileCandidates();

// The first candidate that is a readable file (`usable` tells), or empty when
// none is.
std::string FindConfigFile(const std::vector<std::string>& candidates,
                           const std::function<bool(const std::string&)>& usable);
std::string FindConfigFile(const std::vector<std::string>& candidates);

// The config.ini this run reads, found as above, with a trace line that names
// it or, when there is none, every place looked at. Empty when there is none.
std::string LocateConfigFile();

}  // namespace quillon
