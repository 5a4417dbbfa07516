#include "windows/resource.h"
#include "windows/resource_loader.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace quillon {
namespace {

QImage Bitmap(int id)
{
    return LoadBitmapResource(id).toImage();
}

QImage Icon(int id, QSize size)
{
    return LoadIconResource(id).pixmap(size).toImage();
}

QRgb Rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & RGB_MASK;
}

bool Lighter(QRgb a, QRgb b)
{
    return qRed(a) >= qRed(b) && qGreen(a) >= qGreen(b) && qBlue(a) >= qBlue(b) && a != b;
}

constexpr QRgb kSign = 0xD6EEF8;
constexpr QRgb kWhite = 0xFFFFFF;

// The title strip is stretched sideways: each of its rows is one colour.
void ExpectEveryRowOneColour(const QImage& title)
{
    for (int y = 0; y < title.height(); ++y) {
        for (int x = 1; x < title.width(); ++x) {
            ASSERT_EQ(Rgb(title, x, y), Rgb(title, 0, y)) << "row " << y << " column " << x;
        }
    }
}

TEST(ResourceImagesTest, TitleGradientHasItsRowsAndOneColourPerRow)
{
    const QImage title = Bitmap(IDB_TITLE_BG);
    ASSERT_EQ(title.size(), QSize(159, 95));
    ExpectEveryRowOneColour(title);
    EXPECT_EQ(Rgb(title, 0, 0), 0x3D9BD2u);
    EXPECT_EQ(Rgb(title, 0, 1), 0x1B89CAu);
    EXPECT_EQ(Rgb(title, 0, 93), 0x117DBEu);
    EXPECT_EQ(Rgb(title, 0, 94), 0x1077B5u);
    // From row 1 it darkens gradually: no channel ever gets lighter, and no
    // step is a jump.
    for (int y = 2; y <= 93; ++y) {
        const QRgb above = Rgb(title, 0, y - 1), here = Rgb(title, 0, y);
        EXPECT_TRUE(Lighter(above, here) || above == here) << "row " << y;
        EXPECT_LE(qRed(above) - qRed(here) + qGreen(above) - qGreen(here) + qBlue(above) - qBlue(here), 8)
            << "row " << y;
    }
    EXPECT_TRUE(Lighter(Rgb(title, 0, 93), Rgb(title, 0, 94)));
    // The last row of the visible strip lies inside the gradient.
    EXPECT_TRUE(Lighter(0x1B89CA, Rgb(title, 0, 27)));
    EXPECT_TRUE(Lighter(Rgb(title, 0, 27), 0x117DBE));
}

struct Button
{
    const char* name;
    int normal;
    int pressed;
};

void PrintTo(const Button& button, std::ostream* out)
{
    *out << button.name;
}

class ButtonBitmapTest : public testing::TestWithParam<Button>
{
};

// A button blends into the strip: the strip's own rows as background, set off
// by a lighter left and a darker right column; pressed, a lighter background
// between the same columns.
TEST_P(ButtonBitmapTest, BlendsIntoTheStripBetweenItsEdgeColumns)
{
    const QImage title = Bitmap(IDB_TITLE_BG);
    const QImage normal = Bitmap(GetParam().normal);
    const QImage pressed = Bitmap(GetParam().pressed);
    ASSERT_EQ(normal.size(), QSize(31, 22));
    ASSERT_EQ(pressed.size(), QSize(31, 22));
    for (int y = 0; y < 22; ++y) {
        const QRgb strip = Rgb(title, 0, y);
        EXPECT_EQ(Rgb(normal, 1, y), strip) << "row " << y;
        EXPECT_EQ(Rgb(normal, 29, y), strip) << "row " << y;
        EXPECT_TRUE(Lighter(Rgb(normal, 0, y), strip)) << "row " << y;
        EXPECT_TRUE(Lighter(strip, Rgb(normal, 30, y))) << "row " << y;
        EXPECT_TRUE(Lighter(Rgb(pressed, 1, y), strip)) << "row " << y;
        EXPECT_EQ(Rgb(pressed, 0, y), Rgb(normal, 0, y)) << "row " << y;
        EXPECT_EQ(Rgb(pressed, 30, y), Rgb(normal, 30, y)) << "row " << y;
    }
    const auto signPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += Rgb(image, x, y) == kSign;
        return count;
    };
    EXPECT_GT(signPixels(normal), 10);
    EXPECT_EQ(signPixels(pressed), signPixels(normal));
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonBitmapTest,
                         testing::Values(Button{"Max", IDB_MAX, IDB_MAX_PRESSED}, Button{"Min", IDB_MIN, IDB_MIN_PRESSED},
                                         Button{"Restore", IDB_RESTORE, IDB_RESTORE_PRESSED}),
                         [](const testing::TestParamInfo<Button>& info) { return info.param.name; });

