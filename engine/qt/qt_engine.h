#pragma once

#include "engine/engine.h"
#include "engine/qt/frame_reporter.h"
#include "engine/qt/qt_browser.h"

#include <QObject>
#include <memory>
#include <vector>

class QWebEngineDownloadRequest;
class QWebEngineProfile;

namespace quillon {

class CookieWrites;
class PulledResults;

// The engine on Qt WebEngine: one disk profile, stored under `storagePath`,
// shared by every browser.
class QtEngine : public QObject, public Engine
{
    Q_OBJECT
public:
    // Makes the engine's own schemes known; before the application object exists.
    static void RegisterSchemes();

    explicit QtEngine(const QString& storagePath, QObject* parent = nullptr);
    ~QtEngine() override;

    void CreateBrowser(QWidget* parent, const QRect& rect, std::shared_ptr<BrowserClient> client,
                       const QString& url, bool servesExtension) override;
    void RegisterExtension(const QString& name, const QString& source, NativeHandler* handler) override;
    int RunMessageLoop() override;
    void QuitMessageLoop() override;

    QWebEngineProfile* Profile() const { return m_profile; }

    // The engine reads only the switches after "--webEngineArgs": moves every
    // "--" switch of the program's arguments there, so that switches appended
    // to the result reach the engine too.
    static QStringList EngineCommandLine(const QStringList& arguments);

    // True when the engine would refuse to start because of its sandbox, which
    // does not run as root: this process is root's, and neither
    // QTWEBENGINE_DISABLE_SANDBOX nor a --no-sandbox switch (in `commandLine`
    // or QTWEBENGINE_CHROMIUM_FLAGS) turns the sandbox off.
    static bool SandboxRefusesRoot(const QStringList& commandLine);

private:
    void OnDownloadRequested(QWebEngineDownloadRequest* download);

    QWebEngineProfile* m_profile;
    PulledResults* m_pulledResults;
    CookieWrites* m_cookieWrites;
    FrameReporter m_reporter;
    QtBrowser::Extension m_extension;
    std::vector<std::shared_ptr<QtBrowser>> m_browsers;
};

}  // namespace quillon
