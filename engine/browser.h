#pragma once

#include "engine/frame.h"

#include <memory>

class QWidget;

namespace quillon {

class Browser
{
public:
    virtual ~Browser() = default;

    // Null once the browser has closed.
    virtual std::shared_ptr<Frame> GetMainFrame() = 0;
    // The browser's own window, a child of the window that holds it; null once closed.
    virtual QWidget* GetWindowHandle() const = 0;
    // Asks the browser to close; its client hears DoClose and OnBeforeClose.
    virtual void CloseBrowser(bool forceClose) = 0;
    // Shows the engine's developer tools for this browser's page in a window
    // of their own, bringing that window forward when it is already there.
    virtual void ShowDevTools() = 0;
};

}  // namespace quillon
