#pragma once

// Every trace line of the program goes through here: printf-style, UTF-8, to
// standard output. A reader that keeps up gets every line whole and in order,
// the last ones too at exit; one that does not, or has gone, never holds the
// program up or ends it: what it cannot take is dropped, line by line.
namespace quillon {

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace quillon
