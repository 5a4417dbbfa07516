/*
 * Checks CDlgLogin, the frameless login window, shown offscreen with a ChromeLoginHandle browser
 * on the fake engine. It covers the layout of its strip, close button and browser area across
 * resizes, and its close icons. Every way of closing it (the button, a close request, the window
 * menu) must only hide it, while the browser gets no close request, load or request. Escape and
 * Enter leave it open, a double click on the strip does not resize it, and dragging the strip
 * moves it.
 */
#include "clients/chrome_login_handle.h"
#include "engine/fake/fake_engine.h"
#include "windows/cdlg_login.h"
#include "windows/layout.h"
#include "windows/resource.h"
#include "windows/resource_loader.h"
#include "strip_drag.h"
#include "traced.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// The login window, shown offscreen as the page's Login shows it, with the
// login browser on the fake engine.
class LoginWindowTest : public testing::Test
{
protected:
    LoginWindowTest()
    {
        // The browser is created at the default size, and the resize to 800 by 600 that follows
        // must carry the browser window along, as the layout test's geometry shows.
        m_dlg.resize(kDefaultWindowWidth, kDefaultWindowHeight);
        m_engine.CreateBrowser(&m_dlg, BrowserArea(m_dlg.rect()), std::make_shared<ChromeLoginHandle>(), QString(),
                               false);
        m_dlg.resize(800, 600);
        m_dlg.show();
        m_dlg.activateWindow();
    }

    FakeBrowser& Browser() { return *m_engine.browsers[0].browser; }

    // Nothing was asked of the login browser.
    bool BrowserUntouched()
    {
        // Any close request or any kind of load counts as touching the browser.
        return Browser().closeRequests.empty() && Browser().mainFrame->loadedUrls.empty()
            && Browser().mainFrame->loadedStrings.empty() && Browser().mainFrame->loadedRequests.empty();
    }

    FakeEngine m_engine;
    CDlgLogin m_dlg;
};

TEST_F(LoginWindowTest, HasTheStripButtonHiddenTitleAndBrowserBelow)
{
    EXPECT_TRUE(m_dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(m_dlg.windowTitle(), QStringLiteral("登录"));
    // At 800 wide the 43-pixel button sits at 800 - 43 = 757; the browser starts at row 28, below
    // the 22-pixel strip, leaving 600 - 28 = 572 rows.
    EXPECT_EQ(m_dlg.m_btnClose.geometry(), QRect(757, 0, 43, 22));
    EXPECT_EQ(m_dlg.m_staticTitle.geometry(), QRect(0, 0, 100, 22));
    EXPECT_EQ(m_dlg.m_staticTitle.text(), QStringLiteral("登录"));
    EXPECT_FALSE(m_dlg.m_staticTitle.isVisible());
    EXPECT_EQ(Browser().window->geometry(), QRect(0, 28, 800, 572));
    // It is no main window: a later start must not pick it.
    EXPECT_FALSE(m_dlg.property("qandor").isValid());

    m_dlg.resize(935, 650);
    // At 935 by 650: 935 - 43 = 892 for the button, 650 - 28 = 622 rows for the browser.
    EXPECT_EQ(m_dlg.m_btnClose.geometry(), QRect(892, 0, 43, 22));
    EXPECT_EQ(Browser().window->geometry(), QRect(0, 28, 935, 622));
}

TEST_F(LoginWindowTest, ResizesSilently)
{
    // An empty trace means resizing writes no trace line.
    EXPECT_EQ(Traced([&] { m_dlg.resize(700, 500); }), "");
}

TEST_F(LoginWindowTest, CloseButtonShowsTheCloseIcons)
{
    // Both images are converted to RGB32 so pixels compare whatever format the grab or icon had.
    const auto image = [](QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto icon = [](int id) {
        return LoadIconResource(id).pixmap(QSize(43, 22)).toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(image(m_dlg.m_btnClose), icon(IDI_CLOSE));
    // Held down, the button must show the hot icon.
    m_dlg.m_btnClose.setDown(true);
    EXPECT_EQ(image(m_dlg.m_btnClose), icon(IDI_CLOSE_HOT));
}

TEST_F(LoginWindowTest, EscapeAndEnterLeaveItOpen)
{
    // Key clicks only reach an active window, so wait until it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dlg));
    for (QWidget* target : {static_cast<QWidget*>(&m_dlg), static_cast<QWidget*>(&m_dlg.m_btnClose)}) {
        target->setFocus();
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(target, key);
            EXPECT_TRUE(m_dlg.isVisible()) << key;
        }
    }
    EXPECT_TRUE(BrowserUntouched());
}

TEST_F(LoginWindowTest, CloseButtonHidesAndKeepsTheBrowser)
{
    QTest::mouseClick(&m_dlg.m_btnClose, Qt::LeftButton);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_TRUE(BrowserUntouched());
    m_dlg.show();
    EXPECT_EQ(Browser().window->geometry(), QRect(0, 28, 800, 572));
}

TEST_F(LoginWindowTest, CloseRequestHidesAndKeepsTheBrowser)
{
    m_dlg.close();
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_TRUE(BrowserUntouched());
    // The global login handle remains and is not marked closing, so the browser lives on for a
    // later show.
    EXPECT_NE(g_pLoginHandle, nullptr);
    EXPECT_FALSE(g_pLoginHandle->IsClosing());
}

TEST_F(LoginWindowTest, RightClickOnTheStripOpensTheWindowMenuWhoseCloseHides)
{
    // Row 10 lies inside the 22-pixel strip.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(300, 10), m_dlg.mapToGlobal(QPoint(300, 10)));
    QApplication::sendEvent(&m_dlg, &event);
    QMenu* menu = m_dlg.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("关闭(&C)\tAlt+F4"));
    menu->actions().first()->trigger();
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_TRUE(BrowserUntouched());
}

TEST_F(LoginWindowTest, DraggingTheStripMovesItAndDoubleClickDoesNotResize)
{
    const QRect start = m_dlg.geometry();
    // A double click on the strip leaves the geometry exactly as it was.
    QTest::mouseDClick(&m_dlg, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(m_dlg.geometry(), start);

    DragStrip(m_dlg, QPoint(300, 10), QPoint(250, 40));
    // Dragging from (300, 10) to (250, 40) moves the window by (-50, 30).
    EXPECT_EQ(m_dlg.geometry(), start.translated(-50, 30));
}

}  // namespace
}  // namespace quillon
