/*
 * Drives the frameless main window offscreen through Qt Test: its construction, the button row
 * that follows every size change, enlarging and restoring, minimising, the three ways of closing,
 * the window menu, the About box, the painted strip and button images, and dragging. The fixture
 * owns a fake engine, the main window and a plain login widget. CreateBrowsers attaches the main
 * browser and the login browser, and tests that skip it exercise the window with no clients.
 * Traced captures the trace text a call writes, so tests compare the exact lines the size handler
 * and ChangeBtn emit.
 */
#include "clients/chrome_back_handle.h"
#include "clients/chrome_login_handle.h"
#include "engine/fake/fake_engine.h"
#include "windows/cabout_dlg.h"
#include "windows/cvelmora_dlg.h"
#include "windows/layout.h"
#include "windows/resource.h"
#include "windows/resource_loader.h"
#include "strip_drag.h"
#include "traced.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace quillon {
namespace {

QRgb Rgb(const QImage& image, int x, int y)
{
    // Drops the alpha channel so pixels compare by colour alone, whatever alpha the grab or the
    // resource bitmap carries.
    return image.pixel(x, y) & RGB_MASK;
}

// The main window, shown offscreen, with both browsers on the fake engine.
class MainWindowTest : public testing::Test
{
protected:
    void CreateBrowsers()
    {
        // The main browser is created first, so it is browsers[0] and the login browser is
        // browsers[1]; MainBrowser and LoginBrowser rely on that order. Its area comes from
        // BrowserArea applied to the window's rectangle.
        m_engine.CreateBrowser(&m_dlg, BrowserArea(m_dlg.rect()), std::make_shared<ChromeBackHandle>(m_engine),
                               QString(), true);
        m_engine.CreateBrowser(&m_loginDlg, {}, std::make_shared<ChromeLoginHandle>(), QString(), false);
    }

    void Show(int width = kDefaultWindowWidth, int height = kDefaultWindowHeight)
    {
        m_dlg.resize(width, height);
        m_dlg.show();
    }

    FakeBrowser& MainBrowser() { return *m_engine.browsers[0].browser; }
    FakeBrowser& LoginBrowser() { return *m_engine.browsers[1].browser; }

    std::string Resize(int width, int height)
    {
        // Returns the trace text written while the resize runs, which includes the size handler's
        // own lines.
        return Traced([&] { m_dlg.resize(width, height); });
    }

    // Declared before both windows, so it is destroyed after them when members are destroyed in
    // reverse order.
    FakeEngine m_engine;
    QWidget m_loginDlg;
    CVelmoraDlg m_dlg;
};

TEST_F(MainWindowTest, IsFramelessAndMarkedFromConstruction)
{
    EXPECT_TRUE(m_dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(m_dlg.isWindow());
    EXPECT_EQ(m_dlg.property("qandor").toInt(), 1999);
    EXPECT_EQ(m_dlg.windowTitle(), QStringLiteral("Quillon"));
    EXPECT_EQ(m_dlg.windowIcon().availableSizes(), LoadIconResource(IDI_APP).availableSizes());
    EXPECT_FALSE(m_dlg.windowIcon().isNull());
    // m_bMaximized starts at 0 before the window is ever shown.
    EXPECT_EQ(m_dlg.m_bMaximized, 0);
}

// One size to resize to, and the x at which the close, enlarge/restore and minimise buttons must
// then start.
struct Layout
{
    int width;
    int height;
    int closeX;
    int sizeX;
    int minX;
};

// gtest names a case by what this prints: the same in every build.
void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.width << 'x' << layout.height;
}

class MainWindowLayoutTest : public MainWindowTest, public testing::WithParamInterface<Layout>
{
};

TEST_P(MainWindowLayoutTest, ButtonsAndBrowserFollowEverySizeChange)
{
    CreateBrowsers();
    Show(400, 300);
    const Layout layout = GetParam();
    const std::string trace = Resize(layout.width, layout.height);

    // The buttons sit flush at the top right. Close is 43 wide and the others 31. For 935 wide,
    // close starts at 935-43=892, enlarge and restore share 892-31=861, and minimise is at
    // 861-31=830.
    EXPECT_EQ(m_dlg.m_btnClose.geometry(), QRect(layout.closeX, 0, 43, 22));
    EXPECT_EQ(m_dlg.m_btnMax.geometry(), QRect(layout.sizeX, 0, 31, 22));
    EXPECT_EQ(m_dlg.m_btnRestore.geometry(), QRect(layout.sizeX, 0, 31, 22));
    EXPECT_EQ(m_dlg.m_btnMin.geometry(), QRect(layout.minX, 0, 31, 22));
    // The browser fills everything below the 28-pixel strip, so 935x650 gives 0,28 935x622.
    const QRect browser(0, 28, layout.width, layout.height - 28);
    EXPECT_EQ(MainBrowser().window->geometry(), browser);
    // The size handler traces its start, then the browser rectangle as x y width height, then its
    // end.
    EXPECT_EQ(trace, "str   =   OnSize start\n str   =   " + std::to_string(browser.x()) + " "
                         + std::to_string(browser.y()) + " " + std::to_string(browser.width()) + " "
                         + std::to_string(browser.height()) + " str   =   OnSize END\n ");
}

// Even the narrow 120x40 window places minimise at 120-105=15, the three buttons taking 43+31+31
// columns.
INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowLayoutTest,
                         testing::Values(Layout{935, 650, 892, 861, 830}, Layout{700, 500, 657, 626, 595},
                                         Layout{1280, 800, 1237, 1206, 1175}, Layout{120, 40, 77, 46, 15}),
                         [](const testing::TestParamInfo<Layout>& info) { return testing::PrintToString(info.param); });

