/*
 * Drives the extension handler through PageFunctionsTest's Call with a function name and script
 * arguments. It checks whether a call counts as handled, what it returns and which trace line it
 * writes. Calls with a wrong count or type must leave the main frame, the login frame and the
 * login dialog untouched. WindowShow answers 1 or 0 from the main window's minimised state.
 */
#include "page_functions_test.h"

namespace quillon {
namespace {

ScriptValue Str(const char* text)
{
    return ScriptValue::CreateString(QString::fromUtf8(text));
}

ScriptValue Int(int value)
{
    return ScriptValue::CreateInt(value);
}

// The handler with both browsers on the fake engine.
class ExtensionHandlerTest : public PageFunctionsTest
{
protected:
    // True only when no script ran in the main frame, the login frame received no address and no
    // request, and the login dialog is still hidden.
    bool NothingHappened()
    {
        return MainFrame().executedScripts.empty() && LoginFrame().loadedUrls.empty()
            && LoginFrame().loadedRequests.empty() && !m_loginDlg.isVisible();
    }
};

TEST_F(ExtensionHandlerTest, WrongCountsAndTypesHaveNoEffect)
{
    struct Case
    {
        const char* name;
        ScriptValueList arguments;
        bool handled;
    };
    const ScriptValue u = ScriptValue::CreateUndefined();
    // For SetUrl, Login, OpenUrl and OpenUrlPost, a wrong argument count is not handled. The right
    // count with a wrong type is handled but does nothing. Names are matched case for case, so
    // "setUrl" and "windowshow" are treated as unknown.
    const Case cases[] = {
        {"SetUrl", {Str("http://a/"), Str(""), Str("")}, false},
        {"SetUrl", {Str("http://a/"), Str(""), Str(""), Str(""), Str("")}, false},
        {"SetUrl", {Str("http://a/"), Str(""), Str(""), u}, true},
        {"SetUrl", {Int(1), Str(""), Str(""), Str("")}, true},
        {"Login", {Int(800), Int(600), Str("http://a/")}, false},
        {"Login", {ScriptValue::CreateDouble(800.5), Int(600), Str("http://a/"), Str("m")}, true},
        {"Login", {Int(800), Str("600"), Str("http://a/"), Str("m")}, true},
        {"Login", {Int(800), Int(600), Int(1), Str("m")}, true},
        {"Login", {Int(800), Int(600), Str("http://a/"), ScriptValue::CreateNull()}, true},
        {"OpenUrl", {Str("http://a/"), Str("")}, false},
        {"OpenUrl", {Str("http://a/"), Str(""), ScriptValue::CreateBool(true)}, true},
        {"OpenUrlPost", {Str("http://a/"), Str("")}, false},
        {"OpenUrlPost", {Str("http://a/"), ScriptValue::CreateObject(), Str("{}")}, true},
        {"OpenExplorer", {}, false},
        {"OpenExplorer", {Str("a"), Str("b")}, false},
        {"setUrl", {Str("http://a/"), Str(""), Str(""), Str("")}, false},
        {"windowshow", {}, false},
        {"Unknown", {}, false},
    };
    for (const Case& c : cases) {
        // The same fixture serves every row, so NothingHappened also shows that no earlier row
        // left anything behind.
        const Outcome outcome = Call(c.name, c.arguments);
        EXPECT_EQ(outcome.handled, c.handled) << c.name << " with " << c.arguments.size();
        // No row produces a return value, whether it was handled or not.
        EXPECT_FALSE(outcome.retval) << c.name;
        EXPECT_TRUE(NothingHappened()) << c.name;
    }
}

TEST_F(ExtensionHandlerTest, NameLinesOfTheFunctionsThatHaveOne)
{
    // These calls have no arguments, so the name line is written before any argument check. SetUrl
    // and OpenUrlPost write no line at all.
    EXPECT_EQ(Call("Login", {}).trace, "ClientV8ExtensionHandler   =   Login\n ");
    EXPECT_EQ(Call("OpenUrl", {}).trace, "ClientV8ExtensionHandler   =   OpenUrl\n ");
    EXPECT_EQ(Call("OpenExplorer", {Int(1), Int(2)}).trace, "ClientV8ExtensionHandler   =   OpenExplorer\n ");
    EXPECT_EQ(Call("WindowShow", {}).trace, "ClientV8ExtensionHandler   =   WindowShow\n ");
    EXPECT_EQ(Call("SetUrl", {}).trace, "");
    EXPECT_EQ(Call("OpenUrlPost", {}).trace, "");
}

TEST_F(ExtensionHandlerTest, WindowShowTellsWhetherTheMainWindowIsMinimised)
{
    m_mainDlg.show();
    // WindowShow ignores any arguments and still reports the call as handled.
    Outcome outcome = Call("WindowShow", {Str("ignored")});
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(outcome.retval, Int(1));

    m_mainDlg.showMinimized();
    outcome = Call("WindowShow", {});
    EXPECT_EQ(outcome.retval, Int(0));
    // A minimised window gives 0, and asking does not restore it.
    EXPECT_TRUE(m_mainDlg.isMinimized()) << "asking changes nothing";

    m_mainDlg.hide();
    // A hidden window that is not minimised still counts as shown and gives 1.
    m_mainDlg.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(Call("WindowShow", {}).retval, Int(1));
}

}  // namespace
}  // namespace quillon
