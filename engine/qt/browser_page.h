#pragma once

#include <QWebEnginePage>

namespace quillon {

class QtBrowser;

// The page of a QtBrowser: hands prompts, navigations and the rest of what
// only a page subclass can see to its browser.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile* profile, QtBrowser* browser, QObject* parent);

protected:
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QtBrowser* m_browser;
};

}  // namespace quillon
