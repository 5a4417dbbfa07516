#pragma once

#include "engine/frame.h"

namespace quillon {

// The page shown in place of a frame that failed to load, with the address and
// error text as HTML text.
QString BuildErrorPage(int errorCode, const QString& errorText, const QString& failedUrl);

// Shows the error page in `frame` under the failed address. A cancelled load
// (code -3) leaves the frame as it is.
void ShowErrorPage(Frame& frame, int errorCode, const QString& errorText, const QString& failedUrl);

}  // namespace quillon
