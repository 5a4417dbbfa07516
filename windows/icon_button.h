#pragma once

#include <QAbstractButton>
#include <QIcon>

namespace quillon {

// A button without text that shows its hot icon while the pointer is over it
// or it is held down, and its normal icon otherwise, at the icon's smallest
// size and the image the icon holds for the screen's device pixel ratio.
class IconButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit IconButton(QWidget* parent = nullptr);

    void SetIcon(const QIcon& hot, const QIcon& normal);
    // The icon the button shows in its present state.
    const QIcon& CurrentIcon() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QIcon m_hot;
    QIcon m_normal;
};

}  // namespace quillon
