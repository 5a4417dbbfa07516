#include "bridge/page_results.h"

#include "clients/chrome_back_handle.h"

#include <QString>
#include <cstring>
#include <utility>
#include <vector>

namespace quillon {

const char kHtmlErrorCall[] = "OnHtmlError()";

namespace {

struct HeldCall
{
    std::shared_ptr<Frame> frame;
    std::string text;
};

int g_holdDepth = 0;
std::vector<HeldCall> g_heldCalls;

void Run(Frame& frame, const std::string& callText)
{
    frame.ExecuteJavaScript(QString::fromUtf8(callText.data(), qsizetype(callText.size())));
}

// Sized once: a payload can be tens of megabytes.
std::string Call(const char* name, const std::string& payload)
{
    std::string call;
    call.reserve(std::strlen(name) + payload.size() + 4);
    call += name;
    call += "('";
    call += payload;
    call += "')";
    return call;
}

}  // namespace

PageResults::Hold::Hold()
{
    ++g_holdDepth;
}

PageResults::Hold::~Hold()
{
    if (--g_holdDepth > 0)
        return;
    for (const HeldCall& call : std::exchange(g_heldCalls, {}))
        Run(*call.frame, call.text);
}

void PageResults::Send(const std::shared_ptr<Frame>& frame, const std::string& callText)
{
    if (!frame)
        return;
    if (g_holdDepth > 0)
        g_heldCalls.push_back({frame, callText});
    else
        Run(*frame, callText);
}

std::shared_ptr<Frame> PageResults::MainFrame()
{
    if (!g_pBackHandle)
        return nullptr;
    const auto browser = g_pBackHandle->GetBrowser();
    return browser ? browser->GetMainFrame() : nullptr;
}

std::string JsResultCall(const std::string& payload)
{
    return Call("OnJsResult", payload);
}

std::string LoginResultCall(const std::string& payload)
{
    return Call("OnLoginResult", payload);
}

}  // namespace quillon
