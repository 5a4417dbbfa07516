/*
 * Checks the about dialog's contents and each way it can be ended. The first test walks its labels
 * and buttons. It counts labels that have a pixmap as icons and collects the others' text, then
 * checks that every child widget lies inside the dialog. The parameterized test shows and
 * activates the dialog, ends it with one of four actions, and checks both the result passed to
 * finished() and that the dialog is hidden.
 */
#include "windows/cabout_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(AboutBoxTest, ShowsIconTextAndOkButton)
{
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 Velmora"));
    QStringList texts;
    int icons = 0;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        // A label with a pixmap counts only as an icon, and its text is not collected.
        if (!label->pixmap().isNull())
            ++icons;
        else
            texts << label->text();
    }
    EXPECT_EQ(icons, 1);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Velmora，1.0 版")});
    const QList<QPushButton*> buttons = about.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("确定"));
    EXPECT_TRUE(buttons[0]->isDefault());
    // The title bar must carry no context-help button.
    EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    // Everything sits inside the box.
    for (const QWidget* child : about.findChildren<QWidget*>())
        EXPECT_TRUE(about.rect().contains(child->geometry())) << child->metaObject()->className();
}

struct AboutEnding
{
    const char* name;
    std::function<void(CAboutDlg&)> end;
    int result;
};

// Lets gtest print a parameter by its name in failure messages.
void PrintTo(const AboutEnding& ending, std::ostream* out)
{
    *out << ending.name;
}

class AboutBoxEndTest : public testing::TestWithParam<AboutEnding>
{
};

TEST_P(AboutBoxEndTest, EndsTheBox)
{
    CAboutDlg about;
    about.show();
    about.activateWindow();
    // The ending runs only once the window is active; if it never becomes active, the case stops
    // here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
    // -1 is neither QDialog result, so it stays only if finished() was never emitted.
    int result = -1;
    QObject::connect(&about, &QDialog::finished, [&](int r) { result = r; });
    GetParam().end(about);
    EXPECT_EQ(result, GetParam().result);
    EXPECT_FALSE(about.isVisible());
}

// The last argument makes each case's name the name of its test instance.
INSTANTIATE_TEST_SUITE_P(
    Ways, AboutBoxEndTest,
    testing::Values(
        AboutEnding{"Button",
                    [](CAboutDlg& about) { QTest::mouseClick(about.findChild<QPushButton*>(), Qt::LeftButton); },
                    QDialog::Accepted},
        AboutEnding{"Enter", [](CAboutDlg& about) { QTest::keyClick(&about, Qt::Key_Return); }, QDialog::Accepted},
        AboutEnding{"Escape", [](CAboutDlg& about) { QTest::keyClick(&about, Qt::Key_Escape); }, QDialog::Rejected},
        AboutEnding{"CloseRequest", [](CAboutDlg& about) { about.close(); }, QDialog::Rejected}),
    [](const testing::TestParamInfo<AboutEnding>& info) { return info.param.name; });

}  // namespace
}  // namespace quillon
