#pragma once

#include "windows/icon_button.h"
#include "windows/title_strip_window.h"

#include <QLabel>

namespace quillon {

// The login window: the same title strip as the main window with one button,
// which hides the window, and the login browser below. Hiding it, however it
// happens, keeps the browser and its page.
class CDlgLogin : public TitleStripWindow
{
    Q_OBJECT
public:
    explicit CDlgLogin(QWidget* parent = nullptr);

    IconButton m_btnClose;
    QLabel m_staticTitle;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace quillon
