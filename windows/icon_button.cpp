#include "windows/icon_button.h"

#include <QPainter>

#include <algorithm>

namespace quillon {

IconButton::IconButton(QWidget* parent) : QAbstractButton(parent)
{
}

void IconButton::SetIcon(const QIcon& hot, const QIcon& normal)
{
    m_hot = hot;
    m_normal = normal;
    update();
}

const QIcon& IconButton::CurrentIcon() const
{
    return underMouse() || isDown() ? m_hot : m_normal;
}

void IconButton::paintEvent(QPaintEvent*)
{
    const QIcon& icon = CurrentIcon();
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        return;
    // At the icon's own size, centred: an icon made for the strip is never
    // scaled. Its smallest image gives the logical size; at a higher device
    // pixel ratio the icon's image drawn for it covers that size.
    const QSize logical = *std::min_element(sizes.begin(), sizes.end(), [](const QSize& a, const QSize& b) {
        return a.width() * a.height() < b.width() * b.height();
    });
    const QPixmap pixmap = icon.pixmap(logical, devicePixelRatioF());
    const QSize size = pixmap.deviceIndependentSize().toSize();
    QPainter painter(this);
    painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, pixmap);
}

void IconButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void IconButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

}  // namespace quillon
