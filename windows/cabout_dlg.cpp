#include "windows/cabout_dlg.h"

#include "windows/resource.h"
#include "windows/resource_loader.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace quillon {

namespace {

constexpr int kIconSize = 32;

// Places laid out in dialog units, a quarter of the font's average character
// width across and an eighth of its height down, so the box keeps its
// proportions with whatever font the desktop gives it.
class DialogUnits
{
public:
    explicit DialogUnits(const QFontMetrics& metrics)
        : m_x(metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0),
          m_y(metrics.height())
    {
    }

    QRect Map(int x, int y, int width, int height) const
    {
        return {Across(x), Down(y), Across(width), Down(height)};
    }
    QPoint Map(int x, int y) const { return {Across(x), Down(y)}; }
    QSize MapSize(int width, int height) const { return {Across(width), Down(height)}; }

private:
    int Across(int units) const { return qRound(units * m_x / 4); }
    int Down(int units) const { return qRound(units * m_y / 8); }

    double m_x;
    double m_y;
};

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("关于 Velmora"));
    QFont dialogFont = font();
    dialogFont.setPointSize(9);
    setFont(dialogFont);
    const DialogUnits units{QFontMetrics(dialogFont)};

    auto* icon = new QLabel(this);
    icon->setPixmap(LoadIconResource(IDI_APP).pixmap(kIconSize, kIconSize));
    icon->setGeometry(QRect(units.Map(14, 14), QSize(kIconSize, kIconSize)));

    auto* text = new QLabel(QStringLiteral("Velmora，1.0 版"), this);
    text->setTextFormat(Qt::PlainText);
    text->setGeometry(units.Map(42, 14, 114, 8));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    ok->setGeometry(units.Map(113, 41, 50, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(units.MapSize(170, 62));
}

}  // namespace quillon
