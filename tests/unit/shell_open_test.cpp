/*
 * Checks ShellTarget, which turns typed text into the URL handed to the desktop to open. The first
 * test pins the exact encoded URL for addresses, absolute paths and blank input. The second
 * requires that no input becomes a relative local file, a file under the working directory, or a
 * target starting with '-'.
 */
#include "platform/shell_open.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(ShellOpenTest, AddressesFilesAndTypedTextBecomeWhatTheDesktopOpens)
{
    const std::pair<const char*, const char*> cases[] = {
        // Text with a scheme is that address, however loosely written.
        {"https://example.com/a b?q=1", "https://example.com/a%20b?q=1"},
        {"http://example.com/x|y", "http://example.com/x%7Cy"},
        {"file:///tmp/x y", "file:///tmp/x%20y"},
        {"mailto:buyer@example.com", "mailto:buyer@example.com"},
        // An absolute path is a file.
        {"/tmp/订单 目录/a?b#c.txt", "file:///tmp/%E8%AE%A2%E5%8D%95%20%E7%9B%AE%E5%BD%95/a%3Fb%23c.txt"},
        // A bare www. address is a web address.
        {"//server/share", "file:///server/share"},
        {"//", "file:///"},
        {"www.example.com/list", "http://www.example.com/list"},
        {"  www.example.com  ", "http://www.example.com"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ShellTarget(QString::fromUtf8(text)).toEncoded().toStdString(), expected) << text;
}

TEST(ShellOpenTest, NothingResolvesUnderTheWorkingDirectoryOrLooksLikeAnOption)
{
    for (const char* text : {"orders.csv", "x; touch /tmp/ran", "--help", "-x", "../etc/passwd", "://mZjll\x92"}) {
        const QUrl target = ShellTarget(QString::fromLatin1(text));
        EXPECT_FALSE(target.isLocalFile() && !target.toLocalFile().startsWith(QLatin1Char('/'))) << text;
        EXPECT_FALSE(target.toLocalFile().startsWith(QDir::currentPath())) << text;
        EXPECT_FALSE(target.toString().startsWith(QLatin1Char('-'))) << text;
    }
}

}  // namespace
}  // namespace quillon
