// The title strip, its buttons and the close icons at the device pixel ratio
// this test program runs at: 1, or 2 under QT_SCALE_FACTOR=2 (ctest runs the
// HiDpi* tests both ways). Each shows the image drawn for that ratio, one
// image pixel on each device pixel, at the same logical place and size.

#include "windows/cdlg_login.h"
#include "windows/cvelmora_dlg.h"
#include "windows/layout.h"
#include "windows/resource.h"
#include "windows/resource_loader.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// The ratio whose images the windows show: 2 for any ratio above 1.
int ImageRatio()
{
    return qApp->devicePixelRatio() > 1.0 ? 2 : 1;
}

QImage Rgb32(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Bitmap(int id)
{
    return Rgb32(LoadBitmapResource(id, ImageRatio()).toImage());
}

QImage Icon(int id)
{
    return Rgb32(LoadIconResource(id).pixmap(QSize(kCloseButtonWidth, kButtonHeight), ImageRatio()).toImage());
}

// The device pixels of a window's logical rectangle.
QImage Part(const QImage& shot, const QRect& logical)
{
    const int r = ImageRatio();
    QImage part = shot.copy(logical.x() * r, logical.y() * r, logical.width() * r, logical.height() * r);
    part.setDevicePixelRatio(1.0);
    return Rgb32(part);
}

QImage Shot(QWidget& widget)
{
    const QImage shot = widget.grab().toImage();
    EXPECT_EQ(shot.devicePixelRatio(), qreal(ImageRatio()));
    return shot;
}

TEST(HiDpiImagesTest, EachImageCoversItsLogicalSizeAtTheRatio)
{
    const int r = ImageRatio();
    for (int id : {IDB_MAX, IDB_MAX_PRESSED, IDB_MIN, IDB_MIN_PRESSED, IDB_RESTORE, IDB_RESTORE_PRESSED}) {
        const QPixmap bitmap = LoadBitmapResource(id, qApp->devicePixelRatio());
        EXPECT_EQ(bitmap.size(), QSize(31, 22) * r) << id;
        EXPECT_EQ(bitmap.deviceIndependentSize(), QSizeF(31, 22)) << id;
    }
    EXPECT_EQ(LoadBitmapResource(IDB_TITLE_BG, qApp->devicePixelRatio()).deviceIndependentSize(), QSizeF(159, 95));
    for (int id : {IDI_CLOSE, IDI_CLOSE_HOT}) {
        const QPixmap icon = LoadIconResource(id).pixmap(QSize(43, 22), qApp->devicePixelRatio());
        EXPECT_EQ(icon.size(), QSize(43, 22) * r) << id;
        EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(43, 22)) << id;
    }
}

class HiDpiMainWindowTest : public testing::Test
{
protected:
    HiDpiMainWindowTest()
    {
        m_dlg.resize(kDefaultWindowWidth, kDefaultWindowHeight);
        m_dlg.show();
    }

    CVelmoraDlg m_dlg;
};

TEST_F(HiDpiMainWindowTest, StripAndButtonsShowTheImagesDrawnForTheRatio)
{
    const int r = ImageRatio();
    const QImage shot = Shot(m_dlg);
    ASSERT_EQ(shot.size(), QSize(kDefaultWindowWidth, kDefaultWindowHeight) * r);

    // Left of the buttons each device row of the strip is its bitmap's row.
    const QImage title = Bitmap(IDB_TITLE_BG);
    for (int y = 0; y < kTitleBarHeight * r; ++y)
        for (int x = 0; x < (kDefaultWindowWidth - 105) * r; ++x)
            ASSERT_EQ(shot.pixel(x, y) & RGB_MASK, title.pixel(0, y) & RGB_MASK) << "device row " << y << " x " << x;

    // The buttons keep their logical places and show their images whole.
    EXPECT_EQ(m_dlg.m_btnClose.geometry(), QRect(892, 0, 43, 22));
    EXPECT_EQ(m_dlg.m_btnMax.geometry(), QRect(861, 0, 31, 22));
    EXPECT_EQ(m_dlg.m_btnMin.geometry(), QRect(830, 0, 31, 22));
    EXPECT_EQ(Part(shot, m_dlg.m_btnClose.geometry()), Icon(IDI_CLOSE));
    EXPECT_EQ(Part(shot, m_dlg.m_btnMax.geometry()), Bitmap(IDB_MAX));
    EXPECT_EQ(Part(shot, m_dlg.m_btnMin.geometry()), Bitmap(IDB_MIN));
}

TEST_F(HiDpiMainWindowTest, PressedRestoreAndHotImagesToo)
{
    m_dlg.m_btnMin.setDown(true);
    m_dlg.m_btnClose.setDown(true);
    m_dlg.ChangeBtn();
    const QImage shot = Shot(m_dlg);
    EXPECT_EQ(Part(shot, m_dlg.m_btnMin.geometry()), Bitmap(IDB_MIN_PRESSED));
    EXPECT_EQ(Part(shot, m_dlg.m_btnClose.geometry()), Icon(IDI_CLOSE_HOT));
    EXPECT_EQ(Part(shot, m_dlg.m_btnRestore.geometry()), Bitmap(IDB_RESTORE));
    m_dlg.m_btnRestore.setDown(true);
    EXPECT_EQ(Rgb32(m_dlg.m_btnRestore.grab().toImage()), Bitmap(IDB_RESTORE_PRESSED));
}

TEST(HiDpiLoginWindowTest, CloseButtonShowsTheIconDrawnForTheRatio)
{
    CDlgLogin dlg;
    dlg.resize(800, 600);
    dlg.show();
    const QImage shot = Shot(dlg);
    EXPECT_EQ(dlg.m_btnClose.geometry(), QRect(757, 0, 43, 22));
    EXPECT_EQ(Part(shot, dlg.m_btnClose.geometry()), Icon(IDI_CLOSE));
    const QImage title = Bitmap(IDB_TITLE_BG);
    for (int y = 0; y < kTitleBarHeight * ImageRatio(); ++y)
        ASSERT_EQ(shot.pixel(100, y) & RGB_MASK, title.pixel(0, y) & RGB_MASK) << "device row " << y;
}

}  // namespace
}  // namespace quillon
