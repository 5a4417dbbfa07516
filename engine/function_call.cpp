/*
 * Turns a FunctionCall into script text, with its argument single-quoted.
 */
#include "engine/function_call.h"

namespace quillon {

QString FunctionCall::ScriptText() const
{
    if (!argument)
        return function + QStringLiteral("()");
    QString text;
    // Four extra characters for the "('" and "')" around the argument.
    text.reserve(function.size() + argument->size() + 4);
    text += function;
    text += QLatin1String("('");
    text += QLatin1String(*argument);
    text += QLatin1String("')");
    return text;
}

}  // namespace quillon
