#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace quillon {

// A button drawn from images: the pressed one while it is held down, the
// focused one while it has the keyboard focus, the normal one otherwise; each
// drawn for the device pixel ratio of the screen the button is on.
class BitmapButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit BitmapButton(QWidget* parent = nullptr);

    // Resource ids (windows/resource.h).
    void LoadBitmaps(int normal, int pressed, int focused);
    // Makes the button the (logical) size of its normal image.
    void SizeToContent();
    // The image the button shows in its present state at a device pixel
    // ratio: the one drawn for 1, or for a ratio above 1 the one drawn for 2.
    const QPixmap& CurrentBitmap(qreal devicePixelRatio = 1.0) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Images
    {
        QPixmap normal;
        QPixmap pressed;
        QPixmap focused;
    };

    Images m_images[2];  // for ratios 1 and 2
};

}  // namespace quillon
