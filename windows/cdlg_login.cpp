/*
 * Builds the login window and, on each resize, places its close button, its hidden title label
 * and, once it exists, the login browser's widget below the strip. Closing the window, by any
 * route, only hides it.
 */
#include "windows/cdlg_login.h"

#include "clients/chrome_login_handle.h"
#include "windows/layout.h"
#include "windows/resource.h"
#include "windows/resource_loader.h"

#include <QCloseEvent>

namespace quillon {

CDlgLogin::CDlgLogin(QWidget* parent) : TitleStripWindow(parent), m_btnClose(this), m_staticTitle(this)
{
    m_btnClose.SetIcon(LoadIconResource(IDI_CLOSE_HOT), LoadIconResource(IDI_CLOSE));
    setWindowTitle(QStringLiteral("登录"));
    ParkFocus();
    m_staticTitle.setText(QStringLiteral("登录"));
    m_staticTitle.hide();
    connect(&m_btnClose, &QAbstractButton::clicked, this, &QWidget::hide);
}

void CDlgLogin::resizeEvent(QResizeEvent* event)
{
    TitleStripWindow::resizeEvent(event);
    m_btnClose.setGeometry(width() - kCloseButtonWidth, 0, kCloseButtonWidth, kButtonHeight);
    m_staticTitle.setGeometry(0, 0, 100, kButtonHeight);
    // Until the login handle exists, or its browser has a widget, only the strip's own children
    // are laid out.
    if (!g_pLoginHandle)
        return;
    if (QWidget* browser = g_pLoginHandle->GetBrowserHwnd())
        browser->setGeometry(BrowserArea(rect()));
}

void CDlgLogin::closeEvent(QCloseEvent* event)
{
    // Ignoring the close keeps the widget, and the browser in it, alive; hide only takes it off
    // the screen.
    event->ignore();
    hide();
}

}  // namespace quillon
