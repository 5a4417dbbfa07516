/*
 * Tests the page's Login native function through the PageFunctionsTest harness. It takes four
 * arguments: width, height, address and a done mark. A valid call resizes, centres and shows the
 * login window, then loads the address into the login browser after about:blank. A wrong argument
 * count leaves the call unhandled, while wrong types are handled but change nothing. Loads asked
 * for before the login browser exists show up once CreateLoginBrowser makes it.
 */
#include "page_functions_test.h"

#include <QGuiApplication>
#include <QScreen>

namespace quillon {
namespace {

ScriptValue Str(const QString& text)
{
    return ScriptValue::CreateString(text);
}

ScriptValue Int(int value)
{
    return ScriptValue::CreateInt(value);
}

// The page's Login: size, show and centre the login window, then start the
// login in the login browser.
class LoginFunctionTest : public PageFunctionsTest
{
protected:
    // A known starting geometry lets tests see whether Login touched the window.
    LoginFunctionTest() : PageFunctionsTest({}, false)
    {
        m_loginDlg.resize(935, 650);
        m_loginDlg.move(10, 20);
    }

    Outcome Login(const ScriptValueList& arguments)
    {
        const Outcome outcome = Call("Login", arguments);
        // Login never returns a value to the page, whatever the arguments.
        EXPECT_FALSE(outcome.retval);
        return outcome;
    }

    // The login browser's main-frame loads, in order.
    std::vector<QString> LoginLoads() { return LoginFrame().loadedUrls; }
};

TEST_F(LoginFunctionTest, ShowsTheWindowAtTheGivenSizeCentredAndStartsTheLogin)
{
    CreateLoginBrowser();
    const QString address = QStringLiteral("http://127.0.0.1/login?from=登录");
    const Outcome outcome = Login({Int(400), Int(300), Str(address), Str(QStringLiteral("成功"))});

    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(outcome.trace, "ClientV8ExtensionHandler   =   Login\n ");
    EXPECT_TRUE(m_loginDlg.isVisible());
    EXPECT_EQ(m_loginDlg.size(), QSize(400, 300));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Frame geometry is centred, title included, on the primary screen's available area rather
    // than its full area.
    EXPECT_EQ(m_loginDlg.frameGeometry().center(), area.center());
    EXPECT_EQ(LoginLoads(), (std::vector<QString>{"about:blank", address}));
    // DoneMark returns the stored mark as bytes, so the expected value is written as raw bytes
    // rather than as the QString passed in.
    EXPECT_EQ(m_loginClient->DoneMark(), "\xB3\xC9\xB9\xA6");
    EXPECT_TRUE(m_mainDlg.isHidden()) << "the main window is not touched";
}

TEST_F(LoginFunctionTest, WrongCountIsNotHandled)
{
    CreateLoginBrowser();
    for (const ScriptValueList& arguments :
         {ScriptValueList{Int(400), Int(300), Str("http://a/")},
          ScriptValueList{Int(400), Int(300), Str("http://a/"), Str("m"), Str("extra")}, ScriptValueList{}}) {
        const Outcome outcome = Login(arguments);
        EXPECT_FALSE(outcome.handled) << arguments.size();
        EXPECT_EQ(outcome.trace, "ClientV8ExtensionHandler   =   Login\n ");
    }
    EXPECT_FALSE(m_loginDlg.isVisible());
    EXPECT_TRUE(LoginLoads().empty());
}

TEST_F(LoginFunctionTest, WrongTypesAreTakenWithNoEffect)
{
    CreateLoginBrowser();
    // An earlier login whose loads are then cleared, so any load or mark change made by the bad
    // calls below would show.
    m_loginClient->StartLogin("http://before.example/", "before");
    m_engine.browsers.at(1).browser->mainFrame->loadedUrls.clear();
    const ScriptValue u = ScriptValue::CreateUndefined();
    // Each row has one wrong type (a fractional number, a numeric string, a bool, an object,
    // undefined), and a last row has all four undefined.
    const ScriptValueList cases[] = {
        {ScriptValue::CreateDouble(400.5), Int(300), Str("http://a/"), Str("m")},
        {Str("400"), Int(300), Str("http://a/"), Str("m")},
        {Int(400), ScriptValue::CreateBool(true), Str("http://a/"), Str("m")},
        {Int(400), Int(300), ScriptValue::CreateObject(), Str("m")},
        {Int(400), Int(300), Str("http://a/"), u},
        {u, u, u, u},
    };
    for (const ScriptValueList& arguments : cases)
        EXPECT_TRUE(Login(arguments).handled);
    EXPECT_FALSE(m_loginDlg.isVisible());
    // Still the constructor's geometry: not even the size was applied.
    EXPECT_EQ(m_loginDlg.geometry(), QRect(10, 20, 935, 650));
    EXPECT_TRUE(LoginLoads().empty());
    EXPECT_EQ(m_loginClient->DoneMark(), "before");
}

TEST_F(LoginFunctionTest, BeforeTheLoginBrowserExistsItsLoadsWaitForIt)
{
    // Called before CreateLoginBrowser, so the window is shown at once while the loads wait.
    EXPECT_TRUE(Login({Int(500), Int(400), Str("http://127.0.0.1/login"), Str("login-done")}).handled);
    EXPECT_TRUE(m_loginDlg.isVisible());
    EXPECT_EQ(m_loginDlg.size(), QSize(500, 400));

    CreateLoginBrowser();
    EXPECT_EQ(LoginLoads(), (std::vector<QString>{"about:blank", "http://127.0.0.1/login"}));
    EXPECT_EQ(m_loginClient->DoneMark(), "login-done");
}

TEST_F(LoginFunctionTest, ImpossibleSizesStillShowTheWindow)
{
    CreateLoginBrowser();
    // Negative and zero sizes neither block showing nor skip the two loads.
    EXPECT_TRUE(Login({Int(-100), Int(0), Str("http://a/"), Str("")}).handled);
    EXPECT_TRUE(m_loginDlg.isVisible());
    EXPECT_EQ(LoginLoads().size(), 2u);
}

}  // namespace
}  // namespace quillon
