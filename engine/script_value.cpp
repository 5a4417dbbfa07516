/*
 * Each factory tags a value with its type and fills only the matching field. The other fields keep
 * their defaults, so the defaulted equality compares two values of one type by that field.
 */
#include "engine/script_value.h"

namespace quillon {

ScriptValue ScriptValue::CreateBool(bool value)
{
    ScriptValue v(Type::Bool);
    v.m_bool = value;
    return v;
}

ScriptValue ScriptValue::CreateInt(int value)
{
    ScriptValue v(Type::Int);
    v.m_int = value;
    return v;
}

ScriptValue ScriptValue::CreateDouble(double value)
{
    ScriptValue v(Type::Double);
    v.m_double = value;
    return v;
}

ScriptValue ScriptValue::CreateString(const QString& value)
{
    ScriptValue v(Type::String);
    v.m_string = value;
    return v;
}

}  // namespace quillon
