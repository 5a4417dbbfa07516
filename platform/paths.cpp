/*
 * Finds the executable's folder through the /proc/self/exe link, and the user's data folder from
 * XDG_DATA_HOME or HOME. Each gives empty rather than a relative path.
 */
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quillon {

namespace {

bool IsAbsolute(const char* path)
{
    return path && path[0] == '/';
}

}  // namespace

std::string GetAppDirectory()
{
    std::error_code error;
    // Gives empty where /proc cannot be read.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return executable.parent_path().string();
}

std::string GetAppDataDirectory()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (IsAbsolute(dataHome))
        return dataHome;
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home))
        return std::string(home) + "/.local/share";
    return {};
}

}  // namespace quillon
