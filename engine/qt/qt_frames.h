#pragma once

#include "engine/frame.h"

#include <memory>

namespace quillon {

class MainFrameHost;

// The main frame of a browser: its page's document. Made for a document
// that has loaded, it keeps that document's address.
class QtMainFrame : public Frame
{
public:
    explicit QtMainFrame(std::weak_ptr<MainFrameHost> browser, const QString& documentUrl = {});

    bool IsMain() const override { return true; }
    QString GetURL() const override;
    void LoadURL(const QString& url) override;
    void LoadRequest(const Request& request) override;
    void LoadString(const QString& html, const QString& url) override;
    void ExecuteJavaScript(const QString& code) override;
    void CallFunction(const FunctionCall& call) override;
    void GetSource(std::function<void(const QString&)> visitor) override;

private:
    std::weak_ptr<MainFrameHost> m_browser;
    QString m_documentUrl;
};

// A document as the frame reporter saw it at its load end: its address and,
// when sources were asked for, its markup. The engine's API cannot reach into
// sub-frames, nor into a main-frame document that has since been replaced, so
// loads and scripts aimed at one are dropped.
class QtReportedFrame : public Frame
{
public:
    QtReportedFrame(bool isMain, const QString& url, const QString& source)
        : m_isMain(isMain), m_url(url), m_source(source)
    {
    }

    bool IsMain() const override { return m_isMain; }
    QString GetURL() const override { return m_url; }
    void LoadURL(const QString&) override {}
    void LoadRequest(const Request&) override {}
    void LoadString(const QString&, const QString&) override {}
    void ExecuteJavaScript(const QString&) override {}
    void CallFunction(const FunctionCall&) override {}
    void GetSource(std::function<void(const QString&)> visitor) override;

private:
    bool m_isMain;
    QString m_url;
    QString m_source;
};

}  // namespace quillon
