#pragma once

#include "engine/browser_client.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace quillon {

// A browser client that writes down what its browser tells it, as lines such
// as "start main <url>", "end sub <url>", "error <code> <url>", "popup <url>",
// "doclose" and "closed".
class RecordingClient : public BrowserClient
{
public:
    // The lines that start with `prefix`.
    QStringList Lines(const QString& prefix) const;

    void OnAfterCreated(const std::shared_ptr<Browser>& browser) override;
    bool WantsFrameSources() const override { return wantsSources; }
    bool OnBeforePopup(Browser& browser, const QString& targetUrl, WindowOpenDisposition disposition) override;
    bool DoClose(Browser& browser) override;
    void OnBeforeClose(Browser& browser) override;
    void OnLoadStart(Browser& browser, Frame& frame) override;
    void OnLoadEnd(Browser& browser, const std::shared_ptr<Frame>& frame, int httpStatusCode) override;
    void OnLoadError(Browser& browser, Frame& frame, int errorCode, const QString& errorText,
                     const QString& failedUrl) override;

    bool wantsSources = false;
    bool refusesClose = false;
    // Pop-ups load in place, as both of the program's clients do it.
    bool popupsInPlace = false;

    QStringList lines;
    std::shared_ptr<Browser> browser;
    std::vector<std::shared_ptr<Frame>> endedFrames;
};

}  // namespace quillon
