#pragma once

#include <QPoint>
#include <QWidget>

class QMenu;

namespace quillon {

// A frameless top-level window that draws its own title strip and is dragged
// by it: the main and the login window. A right click on the strip, or
// Alt+Space, opens its window menu, which stands in for the system menu.
class TitleStripWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TitleStripWindow(QWidget* parent = nullptr);

protected:
    // Keeps the keyboard focus off the strip's buttons.
    void ParkFocus();
    void ShowWindowMenu(const QPoint& globalPos);
    // The window menu's items: Close, which sends the window a close request.
    virtual void FillWindowMenu(QMenu& menu);

    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Pending, ByMouse };

    Drag m_drag = Drag::None;
    QPoint m_pressGlobal;
    QPoint m_pressWindowPos;
};

}  // namespace quillon
