#pragma once

#include "engine/function_call.h"
#include "engine/request.h"

#include <QString>
#include <functional>

namespace quillon {

// A frame of a browser: the main frame or a sub-frame.
class Frame
{
public:
    virtual ~Frame() = default;

    virtual bool IsMain() const = 0;
    virtual QString GetURL() const = 0;
    virtual void LoadURL(const QString& url) = 0;
    virtual void LoadRequest(const Request& request) = 0;
    // Shows `html` in this frame with `url` as its address (the error page).
    virtual void LoadString(const QString& html, const QString& url) = 0;
    // Queues a script in the frame's page; it runs once the script running
    // there now has returned, in the order queued.
    virtual void ExecuteJavaScript(const QString& code) = 0;
    // Queues a call of one of the page's global functions, as the script
    // `call.ScriptText()` would make it and in the same order as scripts.
    virtual void CallFunction(const FunctionCall& call) = 0;
    // Asks for the frame's source; `visitor` is called later, once, or never
    // when the frame goes away first.
    virtual void GetSource(std::function<void(const QString&)> visitor) = 0;
};

}  // namespace quillon
