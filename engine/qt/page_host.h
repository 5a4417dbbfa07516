#pragma once

#include <QString>
#include <QUrl>

namespace quillon {

class ContextMenuModel;

// What a BrowserPage and its BrowserView hand on: the prompts, navigations
// and context menus that only a page or view subclass sees. The browser that
// owns them implements it, so they need not know that browser.
class PageHost
{
public:
    // Sets `handled` when the prompt was the browser's own (then the return
    // value and `result` are the prompt's answer); otherwise the engine's
    // default prompt runs.
    virtual bool OnPrompt(const QUrl& securityOrigin, const QString& message, const QString& payload,
                          QString* result, bool& handled) = 0;
    // True when the console message was the browser's own, kept from the trace.
    virtual bool OnConsoleMessage(const QString& message) = 0;
    virtual bool AcceptNavigation(const QUrl& url, bool isMainFrame) = 0;
    virtual void OnContextMenu(ContextMenuModel& model) = 0;

protected:
    ~PageHost() = default;
};

}  // namespace quillon
