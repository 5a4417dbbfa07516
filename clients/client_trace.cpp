/*
 * Trace helpers; the QString form converts to UTF-8 and reuses the narrow form's line.
 */
#include "clients/client_trace.h"

#include "platform/trace.h"

namespace quillon {

void TraceStr(const char* text)
{
    Trace("str   =   %s\n ", text);
}

void TraceStr(const QString& text)
{
    TraceStr(text.toUtf8().constData());
}

}  // namespace quillon
