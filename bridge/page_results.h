#pragma once

#include "engine/frame.h"

#include <memory>
#include <string>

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

    // Runs `callText` in `frame`, or later, once no Hold is left.
    static void Send(const std::shared_ptr<Frame>& frame, const std::string& callText);

    // The main browser's main frame, or null while there is none.
    static std::shared_ptr<Frame> MainFrame();
};

// "OnJsResult('%s')", "OnLoginResult('%s')" with the payload in place of %s.
std::string JsResultCall(const std::string& payload);
std::string LoginResultCall(const std::string& payload);
extern const char kHtmlErrorCall[];

}  // namespace quillon
