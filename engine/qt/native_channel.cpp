#include "engine/qt/native_channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

namespace quillon {

const QString NativeChannel::kMarker = QStringLiteral("quillon:native");
const QString NativeChannel::kWaitMarker = QStringLiteral("quillon:wait");
const QString NativeChannel::kPendingPrefix = QStringLiteral("quillon:pending:");
const QString NativeChannel::kTopDocument = QStringLiteral("top");
const QString NativeChannel::kHelloYes = QStringLiteral("yes");

namespace {

// Runs in the page's main world before any script of the page, so the
// prompt and JSON functions it keeps are the engine's own.
constexpr char kChannelScript[] = R"JS((function () {
  var ask = window.prompt.bind(window);
  if (ask(%1, window === window.top ? %2 : 'sub') !== %3) return;
  var parse = JSON.parse, same = Object.is;
  // Each item is a type letter, the length of its text, a colon and the text,
  // so that a long string crosses without any escaping.
  function item(tag, text) { return tag + text.length + ':' + text; }
  function typed(v) {
    switch (typeof v) {
      case 'string': return item('s', v);
      case 'number': return item(((v | 0) === v && !same(v, -0)) ? 'i' : 'd', String(v));
      case 'boolean': return item('b', v ? '1' : '0');
      case 'undefined': return item('u', '');
      default: return item(v === null ? 'n' : 'o', '');
    }
  }
  Object.defineProperty(window, '__quillonNative', { value: function (name, args) {
    var call = item('f', name);
    for (var i = 0; i < args.length; ++i) call += typed(args[i]);
    var reply = ask(%4, call);
    while (typeof reply === 'string' && reply.lastIndexOf(%5, 0) === 0) reply = ask(%6, reply);
    if (reply === null) return undefined;
    return parse(reply)[1];
  }});
})();
if (typeof __quillonNative === 'function') {
%7
}
)JS";

// Reads one "<tag><length>:<text>" item at `pos`, advancing it.
bool ReadItem(QStringView payload, qsizetype& pos, QChar& tag, QStringView& text)
{
    if (pos >= payload.size())
        return false;
    tag = payload[pos++];
    const qsizetype colon = payload.indexOf(QLatin1Char(':'), pos);
    if (colon < 0)
        return false;
    bool ok = false;
    const qsizetype length = payload.sliced(pos, colon - pos).toLongLong(&ok);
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
    case 'i': value = ScriptValue::CreateInt(text.toInt()); return true;
    case 'd': value = ScriptValue::CreateDouble(text.toDouble()); return true;
    case 'b': value = ScriptValue::CreateBool(text == QLatin1String("1")); return true;
    case 'n': value = ScriptValue::CreateNull(); return true;
    case 'u': value = ScriptValue::CreateUndefined(); return true;
    case 'o': value = ScriptValue::CreateObject(); return true;
    }
    return false;
}

QJsonArray EncodeValue(const ScriptValue& value)
{
    switch (value.GetType()) {
    case ScriptValue::Type::String:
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
    case ScriptValue::Type::Object:
        break;
    }
    return {QStringLiteral("u")};
}

}  // namespace

QString NativeChannel::BuildScript(const QString& extensionSource, const QString& helloMarker)
{
    static const QRegularExpression nativeDeclaration(QStringLiteral(R"(native\s+function\s+(\w+)\s*\(\s*\)\s*;)"));
    QString source = extensionSource;
    source.replace(nativeDeclaration, QStringLiteral(R"(function \1() { return __quillonNative("\1", arguments); })"));
    const auto literal = [](const QString& text) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    };
    return QString::fromLatin1(kChannelScript)
        .arg(literal(helloMarker), literal(kTopDocument), literal(kHelloYes), literal(kMarker), literal(kPendingPrefix),
             literal(kWaitMarker), source);
}

bool NativeChannel::DecodeCall(const QString& payload, QString& name, ScriptValueList& arguments)
{
    qsizetype pos = 0;
    QChar tag;
    QStringView text;
    if (!ReadItem(payload, pos, tag, text) || tag != QLatin1Char('f'))
        return false;
    name = text.toString();
    arguments.clear();
    while (pos < payload.size()) {
        ScriptValue value;
        if (!ReadItem(payload, pos, tag, text) || !DecodeValue(tag, text, value))
            return false;
        arguments.push_back(std::move(value));
    }
    return true;
}

std::optional<QString> NativeChannel::EncodeResult(bool handled, const std::optional<ScriptValue>& retval)
{
    if (!handled || !retval || retval->GetType() == ScriptValue::Type::Undefined)
        return std::nullopt;
    return QString::fromUtf8(QJsonDocument(EncodeValue(*retval)).toJson(QJsonDocument::Compact));
}

}  // namespace quillon