TEST_F(MainWindowTest, WithoutTheMainClientOnlyTheButtonsMove)
{
    Show();
    const std::string trace = Resize(800, 600);
    // Without CreateBrowsers the size handler traces only its start and stops there, yet the close
    // button still moves to 800-43=757.
    EXPECT_EQ(trace, "str   =   OnSize start\n ");
    EXPECT_EQ(m_dlg.m_btnClose.geometry(), QRect(757, 0, 43, 22));
}

TEST_F(MainWindowTest, ChangeBtnEnlargesToTheWorkAreaAndRestoresCentred)
{
    CreateBrowsers();
    Show();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();

    const std::string trace = Traced([&] { m_dlg.ChangeBtn(); });
    // Enlarging takes the work area's width and stretches from the top of the screen down to the
    // work area's bottom edge.
    EXPECT_EQ(m_dlg.geometry(), QRect(0, 0, work.width(), work.y() + work.height()));
    EXPECT_EQ(m_dlg.m_bMaximized, 1);
    EXPECT_TRUE(m_dlg.m_btnRestore.isVisible());
    EXPECT_FALSE(m_dlg.m_btnMax.isVisible());
    // rfind at position 0 checks that the trace begins with ChangeBtn's own start line; the size
    // handler runs inside it and ends just before ChangeBtn's end line.
    EXPECT_EQ(trace.rfind("str   =   ChangeBtn start\n ", 0), 0u) << trace;
    EXPECT_NE(trace.find("str   =   OnSize start\n "), std::string::npos) << trace;
    EXPECT_TRUE(trace.ends_with("str   =   OnSize END\n str   =   ChangeBtn End\n ")) << trace;
    EXPECT_EQ(MainBrowser().window->geometry(), QRect(0, 28, work.width(), work.y() + work.height() - 28));

    m_dlg.ChangeBtn();
    // The second call restores the default 935x650, centred on the work area to within one pixel
    // of rounding, with the enlarge button back at 861.
    EXPECT_EQ(m_dlg.size(), QSize(935, 650));
    EXPECT_LE((m_dlg.geometry().center() - work.center()).manhattanLength(), 1);
    EXPECT_EQ(m_dlg.m_bMaximized, 0);
    EXPECT_FALSE(m_dlg.m_btnRestore.isVisible());
    EXPECT_TRUE(m_dlg.m_btnMax.isVisible());
    EXPECT_EQ(m_dlg.m_btnMax.geometry(), QRect(861, 0, 31, 22));
}

