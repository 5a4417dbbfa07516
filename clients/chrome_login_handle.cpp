#include "clients/chrome_login_handle.h"

#include "clients/done_mark.h"
#include "clients/error_page.h"
#include "clients/popup_policy.h"
#include "platform/code_page.h"
#include "platform/trace.h"

#include <QUrl>

namespace quillon {

ChromeLoginHandle* g_pLoginHandle = nullptr;

ChromeLoginHandle::ChromeLoginHandle()
{
    g_pLoginHandle = this;
}

ChromeLoginHandle::~ChromeLoginHandle()
{
    g_pLoginHandle = nullptr;
}

QWidget* ChromeLoginHandle::GetBrowserHwnd() const
{
    return m_browser ? m_browser->GetWindowHandle() : nullptr;
}

void ChromeLoginHandle::StartLogin(const std::string& loginAddress, const std::string& doneMark)
{
    m_strDoneMark = doneMark;
    m_pendingAddress = loginAddress;
    m_loginPending = true;
    if (m_browser)
        LoadLoginPage();
}

void ChromeLoginHandle::LoadLoginPage()
{
    m_loginPending = false;
    const auto frame = m_browser->GetMainFrame();
    if (!frame)
        return;
    frame->LoadURL(QStringLiteral("about:blank"));
    frame->LoadURL(FromNarrow(m_pendingAddress));
}

bool ChromeLoginHandle::OnBeforePopup(Browser& browser, const QString& targetUrl, WindowOpenDisposition disposition)
{
    return ApplyPopupPolicy(browser, targetUrl, disposition);
}

void ChromeLoginHandle::OnAfterCreated(const std::shared_ptr<Browser>& browser)
{
    Trace("ChromeLoginHandle str   =   %s\n ", "OnAfterCreated START");
    m_browser = browser;
    if (m_loginPending)
        LoadLoginPage();
}

bool ChromeLoginHandle::DoClose(Browser&)
{
    m_bIsClosing = true;
    return false;
}

bool ChromeLoginHandle::OnBeforeBrowse(Browser&, Frame&, const QString&)
{
    TraceStr("OnBeforeBrowse start");
    return false;
}

void ChromeLoginHandle::OnAddressChange(Browser&, Frame&, const QString& url)
{
    TraceStr(url);
    // The engine gives some addresses readable and some as on the wire; a
    // mark may be written either way.
    const QUrl address(url);
    const QByteArray encoded = address.toEncoded();
    if (ContainsDoneMark(ToNarrow(address.toString()), m_strDoneMark)
        || ContainsDoneMark(std::string(encoded.constData(), std::size_t(encoded.size())), m_strDoneMark))
        emit doneMarkFound();
}

void ChromeLoginHandle::OnLoadEnd(Browser&, const std::shared_ptr<Frame>& frame, int)
{
    TraceStr("ChromeLoginHandle::OnLoadEnd");
    emit loadEnded(frame);
}

void ChromeLoginHandle::OnLoadError(Browser&, Frame& frame, int errorCode, const QString& errorText,
                                    const QString& failedUrl)
{
    ShowErrorPage(frame, errorCode, errorText, failedUrl);
}

void ChromeLoginHandle::OnRenderProcessTerminated(Browser& browser, TerminationStatus status)
{
    const auto frame = browser.GetMainFrame();
    m_recovery.OnTerminated(browser, status, frame ? frame->GetURL() : QString());
}

}  // namespace quillon
