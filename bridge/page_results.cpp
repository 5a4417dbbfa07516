/*
 * Queues page calls while any Hold is alive and runs them in the order sent once the last Hold
 * ends. The depth counter and the queue are globals shared by every Hold and every Send.
 */
#include "bridge/page_results.h"

#include "clients/chrome_back_handle.h"

#include <utility>
#include <vector>

namespace quillon {

namespace {

struct HeldCall
{
    std::shared_ptr<Frame> frame;
    FunctionCall call;
};

int g_holdDepth = 0;
std::vector<HeldCall> g_heldCalls;

}  // namespace

PageResults::Hold::Hold()
{
    ++g_holdDepth;
}

PageResults::Hold::~Hold()
{
    // Only the outermost Hold runs the queued calls; inner ones just lower the depth.
    if (--g_holdDepth > 0)
        return;
    // The queue is taken out before the calls run, so the loop's list stays unchanged if a call
    // sends more.
    for (const HeldCall& call : std::exchange(g_heldCalls, {}))
        call.frame->CallFunction(call.call);
}

void PageResults::Send(const std::shared_ptr<Frame>& frame, const FunctionCall& call)
{
    // A null frame drops the call, whether or not a Hold is alive.
    if (!frame)
        return;
    if (g_holdDepth > 0)
        g_heldCalls.push_back({frame, call});
    else
        frame->CallFunction(call);
}

std::shared_ptr<Frame> PageResults::MainFrame()
{
    return g_pBackHandle ? g_pBackHandle->GetMainFrame() : nullptr;
}

FunctionCall JsResultCall(QByteArray payload)
{
    return {QStringLiteral("OnJsResult"), std::move(payload), QStringLiteral("OnHtmlError")};
}

FunctionCall LoginResultCall(QByteArray payload)
{
    return {QStringLiteral("OnLoginResult"), std::move(payload), {}};
}

FunctionCall HtmlErrorCall()
{
    return {QStringLiteral("OnHtmlError"), std::nullopt, {}};
}

}  // namespace quillon
