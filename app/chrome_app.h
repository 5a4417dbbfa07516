#pragma once

#include "app/settings.h"

#include <QStringList>
#include <memory>

namespace quillon {

class CDlgLogin;
class CVelmoraDlg;
class ClientV8ExtensionHandler;
class Engine;

// The program's side of the engine: extends its command line, creates the
// main and login windows with their browsers once the engine is up, and
// registers the page's extension. It owns both windows and the extension's
// handler.
class ChromeApp
{
public:
    ChromeApp();
    ~ChromeApp();
    ChromeApp(const ChromeApp&) = delete;
    ChromeApp& operator=(const ChromeApp&) = delete;

    // Adds the media switches to the engine's command line.
    void OnBeforeCommandLineProcessing(QStringList& commandLine) const;
    void OnContextInitialized(Engine& engine, const Settings& settings);

    CVelmoraDlg* MainDlg() const { return m_pMainDlg.get(); }
    CDlgLogin* LoginDlg() const { return m_pLoginDlg.get(); }

private:
    void OnWebKitInitialized(Engine& engine, const Settings& settings);

    // Destroyed in reverse: the windows, then the handler that served them.
    std::unique_ptr<ClientV8ExtensionHandler> m_pV8Handler;
    std::unique_ptr<CDlgLogin> m_pLoginDlg;
    std::unique_ptr<CVelmoraDlg> m_pMainDlg;
};

}  // namespace quillon
