#pragma once

#include <QString>
#include <vector>

namespace quillon {

// A value passed between the page's script and a native function, with the
// type the script gave it. Int means an integer that fits 32 signed bits
// (V8's Int32 sense); every other number is Double.
class ScriptValue
{
public:
    enum class Type { Undefined, Null, Bool, Int, Double, String, Object };

    ScriptValue() = default;
    static ScriptValue CreateUndefined() { return {}; }
    static ScriptValue CreateNull() { return ScriptValue(Type::Null); }
    static ScriptValue CreateBool(bool value);
    static ScriptValue CreateInt(int value);
    static ScriptValue CreateDouble(double value);
    static ScriptValue CreateString(const QString& value);
    static ScriptValue CreateObject() { return ScriptValue(Type::Object); }

    Type GetType() const { return m_type; }
    bool IsString() const { return m_type == Type::String; }
    bool IsInt() const { return m_type == Type::Int; }
    bool GetBoolValue() const { return m_bool; }
    int GetIntValue() const { return m_int; }
    double GetDoubleValue() const { return m_double; }
    // The empty text for a value that is not a string.
    QString GetStringValue() const { return m_type == Type::String ? m_string : QString(); }

    bool operator==(const ScriptValue& other) const = default;

private:
    explicit ScriptValue(Type type) : m_type(type) {}

    Type m_type = Type::Undefined;
    bool m_bool = false;
    int m_int = 0;
    double m_double = 0;
    QString m_string;
};

using ScriptValueList = std::vector<ScriptValue>;

}  // namespace quillon