TEST_F(MainWindowTest, EnlargeAndRestoreButtonsAndDoubleClickOnTheStripToggle)
{
    Show();
    QTest::mouseClick(&m_dlg.m_btnMax, Qt::LeftButton);
    EXPECT_EQ(m_dlg.m_bMaximized, 1);
    QTest::mouseClick(&m_dlg.m_btnRestore, Qt::LeftButton);
    EXPECT_EQ(m_dlg.m_bMaximized, 0);
    // A double click on the strip, away from the buttons, toggles the same way the enlarge button
    // does.
    QTest::mouseDClick(&m_dlg, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(m_dlg.m_bMaximized, 1);
    EXPECT_TRUE(m_dlg.m_btnRestore.isVisible());
}

TEST_F(MainWindowTest, MinimiseButtonMinimises)
{
    Show();
    QTest::mouseClick(&m_dlg.m_btnMin, Qt::LeftButton);
    EXPECT_TRUE(m_dlg.isMinimized());
    EXPECT_EQ(m_dlg.m_bMaximized, 0);
}

TEST_F(MainWindowTest, MinimisingAndRestoringTraceTheSizesAndKeepTheLayout)
{
    CreateBrowsers();
    Show();
    const QRect browser = MainBrowser().window->geometry();
    // Minimising traces a 0-by-0 client area, giving a browser 0 wide and -28 high. The browser
    // and the buttons still keep their geometry, and restoring traces the full 935x622 area again.
    EXPECT_EQ(Traced([&] { m_dlg.showMinimized(); }),
              "str   =   OnSize start\n str   =   0 28 0 -28 str   =   OnSize END\n ");
    EXPECT_EQ(MainBrowser().window->geometry(), browser);
    EXPECT_EQ(m_dlg.m_btnClose.geometry(), QRect(892, 0, 43, 22));
    EXPECT_EQ(Traced([&] { m_dlg.showNormal(); }),
              "str   =   OnSize start\n str   =   0 28 935 622 str   =   OnSize END\n ");
    EXPECT_EQ(MainBrowser().window->geometry(), browser);
}

// How often the window asked for the end of the program once `action` has
// run in the event loop.
int QuitRequestsAfter(CVelmoraDlg& dlg, const std::function<void()>& action)
{
    // The spy exists before the action is queued on a zero timer, so a signal emitted while the
    // action runs is counted. qWaitFor then spins the loop up to its default timeout, and 0 comes
    // back when no request arrived.
    QSignalSpy quit(&dlg, &CVelmoraDlg::quitRequested);
    QTimer::singleShot(0, action);
    return QTest::qWaitFor([&] { return !quit.isEmpty(); }) ? int(quit.size()) : 0;
}

// A named way of closing the window; the name becomes the test case's name.
struct CloseWay
{
    const char* name;
    std::function<void(CVelmoraDlg&)> close;
};

void PrintTo(const CloseWay& way, std::ostream* out)
{
    *out << way.name;
}

class MainWindowCloseTest : public MainWindowTest, public testing::WithParamInterface<CloseWay>
{
};

TEST_P(MainWindowCloseTest, AsksBothBrowsersToCloseAndForTheEnd)
{
    CreateBrowsers();
    Show();
    // Whichever way the window closes, each browser gets exactly one close request carrying true,
    // and quitRequested fires once.
    EXPECT_EQ(QuitRequestsAfter(m_dlg, [this] { GetParam().close(m_dlg); }), 1);
    EXPECT_EQ(LoginBrowser().closeRequests, std::vector<bool>{true});
    EXPECT_EQ(MainBrowser().closeRequests, std::vector<bool>{true});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MainWindowCloseTest,
    testing::Values(CloseWay{"CloseButton", [](CVelmoraDlg& dlg) { QTest::mouseClick(&dlg.m_btnClose, Qt::LeftButton); }},
                    CloseWay{"CloseRequest", [](CVelmoraDlg& dlg) { dlg.close(); }},
                    CloseWay{"MenuClose",
                             [](CVelmoraDlg& dlg) {
                                 // Opens the window menu on the strip and triggers the entry whose
                                 // text starts with the close label, the one that also shows
                                 // Alt+F4.
                                 QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 10),
                                                         dlg.mapToGlobal(QPoint(100, 10)));
                                 QApplication::sendEvent(&dlg, &event);
                                 for (QAction* action : dlg.findChild<QMenu*>()->actions()) {
                                     if (action->text().startsWith(QStringLiteral("关闭")))
                                         action->trigger();
                                 }
                             }}),
    [](const testing::TestParamInfo<CloseWay>& info) { return info.param.name; });

TEST_F(MainWindowTest, CloseSkipsABrowserAlreadyClosingAndStillAsksForTheEnd)
{
    CreateBrowsers();
    Show();
    // The login client has already started closing its browser, so the window sends that browser
    // no request of its own but still asks for the end.
    g_pLoginHandle->DoClose(*g_pLoginHandle->GetBrowser());
    EXPECT_EQ(QuitRequestsAfter(m_dlg, [this] { m_dlg.close(); }), 1);
    EXPECT_TRUE(LoginBrowser().closeRequests.empty());
    EXPECT_EQ(MainBrowser().closeRequests, std::vector<bool>{true});
}

