/*
 * StartLogin stores the address and done mark, then loads the page at once or, if the browser does
 * not exist yet, from OnAfterCreated. Each address change is checked for the mark in readable and
 * encoded form, and each finished frame load is passed on through loadEnded. g_pLoginHandle points
 * at this object between constructor and destructor.
 */
#include "clients/chrome_login_handle.h"

#include "clients/done_mark.h"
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

void ChromeLoginHandle::StartLogin(const std::string& loginAddress, const std::string& doneMark)
{
    m_strDoneMark = doneMark;
    m_pendingAddress = loginAddress;
    m_loginPending = true;
    if (GetBrowser())
        LoadLoginPage();
}

void ChromeLoginHandle::LoadLoginPage()
{
    // Cleared before loading, so a later OnAfterCreated does not load the page again; with no main
    // frame the request is simply dropped.
    m_loginPending = false;
    const auto frame = GetBrowser()->GetMainFrame();
    if (!frame)
        return;
    frame->LoadURL(QStringLiteral("about:blank"));
    frame->LoadURL(FromNarrow(m_pendingAddress));
}

void ChromeLoginHandle::OnAfterCreated(const std::shared_ptr<Browser>& browser)
{
    Trace("ChromeLoginHandle str   =   %s\n ", "OnAfterCreated START");
    ClientBase::OnAfterCreated(browser);
    if (m_loginPending)
        LoadLoginPage();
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
    // A match in either form emits doneMarkFound, once for every address change that contains the
    // mark.
    if (ContainsDoneMark(ToNarrow(address.toString()), m_strDoneMark)
        || ContainsDoneMark(std::string(encoded.constData(), std::size_t(encoded.size())), m_strDoneMark))
        emit doneMarkFound();
}

void ChromeLoginHandle::OnLoadEnd(Browser&, const std::shared_ptr<Frame>& frame, int)
{
    TraceStr("ChromeLoginHandle::OnLoadEnd");
    emit loadEnded(frame);
}

QString ChromeLoginHandle::AddressAfterCrash(Browser& browser) const
{
    const auto frame = browser.GetMainFrame();
    // The main frame's current address, so the page under way comes back; with no frame the
    // recovery reloads nothing.
    return frame ? frame->GetURL() : QString();
}

}  // namespace quillon
