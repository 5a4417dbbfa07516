#pragma once

#include "platform/trace.h"

#include <string>

namespace quillon {

// Runs `call` and returns the trace lines it wrote, from any thread.
template <typename Call>
std::string Traced(Call call)
{
    std::string text;
    const TraceSink previous = SetTraceSink([&text](std::string_view line) { text += line; });
    call();
    SetTraceSink(previous);
    return text;
}

}  // namespace quillon
