/*
 * Tests ResizeWithinScreen against the primary screen's available area. A side beyond that area is
 * cut to it and a size within it stays as asked. Zero and negative sizes end as a plain
 * QWidget::resize leaves them.
 */
#include "platform/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <climits>

namespace quillon {
namespace {

QSize Area()
{
    // The tests need a primary screen; its available area leaves out what the desktop reserves,
    // such as panels.
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

TEST(WindowPlacementTest, ASizeBeyondTheScreenIsCutToItsAvailableArea)
{
    const QSize area = Area();
    const struct
    {
        QSize asked;
        QSize expected;
    } cases[] = {
        {{INT_MAX, INT_MAX}, area},
        {{10000, 10000}, area},
        {{area.width() + 1, 300}, {area.width(), 300}},
        {{300, area.height() + 1}, {300, area.height()}},
        {area, area},
        {{400, 300}, {400, 300}},
        {{1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        QWidget window;
        ResizeWithinScreen(&window, c.asked.width(), c.asked.height());
        EXPECT_EQ(window.size(), c.expected) << c.asked.width() << "x" << c.asked.height();
    }
}

TEST(WindowPlacementTest, ZeroAndNegativeSizesReachTheWindowAsTheyAre)
{
    for (const QSize asked : {QSize(0, 0), QSize(-5, -7), QSize(0, 300), QSize(INT_MIN, INT_MIN)}) {
        QWidget window;
        QWidget plain;
        // Both start at the same size, and the check is against whatever QWidget itself makes of
        // the asked size, with its own limits.
        window.resize(200, 100);
        plain.resize(200, 100);
        ResizeWithinScreen(&window, asked.width(), asked.height());
        plain.resize(asked);
        EXPECT_EQ(window.size(), plain.size()) << asked.width() << "x" << asked.height();
    }
}

}  // namespace
}  // namespace quillon
