#pragma once

#include "engine/frame.h"

#include <QPointer>

namespace quillon {

class QtBrowser;

// The main frame of a QtBrowser: its page's document.
class QtMainFrame : public Frame
{
public:
    explicit QtMainFrame(QtBrowser* browser);

    bool IsMain() const override { return true; }
    QString GetURL() const override;
    void LoadURL(const QString& url) override;
    void LoadRequest(const Request& request) override;
    void LoadString(const QString& html, const QString& url) override;
    void ExecuteJavaScript(const QString& code) override;
    void GetSource(std::function<void(const QString&)> visitor) override;

private:
    QPointer<QtBrowser> m_browser;
};

// A sub-frame as its reporter script saw it: its address, and at its load end
// its source. The engine's API cannot reach into sub-frames, so loads and
// scripts aimed at one are dropped.
class QtSubFrame : public Frame
{
public:
    QtSubFrame(const QString& url, const QString& source) : m_url(url), m_source(source) {}

    bool IsMain() const override { return false; }
    QString GetURL() const override { return m_url; }
    void LoadURL(const QString&) override {}
    void LoadRequest(const Request&) override {}
    void LoadString(const QString&, const QString&) override {}
    void ExecuteJavaScript(const QString&) override {}
    void GetSource(std::function<void(const QString&)> visitor) override;

private:
    QString m_url;
    QString m_source;
};

}  // namespace quillon
