#pragma once

#include <QString>
#include <functional>
#include <string_view>

// Every trace line of the program goes through here: printf-style, UTF-8, to
// standard output. A reader that keeps up gets every line whole and in order,
// the last ones too at exit; one that does not, or has gone, never holds the
// program up or ends it: what it cannot take is dropped, line by line.
namespace quillon {

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The line most of the program traces, "str   =   %s\n ".
void TraceStr(const char* text);
void TraceStr(const QString& text);

// Takes the trace lines instead of standard output while set, from any thread
// that traces, one call at a time; an empty sink gives them back to standard
// output. Returns the sink it replaces.
using TraceSink = std::function<void(std::string_view text)>;
TraceSink SetTraceSink(TraceSink sink);

}  // namespace quillon
