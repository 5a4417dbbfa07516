/*
 * Checks how QtEngine::EngineCommandLine prepares the program's arguments for the engine. With no
 * "--webEngineArgs" separator, it inserts one so the double-dash switches come after it. When a
 * separator is already there, the list is returned as given.
 */
#include "engine/qt/qt_engine.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(EngineCommandLineTest, SwitchesMoveBehindTheEngineSeparator)
{
    // "-platform xcb" keeps its place ahead of the inserted separator; only the two double-dash
    // switches end up behind it.
    const QStringList arguments{QStringLiteral("Quillon"), QStringLiteral("-platform"), QStringLiteral("xcb"),
                                QStringLiteral("--remote-debugging-port=9222"), QStringLiteral("--lang=zh-CN")};
    EXPECT_EQ(QtEngine::EngineCommandLine(arguments),
              (QStringList{QStringLiteral("Quillon"), QStringLiteral("-platform"), QStringLiteral("xcb"),
                           QStringLiteral("--webEngineArgs"), QStringLiteral("--remote-debugging-port=9222"),
                           QStringLiteral("--lang=zh-CN")}));
}

TEST(EngineCommandLineTest, AnExplicitSeparatorIsKept)
{
    const QStringList arguments{QStringLiteral("Quillon"), QStringLiteral("--webEngineArgs"),
                                QStringLiteral("--lang=zh-CN")};
    EXPECT_EQ(QtEngine::EngineCommandLine(arguments), arguments);
    // With no switches at all, the separator is still appended, right after the lone program name.
    EXPECT_EQ(QtEngine::EngineCommandLine({QStringLiteral("Quillon")}),
              (QStringList{QStringLiteral("Quillon"), QStringLiteral("--webEngineArgs")}));
}

}  // namespace
}  // namespace quillon
