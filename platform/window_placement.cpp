/*
 * Places top-level windows against the available area of their screen, or of the primary screen
 * when the window reports none. Centring works from the frame size, and resizing clamps each
 * requested dimension to that area before applying it.
 */
#include "platform/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quillon {

namespace {

QScreen* ScreenOf(const QWidget* window)
{
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

}  // namespace

void CenterWindow(QWidget* window)
{
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // For example, an area at x 0 and 1920 wide with an 800-wide frame gives x = 0 + 1120 / 2 =
    // 560.
    window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void ResizeWithinScreen(QWidget* window, int width, int height)
{
    if (const QScreen* screen = ScreenOf(window)) {
        const QSize area = screen->availableGeometry().size();
        width = std::min(width, area.width());
        height = std::min(height, area.height());
    }
    window->resize(width, height);
}

}  // namespace quillon
