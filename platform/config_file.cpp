/*
 * Builds the ordered list of places where config.ini may be, checks them in that order for a
 * readable regular file, and traces the outcome. ConfigFileCandidates takes the executable's
 * folder and the environment values as arguments, and its parameterless overload reads them from
 * this process. FindConfigFile takes the test for a usable file as a predicate, so the filesystem
 * check can be replaced. LocateConfigFile chains the two and writes one trace line either way.
 */
#include "platform/config_file.h"

#include "platform/paths.h"
#include "platform/trace.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

constexpr char kFileName[] = "config.ini";
constexpr char kProgramFolder[] = "quillon";
constexpr char kDefaultConfigDirs[] = "/etc/xdg";

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

// "/etc/xdg/" and "/etc/xdg" name one folder; "/" stays "/".
std::string WithoutTrailingSlashes(std::string folder)
{
    // Stops at one character, so "/" and "///" both end as "/" rather than empty; "/etc/xdg//"
    // becomes "/etc/xdg".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    const std::string base = WithoutTrailingSlashes(folder);
    // The root gives "/name", not "//name": InFolder("/", "a") is "/a", and InFolder("/etc/xdg/",
    // "quillon/config.ini") is "/etc/xdg/quillon/config.ini".
    return (base == "/" ? "" : base) + "/" + name;
}

std::vector<std::string> SplitColons(const std::string& text)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(':', start);
        // Empty parts are kept: "a::b" gives "a", "" and "b", and a trailing colon gives a final
        // empty part. Callers drop them because they are not absolute.
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

}  // namespace

std::vector<std::string> ConfigFileCandidates(const std::string& appDirectory, const char* configHome,
                                              const char* home, const char* configDirs)
{
    std::vector<std::string> candidates;
    // Keeps only the first occurrence of a path, so a repeated folder stays at its earliest and
    // highest-priority place.
    const auto add = [&candidates](const std::string& path) {
        if (std::find(candidates.begin(), candidates.end(), path) == candidates.end())
            candidates.push_back(path);
    };
    const std::string programFile = std::string(kProgramFolder) + "/" + kFileName;

    if (IsAbsolute(appDirectory))
        add(InFolder(appDirectory, kFileName));

    // An XDG_CONFIG_HOME that is set but relative falls back to HOME, just as an unset one does.
    if (configHome && IsAbsolute(configHome))
        add(InFolder(configHome, programFile));
    else if (home && IsAbsolute(home))
        add(InFolder(InFolder(home, ".config"), programFile));

    // Only an unset or empty variable means /etc/xdg. A list that is set but holds only relative
    // folders adds nothing in this step.
    const std::string dirs = configDirs && *configDirs ? configDirs : kDefaultConfigDirs;
    for (const std::string& folder : SplitColons(dirs)) {
        if (IsAbsolute(folder))
            add(InFolder(folder, programFile));
    }
    return candidates;
}

std::vector<std::string> ConfigFileCandidates()
{
    return ConfigFileCandidates(GetAppDirectory(), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"),
                                std::getenv("XDG_CONFIG_DIRS"));
}

std::string FindConfigFile(const std::vector<std::string>& candidates,
                           const std::function<bool(const std::string&)>& usable)
{
    for (const std::string& path : candidates) {
        if (usable(path))
            return path;
    }
    return {};
}

std::string FindConfigFile(const std::vector<std::string>& candidates)
{
    return FindConfigFile(candidates, [](const std::string& path) {
        struct stat status {};
        // stat follows links, so a link to a readable file counts, while a folder is refused.
        return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), R_OK) == 0;
    });
}

std::string LocateConfigFile()
{
    const std::vector<std::string> candidates = ConfigFileCandidates();
    const std::string path = FindConfigFile(candidates);
    if (!path.empty()) {
        Trace("str   =   config.ini %s\n ", path.c_str());
        return path;
    }
    std::string places;
    // Separates entries with ", " only between them, for the trace line that lists every place
    // looked at.
    for (const std::string& candidate : candidates)
        places += (places.empty() ? "" : ", ") + candidate;
    Trace("str   =   config.ini not found: %s\n ", places.c_str());
    return {};
}

}  // namespace quillon
