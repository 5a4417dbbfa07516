#pragma once

#include <QWebEnginePage>

namespace quillon {

class PageHost;

// The page of a browser: hands prompts, navigations and the rest of what
// only a page subclass can see to its host.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile* profile, PageHost* host, QObject* parent);

protected:
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceId) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    PageHost* m_host;
};

}  // namespace quillon
