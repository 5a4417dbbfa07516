/*
 * Builds the channel script that is put into pages and turns the messages it trades with native
 * code into values and back. BuildScript appends the extension source, rewritten by
 * GenerateExtension, to the page script "native_channel" called with the protocol's settings.
 * DecodeCall reads a prompt payload as a run of "<tag><length>:<text>" items: first the function
 * name, then its arguments, one of which may stand for the argument sent apart before the call.
 * EncodeResult and EncodeCall write compact JSON arrays for the script to read, and EncodeCalls
 * wraps encoded calls as the reply to a results pull.
 */
#include "engine/qt/native_channel.h"

#include "engine/qt/channel_protocol.h"
#include "engine/qt/page_script.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace quillon {

namespace {

// Generates, from the extension's source, the script that defines it: each
// `native function X();` becomes a function that calls the channel's
// __quillonNative("X", arguments), and the whole runs only where the channel
// defined __quillonNative (a served document). It stays at the top level, so
// the extension's `var`s are the page's globals.
QString GenerateExtension(const QString& extensionSource)
{
    static const QRegularExpression nativeDeclaration(QStringLiteral(R"(native\s+function\s+(\w+)\s*\(\s*\)\s*;)"));
    QString source = extensionSource;
    // Only declarations with an empty parameter list match; "native function Save();" becomes
    // "function Save() { return __quillonNative("Save", arguments); }", and anything else is left
    // as written.
    source.replace(nativeDeclaration, QStringLiteral(R"(function \1() { return __quillonNative("\1", arguments); })"));
    return QStringLiteral("if (typeof __quillonNative === 'function') {\n") + source + QStringLiteral("\n}\n");
}

// Reads one "<tag><length>:<text>" item at `pos`, advancing it.
bool ReadItem(QStringView payload, qsizetype& pos, QChar& tag, QStringView& text)
{
    if (pos >= payload.size())
        return false;
    // Any character is taken as the tag; the caller decides which tags it accepts.
    tag = payload[pos++];
    const qsizetype colon = payload.indexOf(QLatin1Char(':'), pos);
    if (colon < 0)
        return false;
    bool ok = false;
    // The length is the decimal text between tag and colon; empty or non-digit text makes
    // toLongLong fail.
    const qsizetype length = payload.sliced(pos, colon - pos).toLongLong(&ok);
    // The length, in UTF-16 units, must fit in what follows the colon. Example: "s5:hello" at pos
    // 0 gives tag 's', colon 2, length 5 against 8 - 2 - 1 = 5, text "hello", and pos 8.
    if (!ok || length < 0 || length > payload.size() - colon - 1)
        return false;
    text = payload.sliced(colon + 1, length);
    pos = colon + 1 + length;
    return true;
}

bool DecodeValue(QChar tag, QStringView text, ScriptValue& value)
{
    switch (tag.unicode()) {
    case 's': value = ScriptValue::CreateString(text.toString()); return true;
    // Malformed number text still succeeds here, decoding as 0.
    case 'i': value = ScriptValue::CreateInt(text.toInt()); return true;
    case 'd': value = ScriptValue::CreateDouble(text.toDouble()); return true;
    // Only the text "1" is true; any other text is false.
    case 'b': value = ScriptValue::CreateBool(text == QLatin1String("1")); return true;
    case 'n': value = ScriptValue::CreateNull(); return true;
    case 'u': value = ScriptValue::CreateUndefined(); return true;
    // The text of an 'o' item is ignored.
    case 'o': value = ScriptValue::CreateObject(); return true;
    }
    // An unknown tag makes the whole call undecodable.
    return false;
}

QJsonArray EncodeValue(const ScriptValue& value)
{
    switch (value.GetType()) {
    case ScriptValue::Type::String:
        // Each value goes out as a [tag, value] pair.
        return {QStringLiteral("s"), value.GetStringValue()};
    case ScriptValue::Type::Int:
        return {QStringLiteral("i"), value.GetIntValue()};
    case ScriptValue::Type::Double:
        return {QStringLiteral("d"), value.GetDoubleValue()};
    case ScriptValue::Type::Bool:
        return {QStringLiteral("b"), value.GetBoolValue()};
    case ScriptValue::Type::Null:
        return {QStringLiteral("n"), QJsonValue::Null};
    case ScriptValue::Type::Undefined:
    // Undefined and Object fall through to the one-element ["u"], whose size of 1 EncodeResult
    // reads as no value.
    case ScriptValue::Type::Object:
        break;
    }
    return {QStringLiteral("u")};
}

QString Literal(const QString& text)
{
    // Serializes a one-element JSON array and strips the brackets, leaving the quoted, escaped
    // string: a"b becomes ["a\"b"], then "a\"b".
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// A JSON string of `text`; Base64 and names take the short way.
QString Literal(const QByteArray& text)
{
    // Printable ASCII without quote or backslash needs no escaping, so it is quoted as it stands.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
    if (!plain)
        return Literal(QString::fromLatin1(text));
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    literal += QLatin1String(text);
    literal += QLatin1Char('"');
    return literal;
}

}  // namespace

QString NativeChannel::BuildScript(const QString& extensionSource, const QString& helloMarker)
{
    using namespace channel_protocol;
    // The script gets the marker and the protocol's message names from here, so both sides use the
    // same channel_protocol constants.
    const QJsonObject settings{
        {QStringLiteral("hello"), helloMarker},       {QStringLiteral("topDocument"), kTopDocument},
        {QStringLiteral("subDocument"), kSubDocument}, {QStringLiteral("yes"), kHelloYes},
        {QStringLiteral("call"), kCall},              {QStringLiteral("mainFrameCall"), kMainFrameCall},
        {QStringLiteral("pending"), kPendingPrefix},  {QStringLiteral("wait"), kWait},
        {QStringLiteral("apart"), kApart},            {QStringLiteral("results"), kResults},
    };
    // The generated guard tests __quillonNative when this combined script runs, so the channel
    // part has to come first.
    return PageScript(QStringLiteral("native_channel"), settings) + GenerateExtension(extensionSource);
}

bool NativeChannel::DecodeCall(const QString& payload, QString& name, ScriptValueList& arguments,
                               std::optional<QString> apart)
{
    qsizetype pos = 0;
    QChar tag;
    QStringView text;
    // Example: "f4:Saves2:hii1:7" gives the name "Save" and the arguments "hi" and 7.
    if (!ReadItem(payload, pos, tag, text) || tag != QLatin1Char('f'))
        return false;
    name = text.toString();
    // On a false return, `arguments` may hold what was decoded before the bad item.
    arguments.clear();
    while (pos < payload.size()) {
        ScriptValue value;
        if (!ReadItem(payload, pos, tag, text))
            return false;
        // A second 'a' item finds `apart` already taken and fails.
        if (tag == QLatin1Char('a')) {
            // Sent apart, once: its text is never copied.
            if (!text.isEmpty() || !apart)
                return false;
            value = ScriptValue::CreateString(*std::exchange(apart, std::nullopt));
        } else if (!DecodeValue(tag, text, value)) {
            return false;
        }
        arguments.push_back(std::move(value));
    }
    return true;
}

QString NativeChannel::EncodeResult(bool handled, const std::optional<ScriptValue>& retval, const QStringList& calls)
{
    // No value when unhandled, absent, or undefined.
    const bool hasValue = handled && retval && retval->GetType() != ScriptValue::Type::Undefined;
    if (!hasValue && calls.isEmpty())
        return {};
    const QJsonArray value = hasValue ? EncodeValue(*retval) : QJsonArray{QStringLiteral("u")};
    QString reply = QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
    if (calls.isEmpty())
        return reply;
    // Calls always start at index 2. With no value and calls ["[\"f\"]"]: ["u"] becomes
    // ["u",null], loses its bracket, and ends as ["u",null,["f"]]; with the value ["s","x"] it is
    // ["s","x",["f"]].
    if (value.size() < 2)
        reply.insert(reply.size() - 1, QStringLiteral(",null"));
    reply.chop(1);
    for (const QString& call : calls)
        reply += QLatin1Char(',') + call;
    return reply + QLatin1Char(']');
}

QString NativeChannel::EncodeCall(const FunctionCall& call, const QString& pullAddress)
{
    // Gives [name], [name,argument], or [name,null,address,notice]; the null marks an argument to
    // pull from the address.
    QString encoded = QLatin1Char('[') + Literal(call.function);
    if (!pullAddress.isEmpty())
        encoded += QStringLiteral(",null,") + Literal(pullAddress) + QLatin1Char(',') + Literal(call.lostNotice);
    else if (call.argument)
        encoded += QLatin1Char(',') + Literal(*call.argument);
    return encoded + QLatin1Char(']');
}

QString NativeChannel::EncodeCalls(const QStringList& calls)
{
    // Example: the calls ["a"] and ["b"] join to [["a"],["b"]].
    return calls.isEmpty() ? QString() : QLatin1Char('[') + calls.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace quillon
