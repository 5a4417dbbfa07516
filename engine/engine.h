#pragma once

#include "engine/browser_client.h"
#include "engine/native_handler.h"

#include <QRect>
#include <QString>
#include <memory>

class QWidget;

namespace quillon {

// The browser engine as the program uses it: one profile for every browser,
// windowed browsers, one script extension and the message loop.
class Engine
{
public:
    virtual ~Engine() = default;

    // Creates a browser as a child of `parent` at `rect` and loads `url` (none
    // when empty). The client hears OnAfterCreated before the first load.
    // `servesExtension` gives the browser's own pages the registered extension;
    // its trusted origin is the origin of `url`.
    virtual void CreateBrowser(QWidget* parent, const QRect& rect, std::shared_ptr<BrowserClient> client,
                               const QString& url, bool servesExtension) = 0;

    // The extension's script source may declare `native function Name();`,
    // which becomes a function that hands its name and arguments to `handler`.
    virtual void RegisterExtension(const QString& name, const QString& source, NativeHandler* handler) = 0;

    virtual int RunMessageLoop() = 0;
    virtual void QuitMessageLoop() = 0;
};

}  // namespace quillon
