#include "platform/trace.h"

#include "platform/trace_writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace quillon {

namespace {

// How long the end of the program waits for a reader that takes nothing.
constexpr std::chrono::milliseconds kExitPatience{500};

TraceWriter& StandardOutput()
{
    // Never destroyed: destructors that run at exit may still trace.
    static TraceWriter* const writer = [] {
        auto* standardOutput = new TraceWriter(STDOUT_FILENO);
        std::atexit([] { StandardOutput().Flush(kExitPatience); });
        return standardOutput;
    }();
    return *writer;
}

}  // namespace

void Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0) {
        std::string text(std::size_t(length), '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, args);
        StandardOutput().Write(text);
    }
    va_end(args);
}

}  // namespace quillon
