#pragma once

#include "bridge/client_v8_extension_handler.h"
#include "clients/chrome_back_handle.h"
#include "clients/chrome_login_handle.h"
#include "engine/fake/fake_engine.h"
#include "traced.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace quillon {

// The page's native functions on the fake engine, wired as start-up wires
// them: the main and login windows, each with its browser and client, and
// the extension's handler serving both.
class PageFunctionsTest : public testing::Test
{
protected:
    // Without `loginBrowser`, the login browser comes with CreateLoginBrowser().
    explicit PageFunctionsTest(RequestSettings settings = {}, bool loginBrowser = true)
        : m_handler(&m_mainDlg, &m_loginDlg, std::move(settings))
    {
        m_engine.CreateBrowser(&m_mainDlg, {}, std::make_shared<ChromeBackHandle>(m_engine), QString(), true);
        if (loginBrowser)
            CreateLoginBrowser();
    }

    void CreateLoginBrowser() { m_engine.CreateBrowser(&m_loginDlg, {}, m_loginClient, QString(), false); }

    FakeFrame& MainFrame() { return *m_engine.browsers.at(0).browser->mainFrame; }
    FakeFrame& LoginFrame() { return *m_engine.browsers.at(1).browser->mainFrame; }

    // What the page's script would see of a call, with its trace.
    struct Outcome
    {
        bool handled = false;
        std::optional<ScriptValue> retval;
        std::string trace;
    };
    Outcome Call(const char* name, const ScriptValueList& arguments)
    {
        Outcome outcome;
        outcome.trace = Traced(
            [&] { outcome.handled = m_handler.Execute(QString::fromLatin1(name), arguments, outcome.retval); });
        return outcome;
    }

    FakeEngine m_engine;
    QWidget m_mainDlg;
    QWidget m_loginDlg;
    std::shared_ptr<ChromeLoginHandle> m_loginClient = std::make_shared<ChromeLoginHandle>();
    ClientV8ExtensionHandler m_handler;
};

}  // namespace quillon