TEST(ResourceImagesTest, SignsDifferFromEachOther)
{
    EXPECT_NE(Bitmap(IDB_MAX), Bitmap(IDB_MIN));
    EXPECT_NE(Bitmap(IDB_MAX), Bitmap(IDB_RESTORE));
    EXPECT_NE(Bitmap(IDB_MIN), Bitmap(IDB_RESTORE));
}

TEST(ResourceImagesTest, CloseIconIsAWhiteCrossOnTheStrip)
{
    const QImage title = Bitmap(IDB_TITLE_BG);
    const QImage icon = Icon(IDI_CLOSE, {43, 22});
    ASSERT_EQ(icon.size(), QSize(43, 22));
    for (int y = 0; y < 22; ++y) {
        EXPECT_EQ(Rgb(icon, 1, y), Rgb(title, 0, y)) << "row " << y;
        EXPECT_TRUE(Lighter(Rgb(icon, 0, y), Rgb(title, 0, y))) << "row " << y;
        EXPECT_TRUE(Lighter(Rgb(title, 0, y), Rgb(icon, 42, y))) << "row " << y;
    }
    EXPECT_EQ(Rgb(icon, 21, 10), kWhite);
}

TEST(ResourceImagesTest, HotCloseIconRunsFromRedToTheStripsBlue)
{
    const QImage title = Bitmap(IDB_TITLE_BG);
    const QImage icon = Icon(IDI_CLOSE_HOT, {43, 22});
    ASSERT_EQ(icon.size(), QSize(43, 22));
    EXPECT_EQ(Rgb(icon, 0, 0), 0xC52B13u);
    EXPECT_EQ(Rgb(icon, 42, 0), 0xC52B13u);
    EXPECT_EQ(Rgb(icon, 0, 21), Rgb(title, 0, 21));
    EXPECT_EQ(Rgb(icon, 21, 10), kWhite);
}

TEST(ResourceImagesTest, ApplicationIconHasThreeSizesWithTransparentCorners)
{
    const QIcon icon = LoadIconResource(IDI_APP);
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {256, 48, 24}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        // The sign's centre: white, softened by its smooth edge at the smallest size.
        EXPECT_GE(qRed(image.pixel(size / 2, size / 2)), 0xE0) << size;
    }
}

// The images drawn for a device pixel ratio of 2: twice as many pixels each
// way, and, taken as logical pixels, the same picture in the same colours.
QImage SharpBitmap(int id)
{
    const QPixmap pixmap = LoadBitmapResource(id, 2.0);
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0) << id;
    return pixmap.toImage();
}

QImage SharpIcon(int id)
{
    const QPixmap pixmap = LoadIconResource(id).pixmap(QSize(43, 22), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(86, 44)) << id;
    return pixmap.toImage();
}

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The device pixels of `sharp` whose colour is not that of the logical pixel
// of `plain` they lie in: further apart than `tolerance` in some channel, as a
// gradient drawn in finer steps may be by half a step.
int PixelsApart(const QImage& plain, const QImage& sharp, int tolerance = 2)
{
    EXPECT_EQ(sharp.size(), plain.size() * 2);
    int apart = 0;
    for (int y = 0; y < sharp.height(); ++y)
        for (int x = 0; x < sharp.width(); ++x)
            apart += Distance(Rgb(sharp, x, y), Rgb(plain, x / 2, y / 2)) > tolerance;
    return apart;
}

