#pragma once

#include "windows/bitmap_button.h"
#include "windows/icon_button.h"
#include "windows/title_strip_window.h"

#include <QIcon>

namespace quillon {

// The main window: frameless, with its own title strip carrying the minimise,
// enlarge or restore, and close buttons, and the main browser below it. It
// carries the mark by which a later start finds the running instance.
class CVelmoraDlg : public TitleStripWindow
{
    Q_OBJECT
public:
    explicit CVelmoraDlg(QWidget* parent = nullptr);

    // Asks both browsers to close and asks for the end of the program
    // (quitRequested), without waiting for the browsers.
    void OnClose();
    // Toggles between the enlarged state, the screen's work area from (0, 0),
    // and the normal one, the default size centred.
    void ChangeBtn();

    QIcon m_hIcon;
    int m_bMaximized = 0;
    IconButton m_btnClose;
    BitmapButton m_btnMax;
    BitmapButton m_btnMin;
    BitmapButton m_btnRestore;

signals:
    // Start-up ends the engine's loop on it, as when the main browser has closed.
    void quitRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Restore, minimise and enlarge, Close, and the About entry.
    void FillWindowMenu(QMenu& menu) override;

private:
    // Lays the window out for a client area of `client`, tracing the browser's
    // area; 0 x 0 while minimised.
    void OnSize(const QSize& client);
    void RunAboutBox();
};

}  // namespace quillon
