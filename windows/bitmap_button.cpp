/*
 * Keeps three images for each of two device pixel ratios. LoadBitmaps fills both sets,
 * CurrentBitmap picks the set and then the state, and paintEvent draws the pick unscaled at the
 * top left.
 */
#include "windows/bitmap_button.h"

#include "windows/resource_loader.h"

#include <QPainter>

namespace quillon {

BitmapButton::BitmapButton(QWidget* parent) : QAbstractButton(parent)
{
}

void BitmapButton::LoadBitmaps(int normal, int pressed, int focused)
{
    // Index 0 holds the images for ratio 1 and index 1 those for ratio 2. LoadBitmapResource falls
    // back to the ratio-1 file where no sharp one exists.
    for (int ratio : {1, 2})
        m_images[ratio - 1] = {LoadBitmapResource(normal, ratio), LoadBitmapResource(pressed, ratio),
                               LoadBitmapResource(focused, ratio)};
    update();
}

void BitmapButton::SizeToContent()
{
    // The ratio-1 normal image gives the logical size; a null image makes the button 0 x 0.
    resize(m_images[0].normal.size());
}

const QPixmap& BitmapButton::CurrentBitmap(qreal devicePixelRatio) const
{
    const Images& images = m_images[devicePixelRatio > 1.0 ? 1 : 0];
    // Being held down wins over having the focus.
    if (isDown())
        return images.pressed;
    return hasFocus() ? images.focused : images.normal;
}

void BitmapButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, CurrentBitmap(devicePixelRatioF()));
}

}  // namespace quillon
