#pragma once

#include "clients/client_base.h"

namespace quillon {

class Engine;

// The main browser's client: refuses pop-ups, shows the error page,
// suppresses the context menu and downloads, and ends the engine's message
// loop once the main browser has closed.
class ChromeBackHandle : public ClientBase
{
public:
    // `startUrl` is loaded again should the page's process die.
    explicit ChromeBackHandle(Engine& engine, const QString& startUrl = {});
    ~ChromeBackHandle() override;

    void OnAfterCreated(const std::shared_ptr<Browser>& browser) override;
    void OnBeforeClose(Browser& browser) override;
    void OnBeforeContextMenu(Browser& browser, ContextMenuModel& model) override;
    bool OnBeforeBrowse(Browser& browser, Frame& frame, const QString& url) override;
    void OnLoadStart(Browser& browser, Frame& frame) override;
    void OnLoadEnd(Browser& browser, const std::shared_ptr<Frame>& frame, int httpStatusCode) override;
    void OnLoadError(Browser& browser, Frame& frame, int errorCode, const QString& errorText,
                     const QString& failedUrl) override;
    void OnBeforeDownload(Browser& browser, const QString& suggestedName) override;

protected:
    QString AddressAfterCrash(Browser& browser) const override;

private:
    Engine& m_engine;
    QString m_startUrl;
};

// The live main browser client, null before it exists and after it is gone.
extern ChromeBackHandle* g_pBackHandle;

}  // namespace quillon
