#include "engine/qt/qt_frames.h"

#include "engine/qt/qt_browser.h"

#include <QTimer>

namespace quillon {

QtMainFrame::QtMainFrame(QtBrowser* browser, const QString& documentUrl)
    : m_browser(browser), m_documentUrl(documentUrl)
{
}

QString QtMainFrame::GetURL() const
{
    if (!m_documentUrl.isEmpty())
        return m_documentUrl;
    return m_browser ? m_browser->Url() : QString();
}

void QtMainFrame::LoadURL(const QString& url)
{
    if (m_browser)
        m_browser->Navigate(url);
}

void QtMainFrame::LoadRequest(const Request& request)
{
    if (m_browser)
        m_browser->NavigateWithRequest(request);
}

void QtMainFrame::LoadString(const QString& html, const QString& url)
{
    if (m_browser)
        m_browser->ShowHtml(html, url);
}

void QtMainFrame::ExecuteJavaScript(const QString& code)
{
    if (m_browser)
        m_browser->RunScript(code);
}

void QtMainFrame::CallFunction(const FunctionCall& call)
{
    if (m_browser)
        m_browser->CallPageFunction(call);
}

void QtMainFrame::GetSource(std::function<void(const QString&)> visitor)
{
    if (m_browser)
        m_browser->RequestSource(std::move(visitor));
}

void QtReportedFrame::GetSource(std::function<void(const QString&)> visitor)
{
    // Delivered later, as the engine delivers a live frame's source.
    QTimer::singleShot(0, [visitor = std::move(visitor), source = m_source] { visitor(source); });
}

}  // namespace quillon
