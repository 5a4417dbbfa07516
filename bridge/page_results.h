#pragma once

#include "engine/frame.h"

#include <QByteArray>
#include <memory>

namespace quillon {

// The calls that bring results to the page, run in the main browser's main
// frame. While a native function runs, calls wait until it has returned; they
// always run in the order sent.
class PageResults
{
public:
    // Holds the page's calls back for as long as it lives (nests).
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    // Makes `call` in `frame`, or later, once no Hold is left.
    static void Send(const std::shared_ptr<Frame>& frame, const FunctionCall& call);

    // The main browser's main frame, or null while there is none.
    static std::shared_ptr<Frame> MainFrame();
};

// "OnJsResult('%s')", "OnLoginResult('%s')" with the payload in place of %s,
// and "OnHtmlError()". A result the page cannot be given whole reaches it as
// a failed fetch's does: "OnHtmlError()", then "OnJsResult('')".
FunctionCall JsResultCall(QByteArray payload);
FunctionCall LoginResultCall(QByteArray payload);
FunctionCall HtmlErrorCall();

}  // namespace quillon
