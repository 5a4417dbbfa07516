#pragma once

#include "engine/script_value.h"

#include <optional>

namespace quillon {

// Serves the native functions that an extension declares. Execute runs while
// the calling script waits. It returns whether the call was handled; a call
// that is not handled, or handled without a return value, gives the script
// undefined.
class NativeHandler
{
public:
    virtual ~NativeHandler() = default;
    virtual bool Execute(const QString& name, const ScriptValueList& arguments,
                         std::optional<ScriptValue>& retval) = 0;
};

}  // namespace quillon
