#pragma once

#include <QString>
#include <functional>

namespace quillon {

struct FunctionCall;
struct Request;

// What a QtMainFrame asks of the browser whose page it stands for. The
// browser implements it, so the frame need not know that browser.
class MainFrameHost
{
public:
    virtual QString Url() const = 0;
    virtual void Navigate(const QString& url) = 0;
    virtual void NavigateWithRequest(const Request& request) = 0;
    virtual void ShowHtml(const QString& html, const QString& url) = 0;
    virtual void RunScript(const QString& code) = 0;
    virtual void CallPageFunction(const FunctionCall& call) = 0;
    virtual void RequestSource(std::function<void(const QString&)> visitor) = 0;

protected:
    ~MainFrameHost() = default;
};

}  // namespace quillon
