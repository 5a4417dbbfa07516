/*
 * QtMainFrame passes each frame call to its browser through a weak pointer. Once the browser is
 * gone, every call does nothing, and GetURL returns empty unless the frame kept a document
 * address. QtReportedFrame hands back the source captured at load end, and never does so within
 * the call itself.
 */
#include "engine/qt/qt_frames.h"

#include "engine/qt/main_frame_host.h"

#include <QTimer>

namespace quillon {

QtMainFrame::QtMainFrame(std::weak_ptr<MainFrameHost> browser, const QString& documentUrl)
    : m_browser(std::move(browser)), m_documentUrl(documentUrl)
{
}

QString QtMainFrame::GetURL() const
{
    // A frame made for a loaded document keeps reporting that document's address after the browser
    // has moved on. Without one, it asks for the browser's current address.
    if (!m_documentUrl.isEmpty())
        return m_documentUrl;
    const auto browser = m_browser.lock();
    return browser ? browser->Url() : QString();
}

void QtMainFrame::LoadURL(const QString& url)
{
    if (const auto browser = m_browser.lock())
        browser->Navigate(url);
}

void QtMainFrame::LoadRequest(const Request& request)
{
    if (const auto browser = m_browser.lock())
        browser->NavigateWithRequest(request);
}

void QtMainFrame::LoadString(const QString& html, const QString& url)
{
    if (const auto browser = m_browser.lock())
        browser->ShowHtml(html, url);
}

void QtMainFrame::ExecuteJavaScript(const QString& code)
{
    if (const auto browser = m_browser.lock())
        browser->RunScript(code);
}

void QtMainFrame::CallFunction(const FunctionCall& call)
{
    if (const auto browser = m_browser.lock())
        browser->CallPageFunction(call);
}

void QtMainFrame::GetSource(std::function<void(const QString&)> visitor)
{
    if (const auto browser = m_browser.lock())
        browser->RequestSource(std::move(visitor));
}

void QtReportedFrame::GetSource(std::function<void(const QString&)> visitor)
{
    // Delivered later, as the engine delivers a live frame's source.
    QTimer::singleShot(0, [visitor = std::move(visitor), source = m_source] { visitor(source); });
}

}  // namespace quillon
