#pragma once

#include "engine/engine.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace quillon {

// A frame that records what is asked of it.
class FakeFrame : public Frame
{
public:
    explicit FakeFrame(QString url = {}, bool isMain = true) : m_url(std::move(url)), m_isMain(isMain) {}

    bool IsMain() const override { return m_isMain; }
    QString GetURL() const override { return m_url; }
    void LoadURL(const QString& url) override { loadedUrls.push_back(url); }
    void LoadRequest(const Request& request) override { loadedRequests.push_back(request); }
    void LoadString(const QString& html, const QString& url) override { loadedStrings.push_back({html, url}); }
    void ExecuteJavaScript(const QString& code) override { executedScripts.push_back(code); }
    void CallFunction(const FunctionCall& call) override { executedScripts.push_back(call.ScriptText()); }
    void GetSource(std::function<void(const QString&)> visitor) override { sourceVisitors.push_back(std::move(visitor)); }

    // Delivers `source` to every visitor still waiting, as the engine would later.
    void DeliverSource(const QString& source);

    struct LoadedString
    {
        QString html;
        QString url;
    };
    std::vector<QString> loadedUrls;
    std::vector<Request> loadedRequests;
    std::vector<LoadedString> loadedStrings;
    std::vector<QString> executedScripts;
    std::vector<std::function<void(const QString&)>> sourceVisitors;

private:
    QString m_url;
    bool m_isMain;
};

// A browser that records close requests and, as the engine does, asks its
// client (DoClose) and, once it lets it, closes (OnBeforeClose), after which
// it has no main frame.
class FakeBrowser : public Browser
{
public:
    FakeBrowser() : mainFrame(std::make_shared<FakeFrame>()), window(std::make_unique<QWidget>()) {}

    std::shared_ptr<Frame> GetMainFrame() override { return hasMainFrame ? mainFrame : nullptr; }
    QWidget* GetWindowHandle() const override { return window.get(); }
    void CloseBrowser(bool forceClose) override;
    void ShowDevTools() override {}

    std::shared_ptr<FakeFrame> mainFrame;
    bool hasMainFrame = true;
    std::unique_ptr<QWidget> window;
    std::vector<bool> closeRequests;
    std::weak_ptr<BrowserClient> client;
    bool closed = false;
};

// Records browsers created and the extension registered; never runs a loop.
class FakeEngine : public Engine
{
public:
    struct CreatedBrowser
    {
        QWidget* parent;
        QRect rect;
        std::shared_ptr<BrowserClient> client;
        QString url;
        bool servesExtension;
        std::shared_ptr<FakeBrowser> browser;
    };

    void CreateBrowser(QWidget* parent, const QRect& rect, std::shared_ptr<BrowserClient> client,
                       const QString& url, bool servesExtension) override;
    void RegisterExtension(const QString& name, const QString& source, NativeHandler* handler) override;
    int RunMessageLoop() override { return 0; }
    void QuitMessageLoop() override { ++quitRequests; }

    std::vector<CreatedBrowser> browsers;
    QString extensionName;
    QString extensionSource;
    NativeHandler* extensionHandler = nullptr;
    int quitRequests = 0;
};

}  // namespace quillon