int Count(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += Rgb(image, x, y) == colour;
    return count;
}

TEST(ResourceImagesTest, SharpTitleHasTheSameLinesAndAFinerGradient)
{
    const QImage title = SharpBitmap(IDB_TITLE_BG);
    ASSERT_EQ(title.size(), QSize(318, 190));
    ExpectEveryRowOneColour(title);
    EXPECT_EQ(Rgb(title, 0, 0), 0x3D9BD2u);
    EXPECT_EQ(Rgb(title, 0, 1), 0x3D9BD2u);
    EXPECT_EQ(Rgb(title, 0, 2), 0x1B89CAu);
    EXPECT_EQ(Rgb(title, 0, 187), 0x117DBEu);
    EXPECT_EQ(Rgb(title, 0, 188), 0x1077B5u);
    EXPECT_EQ(Rgb(title, 0, 189), 0x1077B5u);
    EXPECT_EQ(PixelsApart(Bitmap(IDB_TITLE_BG), title), 0);
}

TEST(ResourceImagesTest, SharpButtonsAreTheButtonsDrawnAtTwiceTheResolution)
{
    for (int id : {IDB_MAX, IDB_MAX_PRESSED, IDB_MIN, IDB_MIN_PRESSED, IDB_RESTORE, IDB_RESTORE_PRESSED}) {
        const QImage plain = Bitmap(id), sharp = SharpBitmap(id);
        EXPECT_EQ(PixelsApart(plain, sharp), 0) << id;
        EXPECT_EQ(Count(sharp, kSign), 4 * Count(plain, kSign)) << id;
    }
}

TEST(ResourceImagesTest, SharpCloseIconsHaveAFinerCrossInTheSamePlace)
{
    for (int id : {IDI_CLOSE, IDI_CLOSE_HOT}) {
        const QImage plain = Icon(id, {43, 22}), sharp = SharpIcon(id);
        const int white = Count(plain, kWhite);
        // The cross's diagonal edges fall on device pixels now: one device
        // pixel at each end of every other row changes sides, and the cross
        // keeps its area to within a tenth. (The hot icon's red gradient has
        // steps of 8.)
        EXPECT_EQ(white, 34) << id;
        EXPECT_EQ(PixelsApart(plain, sharp, id == IDI_CLOSE_HOT ? 4 : 2), 30) << id;
        EXPECT_NEAR(Count(sharp, kWhite), 4 * white, 0.1 * 4 * white) << id;
        // Nothing of the cross outside its 10 by 9 logical pixels at (17, 6).
        for (int y = 0; y < sharp.height(); ++y) {
            for (int x = 0; x < sharp.width(); ++x) {
                if (Rgb(sharp, x, y) == kWhite) {
                    ASSERT_TRUE(QRect(34, 12, 20, 18).contains(x, y)) << id << " " << x << "," << y;
                }
            }
        }
    }
    EXPECT_EQ(Rgb(SharpIcon(IDI_CLOSE_HOT), 0, 0), 0xC52B13u);
    EXPECT_EQ(Rgb(SharpIcon(IDI_CLOSE_HOT), 85, 43), Rgb(SharpBitmap(IDB_TITLE_BG), 0, 43));
}

TEST(ResourceImagesTest, AboutMenuText)
{
    EXPECT_EQ(LoadStringResource(IDS_ABOUT_MENU), QStringLiteral("关于 Quillon(&A)..."));
}

TEST(ResourceImagesTest, UnknownIdsGiveNothing)
{
    EXPECT_TRUE(LoadBitmapResource(IDI_APP).isNull());
    EXPECT_TRUE(LoadBitmapResource(IDI_APP, 2.0).isNull());
    EXPECT_TRUE(LoadIconResource(IDB_TITLE_BG).isNull());
    EXPECT_TRUE(LoadStringResource(IDB_TITLE_BG).isEmpty());
}

}  // namespace
}  // namespace quillon
