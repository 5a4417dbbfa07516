#include "engine/qt/native_channel.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(NativeChannelTest, DecodesEveryArgumentType)
{
    QString name;
    ScriptValueList arguments;
    ASSERT_TRUE(NativeChannel::DecodeCall(
        QStringLiteral("f5:Logini3:800d3:1.5s2:登录b1:1n0:u0:o0:"), name, arguments));
    EXPECT_EQ(name, QStringLiteral("Login"));
    const ScriptValueList expected = {ScriptValue::CreateInt(800),        ScriptValue::CreateDouble(1.5),
                                      ScriptValue::CreateString(QStringLiteral("登录")), ScriptValue::CreateBool(true),
                                      ScriptValue::CreateNull(),          ScriptValue::CreateUndefined(),
                                      ScriptValue::CreateObject()};
    EXPECT_EQ(arguments, expected);
}

TEST(NativeChannelTest, RefusesMalformedCalls)
{
    QString name;
    ScriptValueList arguments;
    for (const char* payload : {"", "s1:x", "f1:", "f9:Login", "f5:Loginq0:", "f5:Logins", "f5:Logins-1:",
                                "f5:Logins4:abc", "f5:Loginsx:abc"})
        EXPECT_FALSE(NativeChannel::DecodeCall(QString::fromLatin1(payload), name, arguments)) << payload;
}

TEST(NativeChannelTest, StringsKeepEveryCharacter)
{
    QString name;
    ScriptValueList arguments;
    const QString text = QStringLiteral("a:b\u0000c'\"\\5:") + QString(70000, QLatin1Char('x'));
    const QString payload = QStringLiteral("f6:SetUrls%1:").arg(text.size()) + text + QStringLiteral("s0:");
    ASSERT_TRUE(NativeChannel::DecodeCall(payload, name, arguments));
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0].GetStringValue(), text);
    EXPECT_EQ(arguments[1], ScriptValue::CreateString(QString()));
}

TEST(NativeChannelTest, OnlyAHandledCallWithAValueAnswersThePrompt)
{
    EXPECT_EQ(NativeChannel::EncodeResult(true, ScriptValue::CreateInt(1)), QStringLiteral(R"(["i",1])"));
    EXPECT_EQ(NativeChannel::EncodeResult(true, std::nullopt), std::nullopt);
    EXPECT_EQ(NativeChannel::EncodeResult(false, ScriptValue::CreateInt(1)), std::nullopt);
}

TEST(NativeChannelTest, ScriptTurnsNativeDeclarationsIntoChannelCalls)
{
    const QString script = NativeChannel::BuildScript(
        QStringLiteral("(function() { x = function(a) {    native function Foo();    return Foo(a);  }; })();"),
        QStringLiteral("quillon:hello:token"));
    EXPECT_TRUE(script.contains(QStringLiteral(R"(function Foo() { return __quillonNative("Foo", arguments); })")));
    EXPECT_FALSE(script.contains(QStringLiteral("native function")));
    // The extension is defined only once the browser has answered the hello.
    EXPECT_TRUE(script.contains(QStringLiteral(R"(if (ask("quillon:hello:token", window === window.top ? "top" : 'sub') !== "yes") return;)")));
}

}  // namespace
}  // namespace quillon
