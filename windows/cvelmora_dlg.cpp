/*
 * Runs the main window. It builds the strip's buttons, lays them and the main browser out on each
 * size change, toggles between the enlarged and default sizes, and sends the close button and any
 * window close to OnClose. m_bMaximized is the state ChangeBtn flips and FillWindowMenu reads to
 * enable Restore or Enlarge. Sizes reach OnSize from resizeEvent and, for minimising and
 * restoring, from changeEvent.
 */
#include "windows/cvelmora_dlg.h"

#include "clients/chrome_back_handle.h"
#include "clients/chrome_login_handle.h"
#include "platform/trace.h"
#include "platform/window_placement.h"
#include "windows/cabout_dlg.h"
#include "windows/layout.h"
#include "windows/resource.h"
#include "windows/resource_loader.h"

#include <QGuiApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWindowStateChangeEvent>

namespace quillon {

CVelmoraDlg::CVelmoraDlg(QWidget* parent)
    : TitleStripWindow(parent),
      m_hIcon(LoadIconResource(IDI_APP)),
      m_btnClose(this),
      m_btnMax(this),
      m_btnMin(this),
      m_btnRestore(this)
{
    setProperty(g_propName, kWindowMarkValue);
    setWindowIcon(m_hIcon);
    ParkFocus();

    m_btnClose.SetIcon(LoadIconResource(IDI_CLOSE_HOT), LoadIconResource(IDI_CLOSE));
    // Each size button uses its pressed image as its focused one too.
    m_btnMax.LoadBitmaps(IDB_MAX, IDB_MAX_PRESSED, IDB_MAX_PRESSED);
    m_btnMax.SizeToContent();
    m_btnMin.LoadBitmaps(IDB_MIN, IDB_MIN_PRESSED, IDB_MIN_PRESSED);
    m_btnMin.SizeToContent();
    m_btnRestore.LoadBitmaps(IDB_RESTORE, IDB_RESTORE_PRESSED, IDB_RESTORE_PRESSED);
    m_btnRestore.SizeToContent();
    // Restore shows only while the window is enlarged; ChangeBtn swaps it with the enlarge button.
    m_btnRestore.hide();
    setWindowTitle(QStringLiteral("Quillon"));

    connect(&m_btnClose, &QAbstractButton::clicked, this, &CVelmoraDlg::OnClose);
    connect(&m_btnMax, &QAbstractButton::clicked, this, &CVelmoraDlg::ChangeBtn);
    connect(&m_btnRestore, &QAbstractButton::clicked, this, &CVelmoraDlg::ChangeBtn);
    connect(&m_btnMin, &QAbstractButton::clicked, this, &QWidget::showMinimized);
}

void CVelmoraDlg::OnClose()
{
    // A browser that is already closing, or not yet there, is not asked again.
    if (g_pLoginHandle && !g_pLoginHandle->IsClosing()) {
        if (const auto browser = g_pLoginHandle->GetBrowser())
            browser->CloseBrowser(true);
    }
    if (g_pBackHandle && !g_pBackHandle->IsClosing()) {
        if (const auto browser = g_pBackHandle->GetBrowser())
            browser->CloseBrowser(true);
    }
    // Start-up then shuts the engine down, which writes its cookie store, and
    // the program exits with 0.
    emit quitRequested();
}

void CVelmoraDlg::ChangeBtn()
{
    TraceStr("ChangeBtn start");
    if (!m_bMaximized) {
        m_btnRestore.show();
        m_btnMax.hide();
        // A plain move and resize: the window never enters the window system's
        // maximised state.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect work = screen->availableGeometry();
            // The height runs from y 0 to the work area's bottom. For example, a work area of (0,
            // 32, 1920, 1048) gives 1920 x 1080, which covers a panel at the top. The width is the
            // work area's own, from x 0.
            setGeometry(0, 0, work.width(), work.y() + work.height());
        }
    } else {
        m_btnRestore.hide();
        m_btnMax.show();
        // Restores 935 x 650, centred.
        resize(kDefaultWindowWidth, kDefaultWindowHeight);
        CenterWindow(this);
    }
    // Flipped only after both branches have read the old value.
    m_bMaximized = !m_bMaximized;
    // This takes the keyboard focus back to the window, so no size button keeps it; a focused
    // button would show its pressed image.
    ParkFocus();
    TraceStr("ChangeBtn End");
}

