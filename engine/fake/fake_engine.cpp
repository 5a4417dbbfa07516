/*
 * Test doubles that record calls. FakeBrowser holds its client weakly, so a client that keeps its
 * browser, as ClientBase does, forms no ownership cycle.
 */
#include "engine/fake/fake_engine.h"

namespace quillon {

void FakeFrame::DeliverSource(const QString& source)
{
    // The visitors are taken out before any is called, so each runs once, and one added during
    // delivery waits for the next call.
    for (const auto& visitor : std::exchange(sourceVisitors, {}))
        visitor(source);
}

void FakeBrowser::CloseBrowser(bool forceClose)
{
    closeRequests.push_back(forceClose);
    const auto owner = client.lock();
    // Every request is recorded; one made after closing, or one that DoClose refuses, changes
    // nothing else.
    if (closed || (owner && owner->DoClose(*this)))
        return;
    closed = true;
    hasMainFrame = false;
    if (owner)
        owner->OnBeforeClose(*this);
}

void FakeEngine::CreateBrowser(QWidget* parent, const QRect& rect, std::shared_ptr<BrowserClient> client,
                               const QString& url, bool servesExtension)
{
    auto browser = std::make_shared<FakeBrowser>();
    browser->client = client;
    // Recorded before OnAfterCreated; the url is only recorded, never loaded into the main frame.
    browsers.push_back({parent, rect, client, url, servesExtension, browser});
    client->OnAfterCreated(browser);
}

void FakeEngine::RegisterExtension(const QString& name, const QString& source, NativeHandler* handler)
{
    extensionName = name;
    extensionSource = source;
    extensionHandler = handler;
}

}  // namespace quillon
