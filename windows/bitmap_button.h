#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace quillon {

// A button drawn from images: the pressed one while it is held down, the
// focused one while it has the keyboard focus, the normal one otherwise.
class BitmapButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit BitmapButton(QWidget* parent = nullptr);

    // Resource ids (windows/resource.h).
    void LoadBitmaps(int normal, int pressed, int focused);
    // Makes the button the size of its normal image.
    void SizeToContent();
    // The image the button shows in its present state.
    const QPixmap& CurrentBitmap() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_pressed;
    QPixmap m_focused;
};

}  // namespace quillon