void CVelmoraDlg::resizeEvent(QResizeEvent* event)
{
    TitleStripWindow::resizeEvent(event);
    OnSize(size());
}

void CVelmoraDlg::changeEvent(QEvent* event)
{
    TitleStripWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Only a change into or out of the minimised state needs a new layout here.
    const bool wasMinimised = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    // The window system sends no resize for minimising and restoring: the
    // client area is 0 x 0 while minimised and its own size again after.
    if (wasMinimised != isMinimized())
        OnSize(isMinimized() ? QSize(0, 0) : size());
}

void CVelmoraDlg::OnSize(const QSize& client)
{
    TraceStr("OnSize start");
    // A minimised window keeps its children where they are: only the traces
    // tell of its empty client area.
    const bool minimised = client.isEmpty();
    const int cx = client.width();
    if (!minimised) {
        // Buttons are placed from the right. At a width of 935, close starts at 892, enlarge and
        // restore at 861, and minimise at 830.
        m_btnClose.setGeometry(cx - kCloseButtonWidth, 0, kCloseButtonWidth, kButtonHeight);
        m_btnMax.setGeometry(cx - kCloseButtonWidth - kSizeButtonWidth, 0, kSizeButtonWidth, kButtonHeight);
        m_btnRestore.setGeometry(cx - kCloseButtonWidth - kSizeButtonWidth, 0, kSizeButtonWidth, kButtonHeight);
        m_btnMin.setGeometry(cx - kCloseButtonWidth - 2 * kSizeButtonWidth, 0, kSizeButtonWidth, kButtonHeight);
    }
    // Without the back handle the area is not traced, nor is the end of OnSize.
    if (!g_pBackHandle)
        return;
    QWidget* browser = g_pBackHandle->GetBrowserHwnd();
    const QRect area = BrowserArea(QRect(QPoint(0, 0), client));
    // Traced even while minimised, when the 0 x 0 client area gives a height of -28.
    Trace("str   =   %d %d %d %d ", area.x(), area.y(), area.width(), area.height());
    if (browser && !minimised)
        browser->setGeometry(area);
    TraceStr("OnSize END");
}

void CVelmoraDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    // The ignored close leaves the window up until the program quits.
    OnClose();
}

void CVelmoraDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ChangeBtn();
}

void CVelmoraDlg::FillWindowMenu(QMenu& menu)
{
    // Restore is enabled only while enlarged and Enlarge only while not, both through the same
    // toggle.
    menu.addAction(QStringLiteral("还原(&R)"), this, &CVelmoraDlg::ChangeBtn)->setEnabled(m_bMaximized);
    menu.addAction(QStringLiteral("最小化(&N)"), this, &QWidget::showMinimized);
    menu.addAction(QStringLiteral("最大化(&X)"), this, &CVelmoraDlg::ChangeBtn)->setEnabled(!m_bMaximized);
    menu.addSeparator();
    TitleStripWindow::FillWindowMenu(menu);
    menu.addSeparator();
    menu.addAction(LoadStringResource(IDS_ABOUT_MENU), this, &CVelmoraDlg::RunAboutBox);
}

void CVelmoraDlg::RunAboutBox()
{
    // A fresh box each time. It has no owner and blocks no window; only this
    // handler waits for it.
    CAboutDlg about;
    QEventLoop loop;
    connect(&about, &QDialog::finished, &loop, &QEventLoop::quit);
    about.show();
    // The loop runs until the box finishes. Its title bar close button rejects it, which also
    // emits finished, so the stack object outlives the box.
    loop.exec();
}

}  // namespace quillon
