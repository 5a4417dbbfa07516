#pragma once

#include <QStringList>
#include <memory>
#include <string>

namespace quillon {

class CDlgLogin;
class CVelmoraDlg;
class ClientV8ExtensionHandler;
class Engine;

// The program's side of the engine: extends its command line, creates the
// main and login windows with their browsers once the engine is up, and
// registers the page's extension.
class ChromeApp
{
public:
    ChromeApp();
    ~ChromeApp();
    ChromeApp(const ChromeApp&) = delete;
    ChromeApp& operator=(const ChromeApp&) = delete;

    // Adds the media switches to the engine's command line.
    void OnBeforeCommandLineProcessing(QStringList& commandLine) const;
    void OnContextInitialized(Engine& engine);

    // The start address: section "index", key "IP" of `configFile`.
    static std::string ReadStartUrl(const std::string& configFile);
    // The config.ini this run reads (platform/config_file.h), found when the
    // engine's context is up; empty when there is none.
    const std::string& ConfigFile() const { return m_configFile; }

    CVelmoraDlg* m_pMainDlg = nullptr;
    CDlgLogin* m_pLoginDlg = nullptr;

private:
    void OnWebKitInitialized(Engine& engine);

    std::unique_ptr<ClientV8ExtensionHandler> m_pV8Handler;
    std::string m_configFile;
};

}  // namespace quillon
