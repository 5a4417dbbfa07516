#pragma once

#include <QString>

namespace quillon {

// The browser clients' trace line, "str   =   %s\n ".
void TraceStr(const char* text);
void TraceStr(const QString& text);

}  // namespace quillon
