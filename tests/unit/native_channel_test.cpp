#include "engine/qt/native_channel.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(NativeChannelTest, DecodesEveryArgumentType)
{
    QString name;
    ScriptValueList arguments;
    ASSERT_TRUE(NativeChannel::DecodeCall(
        QStringLiteral(R"(["Login",[["i",800],["d",1.5],["s","登录"],["b",true],["n"],["u"],["o"]]])"), name,
        arguments));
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
    for (const char* payload : {"", "{}", "[\"x\"]", "[1,[]]", "[\"x\",[1]]", "[\"x\",[[]]]", "not json"})
        EXPECT_FALSE(NativeChannel::DecodeCall(QString::fromLatin1(payload), name, arguments)) << payload;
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
        {QStringLiteral("http://127.0.0.1:8080")});
    EXPECT_TRUE(script.contains(QStringLiteral(R"(function Foo() { return __quillonNative("Foo", arguments); })")));
    EXPECT_FALSE(script.contains(QStringLiteral("native function")));
    EXPECT_TRUE(script.contains(QStringLiteral(R"(["http://127.0.0.1:8080"])")));
}

}  // namespace
}  // namespace quillon
