#pragma once

#include "engine/script_value.h"

#include <functional>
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

    // Asked right after Execute: a test of whether work that the call started
    // is over. The calling script goes on waiting until it is, while the
    // engine, its other pages and the windows keep working; it then gets what
    // Execute gave. None (no test) by default.
    virtual std::function<bool()> TakePendingWork() { return {}; }
};

}  // namespace quillon
