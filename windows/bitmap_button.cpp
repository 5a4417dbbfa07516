#include "windows/bitmap_button.h"

#include "windows/resource_loader.h"

#include <QPainter>

namespace quillon {

BitmapButton::BitmapButton(QWidget* parent) : QAbstractButton(parent)
{
}

void BitmapButton::LoadBitmaps(int normal, int pressed, int focused)
{
    m_normal = LoadBitmapResource(normal);
    m_pressed = LoadBitmapResource(pressed);
    m_focused = LoadBitmapResource(focused);
    update();
}

void BitmapButton::SizeToContent()
{
    resize(m_normal.size());
}

const QPixmap& BitmapButton::CurrentBitmap() const
{
    if (isDown())
        return m_pressed;
    return hasFocus() ? m_focused : m_normal;
}

void BitmapButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, CurrentBitmap());
}

}  // namespace quillon
