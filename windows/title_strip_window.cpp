#include "windows/title_strip_window.h"

#include "windows/resource.h"
#include "windows/resource_loader.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QWindow>

namespace quillon {

TitleStripWindow::TitleStripWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this), &QShortcut::activated, this,
            [this] { ShowWindowMenu(mapToGlobal(QPoint(0, 0))); });
}

void TitleStripWindow::ParkFocus()
{
    setFocus(Qt::OtherFocusReason);
}

void TitleStripWindow::ShowWindowMenu(const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FillWindowMenu(*menu);
    menu->popup(globalPos);
}

void TitleStripWindow::FillWindowMenu(QMenu& menu)
{
    menu.addAction(QStringLiteral("关闭(&C)\tAlt+F4"), this, &QWidget::close);
}

void TitleStripWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the strip itself offers the menu, not its buttons.
    if (event->reason() == QContextMenuEvent::Mouse && childAt(event->pos()))
        return;
    ShowWindowMenu(event->globalPos());
}

void TitleStripWindow::paintEvent(QPaintEvent*)
{
    // The title bitmap's rows are each of one colour, so stretching it across
    // the width at its own height widens it without changing its look. The
    // bitmap drawn for the screen's pixel ratio lays one image row on each
    // device row.
    const QPixmap title = LoadBitmapResource(IDB_TITLE_BG, devicePixelRatioF());
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), qRound(title.deviceIndependentSize().height())), title, title.rect());
}

void TitleStripWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_drag = Drag::Pending;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressWindowPos = pos();
}

void TitleStripWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == Drag::None || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (m_drag == Drag::Pending) {
        // A click or a double click is not a drag.
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return;
        // Where the window manager can move the window, it does (under Wayland
        // only it can); elsewhere the window follows the pointer.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_drag = Drag::None;
            return;
        }
        m_drag = Drag::ByMouse;
    }
    move(m_pressWindowPos + delta);
}

void TitleStripWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag = Drag::None;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace quillon
