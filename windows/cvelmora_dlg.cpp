#include "windows/cvelmora_dlg.h"

#include "clients/chrome_back_handle.h"
#include "clients/chrome_login_handle.h"
#include "windows/layout.h"

#include <QApplication>
#include <QCloseEvent>

namespace quillon {

CVelmoraDlg::CVelmoraDlg(QWidget* parent) : QWidget(parent)
{
    setProperty(g_propName, kWindowMarkValue);
    setWindowTitle(QStringLiteral("Quillon"));
}

void CVelmoraDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!g_pBackHandle)
        return;
    if (QWidget* browser = g_pBackHandle->GetBrowserHwnd())
        browser->setGeometry(0, kTitleBarHeight, width(), height() - kTitleBarHeight);
}

void CVelmoraDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    OnClose();
}

void CVelmoraDlg::OnClose()
{
    if (g_pLoginHandle && !g_pLoginHandle->m_bIsClosing) {
        if (const auto browser = g_pLoginHandle->GetBrowser())
            browser->CloseBrowser(true);
    }
    if (g_pBackHandle && !g_pBackHandle->m_bIsClosing) {
        if (const auto browser = g_pBackHandle->GetBrowser())
            browser->CloseBrowser(true);
    }
    // Ends the loop; start-up then shuts the engine down, which writes its
    // cookie store, and the program exits with 0.
    QApplication::exit(0);
}

}  // namespace quillon
