/*
 * Answers the page's native functions. The registered script defines six functions on cef.test,
 * and Execute dispatches each call by name to a method that checks the argument count and then
 * does one of four things: fetches for the page, drives the login window and its browser, opens a
 * path with the desktop, or reports whether the main window is minimized. In most functions a
 * wrong count gives false, while wrong types are taken and ignored. Results sent to the page are
 * held until the call returns. LoginEnd, connected to the login browser's loads, sends a frame's
 * source back as Base64.
 */
#include "bridge/client_v8_extension_handler.h"

#include "bridge/result_encoder.h"
#include "bridge/page_requests.h"
#include "bridge/page_results.h"
#include "clients/chrome_login_handle.h"
#include "engine/engine_addresses.h"
#include "platform/code_page.h"
#include "platform/shell_open.h"
#include "platform/trace.h"
#include "platform/window_placement.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quillon {

const char ClientV8ExtensionHandler::kExtensionName[] = "v8/test";
// Each function forwards its arguments unchanged to the native function of the same name, which
// Execute receives as name and arguments.
const char ClientV8ExtensionHandler::kExtensionSource[] =
    "var cef;if (!cef)  cef = {};if (!cef.test)  cef.test = {};(function() { cef.test.SetUrl = "
    "function(val,val5,val6,val7) {    native function SetUrl();    return SetUrl(val,val5,val6,val7);  }; "
    "cef.test.Login = function(val1,val2,val3,val4) {    native function Login();    return "
    "Login(val1,val2,val3,val4);  }; cef.test.OpenUrl = function(val1,val2,val3) {    native function "
    "OpenUrl();    return OpenUrl(val1,val2,val3);  }; cef.test.OpenUrlPost = function(val1,val2,val3) {    "
    "native function OpenUrlPost();    return OpenUrlPost(val1,val2,val3);  }; cef.test.OpenExplorer = "
    "function(val1) {    native function OpenExplorer();    return OpenExplorer(val1);  }; "
    "cef.test.WindowShow = function() {    native function WindowShow();    return WindowShow();  };})();";

namespace {

void TraceName(const char* name)
{
    Trace("ClientV8ExtensionHandler   =   %s\n ", name);
}

// True for an empty list as well.
bool AllStrings(const ScriptValueList& arguments)
{
    return std::all_of(arguments.begin(), arguments.end(), [](const ScriptValue& v) { return v.IsString(); });
}

std::string Narrow(const ScriptValue& value)
{
    return ToNarrow(value.GetStringValue());
}

// An address that reaches into the engine is never loaded for the page.
bool RefusedAddress(const ScriptValue& address)
{
    // Only addresses that IsEngineInternalAddress flags are refused and traced; all others pass.
    if (!IsEngineInternalAddress(address.GetStringValue()))
        return false;
    Trace("str   =   address refused: %s\n ", address.GetStringValue().toUtf8().constData());
    return true;
}

}  // namespace

// The window pointers are not owned: ChromeApp owns both windows and destroys them before this
// handler.
ClientV8ExtensionHandler::ClientV8ExtensionHandler(QWidget* mainDlg, QWidget* loginDlg, RequestSettings settings)
    : m_mainDlg(mainDlg), m_loginDlg(loginDlg), m_settings(std::move(settings))
{
}

// Returns false for an unknown name, otherwise the called method's answer. Only WindowShow sets
// retval.
bool ClientV8ExtensionHandler::Execute(const QString& name, const ScriptValueList& arguments,
                                       std::optional<ScriptValue>& retval)
{
    // What a function sends the page runs only after the function has returned.
    PageResults::Hold hold;
    if (name == QLatin1String("SetUrl"))
        return SetUrl(arguments);
    if (name == QLatin1String("Login"))
        return Login(arguments);
    if (name == QLatin1String("OpenUrl"))
        return OpenUrl(arguments);
    if (name == QLatin1String("OpenUrlPost"))
        return OpenUrlPost(arguments);
    if (name == QLatin1String("OpenExplorer"))
        return OpenExplorer(arguments);
    if (name == QLatin1String("WindowShow"))
        return WindowShow(retval);
    return false;
}

bool ClientV8ExtensionHandler::SetUrl(const ScriptValueList& arguments)
{
    if (arguments.size() != 4)
        return false;
    if (!AllStrings(arguments))
        return true;
    // The fourth argument goes first: SetUrl(a, b, c, d) fetches with d, a, b, c. The work is kept
    // until TakePendingWork collects it.
    m_pendingWork = FetchAndReport(m_settings.fetch, Narrow(arguments[3]), Narrow(arguments[0]),
                                   Narrow(arguments[1]), Narrow(arguments[2]));
    return true;
}

