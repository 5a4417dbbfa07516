#include "windows/icon_button.h"

#include <QPainter>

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
    // At the icon's own size, centred: an icon made for the strip is never scaled.
    const QPixmap pixmap = icon.pixmap(sizes.first());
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
