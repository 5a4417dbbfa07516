/*
 * Tests config.ini lookup. ConfigFileCandidates lists places in order: beside the program, then
 * the user's folder from XDG_CONFIG_HOME or HOME/.config, then the system folders from
 * XDG_CONFIG_DIRS or /etc/xdg. FindConfigFile returns the first candidate that passes a check, or
 * an empty string. LocateConfigFile combines both using the real environment and traces its
 * result. Table-driven tests pin the path rules with an injected check; disk tests use temporary
 * folders, with Environment restoring the variables afterwards.
 */
#include "platform/config_file.h"
#include "traced.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>

namespace quillon {
namespace {

using Paths = std::vector<std::string>;

// One row: the program's folder and the three variables (null: unset), and
// the places looked at, in order.
struct Lookup
{
    // Used as the gtest case name, so it must be a valid identifier.
    const char* name;
    const char* appDirectory;
    // Null stands for an unset variable, which is distinct from an empty one.
    const char* configHome;
    const char* home;
    const char* configDirs;
    Paths expected;
};

// gtest names a case by what this prints: the same in every build.
void PrintTo(const Lookup& row, std::ostream* out)
{
    *out << row.name;
}

class ConfigFileCandidatesTest : public testing::TestWithParam<Lookup>
{
};

TEST_P(ConfigFileCandidatesTest, LooksBesideTheProgramThenInTheUsersThenInTheSystemsFolders)
{
    const Lookup& row = GetParam();
    // This overload takes the values directly and reads no environment.
    EXPECT_EQ(ConfigFileCandidates(row.appDirectory, row.configHome, row.home, row.configDirs), row.expected);
}

// The rows show that an empty program folder is dropped. A relative or empty config home falls
// back to an absolute HOME plus .config, and a relative HOME gives no user folder. Config dirs are
// split on ':', with empty and relative entries skipped, and replace /etc/xdg when any entry
// remains. Trailing slashes are collapsed, and a folder named twice is kept once, at its first
// place.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigFileCandidatesTest,
    testing::Values(
        Lookup{"Defaults", "/usr/bin", nullptr, "/home/ann", nullptr,
               {"/usr/bin/config.ini", "/home/ann/.config/quillon/config.ini", "/etc/xdg/quillon/config.ini"}},
        Lookup{"ConfigHomeBeforeHome", "/usr/bin", "/cfg", "/home/ann", nullptr,
               {"/usr/bin/config.ini", "/cfg/quillon/config.ini", "/etc/xdg/quillon/config.ini"}},
        Lookup{"EmptyConfigHomeMeansHome", "/usr/bin", "", "/home/ann", "",
               {"/usr/bin/config.ini", "/home/ann/.config/quillon/config.ini", "/etc/xdg/quillon/config.ini"}},
        Lookup{"RelativeConfigHomeIsIgnored", "/usr/bin", "cfg", "/home/ann", nullptr,
               {"/usr/bin/config.ini", "/home/ann/.config/quillon/config.ini", "/etc/xdg/quillon/config.ini"}},
        Lookup{"NoHomeAtAll", "/opt/q", nullptr, nullptr, nullptr,
               {"/opt/q/config.ini", "/etc/xdg/quillon/config.ini"}},
        Lookup{"RelativeHome", "/opt/q", nullptr, "ann", nullptr,
               {"/opt/q/config.ini", "/etc/xdg/quillon/config.ini"}},
        Lookup{"ConfigDirsInTheirOrder", "/usr/bin", "/cfg", nullptr, "/site/one:/etc/xdg:/site/two",
               {"/usr/bin/config.ini", "/cfg/quillon/config.ini", "/site/one/quillon/config.ini",
                "/etc/xdg/quillon/config.ini", "/site/two/quillon/config.ini"}},
        Lookup{"ConfigDirsReplaceTheDefault", "/usr/bin", "/cfg", nullptr, "/site",
               {"/usr/bin/config.ini", "/cfg/quillon/config.ini", "/site/quillon/config.ini"}},
        Lookup{"EmptyAndRelativeConfigDirsAreSkipped", "/usr/bin", "/cfg", nullptr, ":rel/dir::/site:",
               {"/usr/bin/config.ini", "/cfg/quillon/config.ini", "/site/quillon/config.ini"}},
        Lookup{"TrailingSlashesAndTheRoot", "/usr/bin/", "/cfg//", "/", "/",
               {"/usr/bin/config.ini", "/cfg/quillon/config.ini", "/quillon/config.ini"}},
        Lookup{"RootAsHome", "/usr/bin", nullptr, "/", nullptr,
               {"/usr/bin/config.ini", "/.config/quillon/config.ini", "/etc/xdg/quillon/config.ini"}},
        Lookup{"AFolderNamedTwiceIsLookedAtOnce", "/usr/bin", "/etc/xdg", nullptr, "/etc/xdg:/etc/xdg/",
               {"/usr/bin/config.ini", "/etc/xdg/quillon/config.ini"}},
        Lookup{"UnknownProgramFolder", "", "/cfg", nullptr, nullptr,
               {"/cfg/quillon/config.ini", "/etc/xdg/quillon/config.ini"}}),
    [](const testing::TestParamInfo<Lookup>& info) { return std::string(info.param.name); });

// One row: which of the places hold a usable file, and which one is read.
struct Pick
{
    const char* name;
    // Paths that the injected check accepts.
    std::set<std::string> usable;
    std::string expected;
};

void PrintTo(const Pick& row, std::ostream* out)
{
    *out << row.name;
}

class FindConfigFileTest : public testing::TestWithParam<Pick>
{
};

TEST_P(FindConfigFileTest, TakesTheFirstUsableFile)
{
    const Paths candidates{"/usr/bin/config.ini", "/cfg/quillon/config.ini", "/site/quillon/config.ini",
                           "/etc/xdg/quillon/config.ini"};
    const Pick& row = GetParam();
    // The lambda stands in for the file-system check, so only list order decides; with nothing
    // usable the result is an empty string.
    EXPECT_EQ(FindConfigFile(candidates, [&row](const std::string& path) { return row.usable.count(path) > 0; }),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindConfigFileTest,
    testing::Values(Pick{"BesideTheProgramWins",
                         {"/usr/bin/config.ini", "/cfg/quillon/config.ini", "/etc/xdg/quillon/config.ini"},
                         "/usr/bin/config.ini"},
                    Pick{"ThenTheUsers", {"/cfg/quillon/config.ini", "/etc/xdg/quillon/config.ini"},
                         "/cfg/quillon/config.ini"},
                    Pick{"ThenTheFirstSystemFolder", {"/site/quillon/config.ini", "/etc/xdg/quillon/config.ini"},
                         "/site/quillon/config.ini"},
                    Pick{"ThenTheLast", {"/etc/xdg/quillon/config.ini"}, "/etc/xdg/quillon/config.ini"},
                    Pick{"None", {}, ""}),
    [](const testing::TestParamInfo<Pick>& info) { return std::string(info.param.name); });

// The real file system: a folder, an unreadable file and a missing one are
// passed over for the next place.
TEST(FindConfigFileOnDiskTest, PassesOverFoldersUnreadableAndMissingFiles)
{
    QTemporaryDir dir;
    const auto path = [&dir](const char* name) { return dir.filePath(QLatin1String(name)).toStdString(); };
    // mkpath makes a directory named config.ini: the path exists but is not a file.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder/config.ini")));
    for (const char* name : {"unreadable.ini", "good.ini", "later.ini"}) {
        QFile file(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[index]\nIP=http://127.0.0.1/\n");
    }
    // With only owner-write permission, a read open fails unless the process runs as root.
    QFile::setPermissions(dir.filePath(QStringLiteral("unreadable.ini")), QFileDevice::WriteOwner);
    // A process that can read the file anyway picks it instead, so the expected result follows
    // this probe.
    const bool rootReadsAnything = QFile(dir.filePath(QStringLiteral("unreadable.ini"))).open(QIODevice::ReadOnly);

    const Paths candidates{path("missing.ini"), path("folder/config.ini"), path("unreadable.ini"), path("good.ini"),
                           path("later.ini")};
    EXPECT_EQ(FindConfigFile(candidates), rootReadsAnything ? path("unreadable.ini") : path("good.ini"));
    // Neither a missing file nor a folder counts as found.
    EXPECT_EQ(FindConfigFile({path("missing.ini"), path("folder/config.ini")}), "");
}

// Sets environment variables for one test and puts them back afterwards.
class Environment
{
public:
    // Puts each touched variable back to its saved value, or unsets it if it was unset before.
    ~Environment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    void Set(const char* name, const std::string& value)
    {
        Save(name);
        setenv(name, value.c_str(), 1);
    }

private:
    void Save(const char* name)
    {
        // Only the first Set of a name saves its value, so repeated sets still restore the
        // original.
        if (m_saved.count(name))
            return;
        const char* value = std::getenv(name);
        m_saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST(LocateConfigFileTest, TracesTheFileItReads)
{
    QTemporaryDir dir;
    Environment environment;
    // Both variables point into the temporary folder, so no real user or system config is seen.
    environment.Set("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("user")).toStdString());
    environment.Set("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("system")).toStdString());
    const std::string expected = dir.filePath(QStringLiteral("system/quillon/config.ini")).toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("system/quillon")));
    QFile file(QString::fromStdString(expected));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    std::string found;
    // On success the trace is "config.ini" followed by the path read.
    EXPECT_EQ(Traced([&found] { found = LocateConfigFile(); }), "str   =   config.ini " + expected + "\n ");
    EXPECT_EQ(found, expected);
}

TEST(LocateConfigFileTest, TracesEveryPlaceLookedAtWhenThereIsNone)
{
    QTemporaryDir dir;
    Environment environment;
    environment.Set("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("user")).toStdString());
    environment.Set("XDG_CONFIG_DIRS",
                    (dir.filePath(QStringLiteral("one")) + QLatin1Char(':') + dir.filePath(QStringLiteral("two")))
                        .toStdString());
    const Paths candidates = ConfigFileCandidates();
    // The candidates are the program's folder, the user folder, and the two system folders, in
    // that order.
    ASSERT_EQ(candidates.size(), 4u);  // beside the test program, then the three above
    std::string found = "unset";
    const std::string trace = Traced([&found] { found = LocateConfigFile(); });
    EXPECT_EQ(found, "");
    // When nothing is found, the trace lists every candidate, joined by ", ".
    EXPECT_EQ(trace, "str   =   config.ini not found: " + candidates[0] + ", " + candidates[1] + ", " + candidates[2]
                         + ", " + candidates[3] + "\n ");
    EXPECT_EQ(candidates[3], dir.filePath(QStringLiteral("two/quillon/config.ini")).toStdString());
}

}  // namespace
}  // namespace quillon
