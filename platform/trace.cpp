/*
 * Formats each trace into a string with vsnprintf. It hands the text to the sink when one is set,
 * otherwise to one process-wide writer on standard output. A single mutex orders sink changes and
 * writes.
 */
#include "platform/trace.h"

#include "platform/trace_writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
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
        // Registered on the first trace; at exit it flushes for as long as the reader keeps taking
        // some text within each 500 ms.
        std::atexit([] { StandardOutput().Flush(kExitPatience); });
        return standardOutput;
    }();
    return *writer;
}

std::mutex g_sinkMutex;
TraceSink g_sink;

void Write(std::string_view text)
{
    const std::lock_guard lock(g_sinkMutex);
    // The sink is called while the mutex is held, so calls to it never overlap.
    if (g_sink)
        g_sink(text);
    else
        StandardOutput().Write(text);
}

}  // namespace

TraceSink SetTraceSink(TraceSink sink)
{
    const std::lock_guard lock(g_sinkMutex);
    return std::exchange(g_sink, std::move(sink));
}

void Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    // Measures on a copy, because a va_list is consumed by use. A length of zero or less writes
    // nothing. The second call gets length+1 bytes of room for the terminating zero, which
    // std::string keeps past its size.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0) {
        std::string text(std::size_t(length), '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, args);
        Write(text);
    }
    va_end(args);
}

void TraceStr(const char* text)
{
    Trace("str   =   %s\n ", text);
}

void TraceStr(const QString& text)
{
    TraceStr(text.toUtf8().constData());
}

}  // namespace quillon