TEST_F(MainWindowTest, CloseWithoutClientsStillAsksForTheEnd)
{
    Show();
    // With no browsers at all, the quit request still comes exactly once.
    EXPECT_EQ(QuitRequestsAfter(m_dlg, [this] { m_dlg.close(); }), 1);
}

QStringList MenuTexts(const QMenu& menu)
{
    // A separator is listed as - and a disabled entry gets (off) appended, so one list checks both
    // wording and enabled state.
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return texts;
}

QMenu* OpenMenuAt(CVelmoraDlg& dlg, QPoint pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, dlg.mapToGlobal(pos));
    QApplication::sendEvent(&dlg, &event);
    // The menu is looked up as a child of the window; nullptr means the event opened none.
    return dlg.findChild<QMenu*>();
}

TEST_F(MainWindowTest, RightClickOnTheStripOpensTheWindowMenu)
{
    Show();
    QMenu* menu = OpenMenuAt(m_dlg, QPoint(200, 12));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // In the normal state the first entry, which restores, is disabled. Once enlarged, it is
    // enabled and the enlarge entry is disabled instead.
    EXPECT_EQ(MenuTexts(*menu), (QStringList{QStringLiteral("还原(&R) (off)"), QStringLiteral("最小化(&N)"),
                                             QStringLiteral("最大化(&X)"), QStringLiteral("-"),
                                             QStringLiteral("关闭(&C)\tAlt+F4"), QStringLiteral("-"),
                                             QStringLiteral("关于 Quillon(&A)...")}));
    menu->close();
    // Runs pending deferred deletions so that a menu scheduled for deletion on closing is gone
    // before findChild searches again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    m_dlg.ChangeBtn();
    menu = OpenMenuAt(m_dlg, QPoint(200, 12));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuTexts(*menu).mid(0, 3), (QStringList{QStringLiteral("还原(&R)"), QStringLiteral("最小化(&N)"),
                                                       QStringLiteral("最大化(&X) (off)")}));
    menu->actions().first()->trigger();
    EXPECT_EQ(m_dlg.m_bMaximized, 0);
}

TEST_F(MainWindowTest, RightClickOnAButtonOpensNoMenu)
{
    Show();
    // A right-click on a button goes to the button, not to the strip, so no menu is created.
    EXPECT_EQ(OpenMenuAt(m_dlg, m_dlg.m_btnClose.geometry().center()), nullptr);
}

TEST_F(MainWindowTest, AltSpaceOpensTheWindowMenu)
{
    Show();
    m_dlg.activateWindow();
    // Waits for activation so the key press is delivered to an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dlg));
    QTest::keyClick(&m_dlg, Qt::Key_Space, Qt::AltModifier);
    QMenu* menu = m_dlg.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("关于 Quillon(&A)..."));
}

// Finds a visible top-level About box, or returns nullptr once the box has ended.
CAboutDlg* OpenAboutBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* about = qobject_cast<CAboutDlg*>(widget); about && about->isVisible())
            return about;
    }
    return nullptr;
}

// Chooses the About entry and hands the box to `inspect` while the entry's
// handler waits for it; `inspect` must end the box.
void RunAboutEntry(CVelmoraDlg& dlg, const std::function<void(CAboutDlg&)>& inspect)
{
    QMenu* menu = OpenMenuAt(dlg, QPoint(200, 12));
    ASSERT_NE(menu, nullptr);
    bool inspected = false;
    // The entry's handler waits inside the box, so the inspection is queued on a zero timer that
    // fires while the box runs. A failing ASSERT here leaves only the lambda, and inspected
    // records whether it got that far.
    QTimer::singleShot(0, [&] {
        CAboutDlg* about = OpenAboutBox();
        ASSERT_NE(about, nullptr);
        inspected = true;
        inspect(*about);
    });
    menu->actions().last()->trigger();
    EXPECT_TRUE(inspected);
    // Once trigger returns, the box must have ended and no About box may be visible.
    EXPECT_EQ(OpenAboutBox(), nullptr);
}

