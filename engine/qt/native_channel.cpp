#include "engine/qt/native_channel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace quillon {

const QString NativeChannel::kMarker = QStringLiteral("quillon:native");

namespace {

// Runs in the page's main world before any script of the page, so the
// prompt and JSON functions it keeps are the engine's own.
constexpr char kChannelScript[] = R"JS((function () {
  var trusted = %1;
  var origin = location.protocol === 'file:' ? 'file://' : location.origin;
  if (trusted.indexOf(origin) < 0) return;
  var ask = window.prompt.bind(window);
  var stringify = JSON.stringify, parse = JSON.parse, same = Object.is;
  function typed(v) {
    switch (typeof v) {
      case 'string': return ['s', v];
      case 'number': return ((v | 0) === v && !same(v, -0)) ? ['i', v] : ['d', isFinite(v) ? v : 0];
      case 'boolean': return ['b', v];
      case 'undefined': return ['u'];
      default: return v === null ? ['n'] : ['o'];
    }
  }
  Object.defineProperty(window, '__quillonNative', { value: function (name, args) {
    var list = new Array(args.length);
    for (var i = 0; i < args.length; ++i) list[i] = typed(args[i]);
    var reply = ask(%2, stringify([name, list]));
    if (reply === null) return undefined;
    return parse(reply)[1];
  }});
})();
if (typeof __quillonNative === 'function') {
%3
}
)JS";

ScriptValue DecodeValue(const QJsonArray& typed)
{
    const QString tag = typed.at(0).toString();
    const QJsonValue value = typed.at(1);
    if (tag == QLatin1String("s"))
        return ScriptValue::CreateString(value.toString());
    if (tag == QLatin1String("i"))
        return ScriptValue::CreateInt(value.toInt());
    if (tag == QLatin1String("d"))
        return ScriptValue::CreateDouble(value.toDouble());
    if (tag == QLatin1String("b"))
        return ScriptValue::CreateBool(value.toBool());
    if (tag == QLatin1String("n"))
        return ScriptValue::CreateNull();
    if (tag == QLatin1String("o"))
        return ScriptValue::CreateObject();
    return ScriptValue::CreateUndefined();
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

QString NativeChannel::BuildScript(const QString& extensionSource, const QStringList& trustedOrigins)
{
    static const QRegularExpression nativeDeclaration(QStringLiteral(R"(native\s+function\s+(\w+)\s*\(\s*\)\s*;)"));
    QString source = extensionSource;
    source.replace(nativeDeclaration, QStringLiteral(R"(function \1() { return __quillonNative("\1", arguments); })"));
    const QString origins = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(trustedOrigins)).toJson(QJsonDocument::Compact));
    const QString marker = QString::fromUtf8(QJsonDocument(QJsonArray{kMarker}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    return QString::fromLatin1(kChannelScript).arg(origins, marker, source);
}

bool NativeChannel::DecodeCall(const QString& payload, QString& name, ScriptValueList& arguments)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    const QJsonArray call = document.array();
    if (call.size() != 2 || !call.at(0).isString() || !call.at(1).isArray())
        return false;
    name = call.at(0).toString();
    arguments.clear();
    for (const QJsonValue typed : call.at(1).toArray()) {
        if (!typed.isArray() || typed.toArray().isEmpty())
            return false;
        arguments.push_back(DecodeValue(typed.toArray()));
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
