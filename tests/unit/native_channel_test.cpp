/*
 * Checks the text format NativeChannel uses between page script and native code. DecodeCall reads
 * a call as an f item holding the function name, followed by typed items; each item is a type
 * letter, a decimal length, a colon, and then exactly that many characters. EncodeResult builds
 * the JSON-like answer a script receives, with EncodeCall supplying the results carried after the
 * value. BuildScript rewrites native function declarations into calls on the channel and embeds
 * the settings.
 */
#include "engine/qt/native_channel.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(NativeChannelTest, DecodesEveryArgumentType)
{
    QString name;
    ScriptValueList arguments;
    // The letters i, d, s, b, n, u and o give int, double, string, bool, null, undefined and
    // object. A length counts characters, so s2: takes two.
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
    // Refused payloads are: empty, starting with something other than f, a name item with nothing
    // after it, a name shorter than its length, an unknown letter, a missing, negative, too long
    // or non-numeric length.
    for (const char* payload : {"", "s1:x", "f1:", "f9:Login", "f5:Loginq0:", "f5:Logins", "f5:Logins-1:",
                                "f5:Logins4:abc", "f5:Loginsx:abc"})
        EXPECT_FALSE(NativeChannel::DecodeCall(QString::fromLatin1(payload), name, arguments)) << payload;
}

TEST(NativeChannelTest, StringsKeepEveryCharacter)
{
    QString name;
    ScriptValueList arguments;
    // Colons, a NUL, quotes, a backslash and a digit-colon pair inside the text, plus 70000 more
    // characters, all survive, because only the length bounds a string.
    const QString text = QStringLiteral("a:b\u0000c'\"\\5:") + QString(70000, QLatin1Char('x'));
    const QString payload = QStringLiteral("f6:SetUrls%1:").arg(text.size()) + text + QStringLiteral("s0:");
    ASSERT_TRUE(NativeChannel::DecodeCall(payload, name, arguments));
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0].GetStringValue(), text);
    // An s0: item decodes to an empty string.
    EXPECT_EQ(arguments[1], ScriptValue::CreateString(QString()));
}

// The argument sent apart takes the place of its "a" item, once.
TEST(NativeChannelTest, AnArgumentSentApartTakesItsItemsPlace)
{
    struct Case
    {
        const char* payload;
        std::optional<QString> apart;
        std::optional<ScriptValueList> arguments;
    };
    const QString big = QString(70000, QLatin1Char('b'));
    // An a item must have length 0, must appear only once, and needs a value sent apart. A value
    // sent apart with no a item is simply ignored.
    const Case cases[] = {
        {"f4:Calls1:xa0:i1:5", big,
         ScriptValueList{ScriptValue::CreateString(QStringLiteral("x")), ScriptValue::CreateString(big),
                         ScriptValue::CreateInt(5)}},
        {"f4:Calls1:x", big, ScriptValueList{ScriptValue::CreateString(QStringLiteral("x"))}},
        {"f4:Calla0:", std::nullopt, std::nullopt},
        {"f4:Calla1:x", big, std::nullopt},
        {"f4:Calla0:a0:", big, std::nullopt},
    };
    for (const Case& c : cases) {
        QString name;
        ScriptValueList arguments;
        const bool decoded = NativeChannel::DecodeCall(QString::fromLatin1(c.payload), name, arguments, c.apart);
        EXPECT_EQ(decoded, c.arguments.has_value()) << c.payload;
        if (decoded && c.arguments) {
            EXPECT_EQ(arguments, *c.arguments) << c.payload;
        }
    }
}

// A call without a value or results gets the empty answer, which the script
// turns into undefined; results ride after the value.
TEST(NativeChannelTest, AnswersCarryAHandledCallsValueAndTheResultsMadeMeanwhile)
{
    const QString result = NativeChannel::EncodeCall({QStringLiteral("OnJsResult"), QByteArray("QUJD"), {}});
    const QString error = NativeChannel::EncodeCall({QStringLiteral("OnHtmlError"), std::nullopt, {}});
    const QString pulled = NativeChannel::EncodeCall(
        {QStringLiteral("OnJsResult"), QByteArray("QUJD"), QStringLiteral("OnHtmlError")}, QStringLiteral("r:1"));
    const QString quoted = NativeChannel::EncodeCall({QStringLiteral("F"), QByteArray("a'\"\\\n"), {}});
    struct Case
    {
        bool handled;
        std::optional<ScriptValue> retval;
        QStringList calls;
        QString expected;
    };
    // Unhandled calls, and calls with no value or an undefined one, answer with empty text unless
    // results are pending. With results, the answer is the type, the value, then one array per
    // result in the order given, with null for no value. A result encoded with an extra text
    // carries null as its value, then that text and the third field. Double quotes, backslashes
    // and newlines are escaped; the single quote is not.
    const Case cases[] = {
        {true, ScriptValue::CreateInt(1), {}, QStringLiteral(R"(["i",1])")},
        {true, std::nullopt, {}, QString()},
        {true, ScriptValue::CreateUndefined(), {}, QString()},
        {false, ScriptValue::CreateInt(1), {}, QString()},
        {true, std::nullopt, {error, result}, QStringLiteral(R"(["u",null,["OnHtmlError"],["OnJsResult","QUJD"]])")},
        {true, ScriptValue::CreateString(QStringLiteral("v")), {pulled},
         QStringLiteral(R"(["s","v",["OnJsResult",null,"r:1","OnHtmlError"]])")},
        {false, std::nullopt, {quoted}, QStringLiteral(R"(["u",null,["F","a'\"\\\n"]])")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeChannel::EncodeResult(c.handled, c.retval, c.calls), c.expected) << c.expected.toStdString();
}

TEST(NativeChannelTest, ScriptTurnsNativeDeclarationsIntoChannelCalls)
{
    const QString script = NativeChannel::BuildScript(
        QStringLiteral("(function() { x = function(a) {    native function Foo();    return Foo(a);  }; })();"),
        QStringLiteral("quillon:hello:token"));
    // Each native function declaration becomes a function that passes its own name and its
    // arguments to __quillonNative.
    EXPECT_TRUE(script.contains(QStringLiteral(R"(function Foo() { return __quillonNative("Foo", arguments); })")));
    EXPECT_FALSE(script.contains(QStringLiteral("native function")));
    // The hello's message is among the settings the script is given.
    EXPECT_TRUE(script.contains(QStringLiteral(R"("hello":"quillon:hello:token")")));
}

}  // namespace
}  // namespace quillon