TEST_F(MainWindowTest, AboutEntryRunsAFreshBoxEachTime)
{
    Show();
    const CAboutDlg* first = nullptr;
    RunAboutEntry(m_dlg, [&](CAboutDlg& about) {
        first = &about;
        about.setWindowTitle(QStringLiteral("changed"));
        about.reject();
    });
    RunAboutEntry(m_dlg, [&](CAboutDlg& about) {
        // The title changed in the first box is back to its default here, so each run builds a
        // fresh box.
        EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 Velmora"));
        about.accept();
    });
    EXPECT_NE(first, nullptr);
    // Only the handler waited: the main window was never blocked.
    EXPECT_TRUE(m_dlg.isEnabled());
    EXPECT_FALSE(m_dlg.testAttribute(Qt::WA_ShowModal));
}

TEST_F(MainWindowTest, StripIsTheTitleBitmapStretchedAtEveryWidth)
{
    const QImage title = LoadBitmapResource(IDB_TITLE_BG).toImage();
    Show();
    // Widths range from narrow to wide. The last 105 columns hold the three buttons (43+31+31) and
    // are skipped.
    for (int width : {159, 300, 935, 1500}) {
        m_dlg.resize(width, 200);
        const QImage strip = m_dlg.grab().toImage();
        ASSERT_EQ(strip.width(), width);
        // Left of the buttons every column of a row shows the row's colour.
        for (int y : {0, 1, 27})
            for (int x = 0; x < width - 105; ++x)
                ASSERT_EQ(Rgb(strip, x, y), Rgb(title, 0, y)) << "width " << width << " row " << y << " x " << x;
    }
}

TEST_F(MainWindowTest, ButtonsShowTheirImagesForTheirState)
{
    Show();
    // Both sides are converted to one format so the grab and the resource compare pixel for pixel;
    // the close button compares with an icon drawn at 43x22, the others with bitmaps.
    const auto image = [](QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto bitmap = [](int id) { return LoadBitmapResource(id).toImage().convertToFormat(QImage::Format_RGB32); };
    const auto icon = [](int id) {
        return LoadIconResource(id).pixmap(QSize(43, 22)).toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(image(m_dlg.m_btnMax), bitmap(IDB_MAX));
    EXPECT_EQ(image(m_dlg.m_btnMin), bitmap(IDB_MIN));
    EXPECT_EQ(image(m_dlg.m_btnClose), icon(IDI_CLOSE));

    // A held-down button shows its pressed image, and close shows its hot icon instead.
    m_dlg.m_btnMax.setDown(true);
    m_dlg.m_btnClose.setDown(true);
    EXPECT_EQ(image(m_dlg.m_btnMax), bitmap(IDB_MAX_PRESSED));
    EXPECT_EQ(image(m_dlg.m_btnClose), icon(IDI_CLOSE_HOT));
    m_dlg.m_btnMax.setDown(false);
    m_dlg.m_btnClose.setDown(false);

    m_dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dlg));
    // Focus alone gives minimise its pressed image, while enlarge, without focus, keeps its plain
    // one.
    m_dlg.m_btnMin.setFocus();
    EXPECT_EQ(image(m_dlg.m_btnMin), bitmap(IDB_MIN_PRESSED));
    EXPECT_EQ(image(m_dlg.m_btnMax), bitmap(IDB_MAX));

    // The pointer over the close button lights it up; leaving puts it out.
    QTest::mouseMove(&m_dlg.m_btnClose, QPoint(20, 10));
    EXPECT_TRUE(m_dlg.m_btnClose.underMouse());
    EXPECT_EQ(image(m_dlg.m_btnClose), icon(IDI_CLOSE_HOT));
    QTest::mouseMove(&m_dlg, QPoint(100, 10));
    EXPECT_EQ(image(m_dlg.m_btnClose), icon(IDI_CLOSE));
}

TEST_F(MainWindowTest, DraggingTheStripMovesTheWindowAndAClickDoesNot)
{
    Show();
    const QPoint start = m_dlg.pos();
    // A click without movement leaves the window where it was.
    QTest::mouseClick(&m_dlg, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(m_dlg.pos(), start);

    // The window moves by the pointer's displacement, (340,30)-(300,10)=(40,20).
    DragStrip(m_dlg, QPoint(300, 10), QPoint(340, 30));
    EXPECT_EQ(m_dlg.pos(), start + QPoint(40, 20));
}

}  // namespace
}  // namespace quillon
