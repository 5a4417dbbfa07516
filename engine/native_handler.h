#pragma once

#include "engine/script_value.h"

#include <chrono>
#include <functional>
#include <optional>

namespace quillon {

// Work that a native call started and its script waits for. Called on the UI
// thread with a time slice: blocks at most that long, running no events, and
// returns whether the work is over (it has then finished on this thread).
using PendingWork = std::function<bool(std::chrono::milliseconds slice)>;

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

    // Asked right after Execute: work that the call started, which the calling
    // script waits for in slices, between which the engine, its other pages
    // and the windows keep working; the script then gets what Execute gave.
    // None by default.
    virtual PendingWork TakePendingWork() { return {}; }
};

}  // namespace quillon
