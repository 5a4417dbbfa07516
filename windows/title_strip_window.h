#pragma once

#include <QPoint>
#include <QWidget>

namespace quillon {

// A frameless top-level window that draws its own title strip and is dragged
// by it: the main and the login window.
class TitleStripWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TitleStripWindow(QWidget* parent = nullptr);

protected:
    // Keeps the keyboard focus off the strip's buttons.
    void ParkFocus();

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
