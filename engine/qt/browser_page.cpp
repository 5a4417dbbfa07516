/*
 * Hands the page's prompts, console messages and navigation requests to its PageHost, falling back
 * to the engine's own handling where the host declines.
 */
#include "engine/qt/browser_page.h"

#include "engine/qt/page_host.h"

namespace quillon {

BrowserPage::BrowserPage(QWebEngineProfile* profile, PageHost* host, QObject* parent)
    : QWebEnginePage(profile, parent), m_host(host)
{
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                                   const QString& defaultValue, QString* result)
{
    bool handled = false;
    // The host sets `handled` only for prompts it owns; then its answer is the prompt's result,
    // otherwise the engine's default prompt runs.
    const bool answer = m_host->OnPrompt(securityOrigin, message, defaultValue, result, handled);
    if (handled)
        return answer;
    return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                           int lineNumber, const QString& sourceId)
{
    if (!m_host->OnConsoleMessage(message))
        QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    // The navigation type is not consulted; the host alone decides.
    return m_host->AcceptNavigation(url, isMainFrame);
}

}  // namespace quillon