PendingWork ClientV8ExtensionHandler::TakePendingWork()
{
    // Leaves the member empty, so a second call before the next SetUrl returns empty work.
    return std::exchange(m_pendingWork, {});
}

bool ClientV8ExtensionHandler::Login(const ScriptValueList& arguments)
{
    TraceName("Login");
    if (arguments.size() != 4)
        return false;
    // A call with the wrong types is taken and does nothing, as SetUrl does.
    if (!arguments[0].IsInt() || !arguments[1].IsInt() || !arguments[2].IsString() || !arguments[3].IsString())
        return true;
    if (RefusedAddress(arguments[2]))
        return true;
    if (m_loginDlg) {
        // Width and height come from the first two arguments, fitted to the screen; the window is
        // centred after it is shown.
        ResizeWithinScreen(m_loginDlg, arguments[0].GetIntValue(), arguments[1].GetIntValue());
        m_loginDlg->show();
        m_loginDlg->raise();
        m_loginDlg->activateWindow();
        CenterWindow(m_loginDlg);
    }
    // Without a login handle the window still shows, but no login starts.
    if (g_pLoginHandle)
        g_pLoginHandle->StartLogin(Narrow(arguments[2]), Narrow(arguments[3]));
    return true;
}

bool ClientV8ExtensionHandler::OpenUrl(const ScriptValueList& arguments)
{
    TraceName("OpenUrl");
    if (arguments.size() != 3)
        return false;
    if (!AllStrings(arguments) || RefusedAddress(arguments[0]))
        return true;
    // While the login window shows, the address alone is loaded. Otherwise the second argument
    // goes with a GET request built from the settings.
    if (m_loginDlg && m_loginDlg->isVisible())
        LoadInLoginBrowser(Narrow(arguments[0]));
    else
        LoadRequestInLoginBrowser(m_settings, QStringLiteral("GET"), arguments[0].GetStringValue(),
                                  arguments[1].GetStringValue());
    return true;
}

bool ClientV8ExtensionHandler::OpenUrlPost(const ScriptValueList& arguments)
{
    if (arguments.size() != 3)
        return false;
    if (!AllStrings(arguments) || RefusedAddress(arguments[0]))
        return true;
    // POST passes all three arguments on to the request.
    LoadRequestInLoginBrowser(m_settings, QStringLiteral("POST"), arguments[0].GetStringValue(),
                              arguments[1].GetStringValue(), arguments[2].GetStringValue());
    return true;
}

bool ClientV8ExtensionHandler::OpenExplorer(const ScriptValueList& arguments)
{
    TraceName("OpenExplorer");
    // Only a call with exactly one argument opens anything.
    if (arguments.size() == 1)
        ShellOpen(Narrow(arguments[0]));
    return false;
}

bool ClientV8ExtensionHandler::WindowShow(std::optional<ScriptValue>& retval)
{
    TraceName("WindowShow");
    // 0 only when the main window exists and is minimized; 1 otherwise, including when there is no
    // main window.
    retval = ScriptValue::CreateInt(m_mainDlg && m_mainDlg->isMinimized() ? 0 : 1);
    return true;
}

void ClientV8ExtensionHandler::LoginEnd(const std::shared_ptr<Frame>& frame)
{
    // Sends the page a frame's source: its UTF-8 form up to the first zero
    // character, Base64-encoded, as "OnLoginResult('%s')".
    class MyVisitor
    {
    public:
        static void Visit(const QString& source)
        {
            const QByteArray utf8 = source.toUtf8();
            // Stops at the first zero byte: "ab", a zero, then "cd" gives length 2.
            const std::size_t length = strnlen(utf8.constData(), std::size_t(utf8.size()));
            ResultEncoder payload(ResultEncoder::Text::AsIs, length);
            payload.Append(utf8.constData(), length);
            // A large source takes the way of a large SetUrl result.
            PageResults::Send(PageResults::MainFrame(), LoginResultCall(payload.Finish()));
        }
    };

    // A null frame sends nothing.
    if (!frame)
        return;
    frame->GetSource(&MyVisitor::Visit);
    Trace("地址::%s", frame->GetURL().toUtf8().constData());
    MyVisitor::Visit(QString());
}

}  // namespace quillon
