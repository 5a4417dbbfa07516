#pragma once

// Every trace line of the program goes through here: printf-style, UTF-8,
// to standard output, flushed at once so that no line is lost at exit.
namespace quillon {

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quillon
