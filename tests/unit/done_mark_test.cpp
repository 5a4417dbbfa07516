#include "clients/done_mark.h"
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

std::string Gbk(const char* utf8)
{
    return ToNarrow(QString::fromUtf8(utf8));
}

TEST(DoneMarkTest, SubstringByteForByte)
{
    struct Case
    {
        std::string text;
        std::string mark;
        bool found;
    };
    const Case cases[] = {
        {"http://127.0.0.1/login/done?state=login-done", "login-done", true},
        {"login-done://x", "login-done", true},
        {"http://a/login-don", "login-done", false},
        {"http://a/LOGIN-DONE", "login-done", false},
        {"http://a/login-done", "Login-Done", false},
        {"", "x", false},
        {"ab", "abc", false},
        // An empty mark is found everywhere, even in an empty address.
        {"http://a/", "", true},
        {"", "", true},
        {Gbk("http://a/登录成功?x=1"), Gbk("成功"), true},
        {Gbk("http://a/登录成功"), Gbk("登录成功"), true},
        {Gbk("http://a/登录"), Gbk("成功"), false},
        // "登录" is B5 C7 C2 BC; C7 C2 spans both characters and is no match.
        {Gbk("http://a/登录"), "\xC7\xC2", false},
        // 0x81 0x61 is one character whose second byte is the letter a.
        {"\x81" "a", "a", false},
        {"\x81" "aa", "a", true},
        {"x\x81" "a" "\x81" "b", "ab", false},
        {"\x81" "a" "\x81" "b", "\x81" "b", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsDoneMark(c.text, c.mark), c.found)
            << "text of " << c.text.size() << " bytes, mark of " << c.mark.size();
}

TEST(DoneMarkTest, FixturesAreTheGbkTheyClaim)
{
    EXPECT_EQ(Gbk("登录"), "\xB5\xC7\xC2\xBC");
    EXPECT_EQ(FromNarrow("\x81" "a"), QString(QChar(0x4E64)));
}

}  // namespace
}  // namespace quillon
