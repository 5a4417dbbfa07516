/*
 * Tests the GBK code page helpers. ToNarrow and FromNarrow convert between QString and GBK bytes,
 * with unmappable characters becoming '?' and invalid bytes becoming U+FFFD, and GbkToUtf8 stops
 * at the first zero byte.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// "登录" in GBK.
const std::string kLoginGbk = "\xB5\xC7\xC2\xBC";

TEST(CodePageTest, ConvertsBetweenUtf16AndGbk)
{
    EXPECT_EQ(ToNarrow(QStringLiteral("登录")), kLoginGbk);
    EXPECT_EQ(FromNarrow(kLoginGbk), QStringLiteral("登录"));
    EXPECT_EQ(ToNarrow(QStringLiteral("abc")), "abc");
    EXPECT_EQ(ToNarrow(QString()), "");
    EXPECT_EQ(FromNarrow(""), QString());
}

TEST(CodePageTest, CharactersGbkLacksBecomeQuestionMarks)
{
    EXPECT_EQ(ToNarrow(QStringLiteral("a\u00C5b")), "a?b");
    // A four-byte UTF-8 sequence becomes a UTF-16 surrogate pair, and each half turns into its own
    // '?'.
    EXPECT_EQ(ToNarrow(QString::fromUtf8("x\xF0\x9F\x98\x80y")), "x??y");
}

TEST(CodePageTest, InvalidGbkBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(FromNarrow("a\xFF" "b"), QStringLiteral("a\uFFFDb"));
    // A lead byte cut off at the end of the text yields one replacement character.
    EXPECT_EQ(FromNarrow("a\xB5"), QStringLiteral("a\uFFFD"));
}

TEST(CodePageTest, GbkToUtf8StopsAtTheFirstZeroByte)
{
    // The explicit length keeps the zero byte and the tail that the literal would otherwise lose.
    const std::string text = kLoginGbk + std::string("\0tail", 5);
    EXPECT_EQ(GbkToUtf8(text.data(), text.size()), "登录");
    EXPECT_EQ(GbkToUtf8("", 0), "");
}

}  // namespace
}  // namespace quillon
