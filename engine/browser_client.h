#pragma once

#include "engine/browser.h"

#include <QString>
#include <memory>

namespace quillon {

// The load error of a load that was cancelled (net::ERR_ABORTED).
constexpr int kAbortedErrorCode = -3;

// How a page asked for a new window.
enum class WindowOpenDisposition {
    Unknown = 0,
    SuppressOpen = 1,
    CurrentTab = 2,
    SingletonTab = 3,
    NewForegroundTab = 4,
    NewBackgroundTab = 5,
    NewPopup = 6,
    NewWindow = 7,
    SaveToDisk = 8,
    OffTheRecord = 9,
    IgnoreAction = 10,
};

// How a page's process ended.
enum class TerminationStatus {
    Abnormal = 0,
    Killed = 1,
    Crashed = 2,
};

// The menu a right-click is about to show; emptied, no menu shows.
class ContextMenuModel
{
public:
    virtual ~ContextMenuModel() = default;
    virtual void Clear() = 0;
};

// What a browser tells its client. Every callback runs on the UI thread; the
// defaults are the engine's own behaviour.
class BrowserClient
{
public:
    virtual ~BrowserClient() = default;

    // Returns true to create no pop-up browser.
    virtual bool OnBeforePopup(Browser& browser, const QString& targetUrl, WindowOpenDisposition disposition)
    {
        (void)browser; (void)targetUrl; (void)disposition;
        return false;
    }
    virtual void OnAfterCreated(const std::shared_ptr<Browser>& browser) { (void)browser; }
    // Whether the frames given at load ends should carry their documents'
    // sources (asked once, when the browser is created).
    virtual bool WantsFrameSources() const { return false; }
    // Returns false to let the browser close.
    virtual bool DoClose(Browser& browser) { (void)browser; return false; }
    virtual void OnBeforeClose(Browser& browser) { (void)browser; }

    virtual void OnBeforeContextMenu(Browser& browser, ContextMenuModel& model) { (void)browser; (void)model; }
    // Returns true to cancel the navigation.
    virtual bool OnBeforeBrowse(Browser& browser, Frame& frame, const QString& url)
    {
        (void)browser; (void)frame; (void)url;
        return false;
    }

    virtual void OnLoadStart(Browser& browser, Frame& frame) { (void)browser; (void)frame; }
    virtual void OnLoadEnd(Browser& browser, const std::shared_ptr<Frame>& frame, int httpStatusCode)
    {
        (void)browser; (void)frame; (void)httpStatusCode;
    }
    // `errorCode` is the engine's network error code; kAbortedErrorCode for a
    // load that was cancelled.
    virtual void OnLoadError(Browser& browser, Frame& frame, int errorCode, const QString& errorText,
                             const QString& failedUrl)
    {
        (void)browser; (void)frame; (void)errorCode; (void)errorText; (void)failedUrl;
    }
    virtual void OnAddressChange(Browser& browser, Frame& frame, const QString& url)
    {
        (void)browser; (void)frame; (void)url;
    }

    // The process that ran the browser's pages has ended; the browser shows
    // nothing until something is loaded again.
    virtual void OnRenderProcessTerminated(Browser& browser, TerminationStatus status)
    {
        (void)browser; (void)status;
    }

    // A download the page started. The engine cancels every download once
    // its client has heard of it: nothing is ever saved.
    virtual void OnBeforeDownload(Browser& browser, const QString& suggestedName)
    {
        (void)browser; (void)suggestedName;
    }
};

}  // namespace quillon
