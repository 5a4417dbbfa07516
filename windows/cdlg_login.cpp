#include "windows/cdlg_login.h"

#include "clients/chrome_login_handle.h"
#include "windows/layout.h"

#include <QCloseEvent>

namespace quillon {

CDlgLogin::CDlgLogin(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("登录"));
}

void CDlgLogin::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!g_pLoginHandle)
        return;
    if (QWidget* browser = g_pLoginHandle->GetBrowserHwnd())
        browser->setGeometry(0, kTitleBarHeight, width(), height() - kTitleBarHeight);
}

void CDlgLogin::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

}  // namespace quillon
