#include "engine/qt/browser_page.h"

#include "engine/qt/qt_browser.h"

namespace quillon {

BrowserPage::BrowserPage(QWebEngineProfile* profile, QtBrowser* browser, QObject* parent)
    : QWebEnginePage(profile, parent), m_browser(browser)
{
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                                   const QString& defaultValue, QString* result)
{
    bool handled = false;
    const bool answer = m_browser->OnPrompt(securityOrigin, message, defaultValue, result, handled);
    if (handled)
        return answer;
    return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    return m_browser->AcceptNavigation(url, isMainFrame);
}

}  // namespace quillon
