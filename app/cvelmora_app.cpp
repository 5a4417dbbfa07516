#include "app/cvelmora_app.h"

#include "app/chrome_app.h"
#include "app/settings.h"
#include "engine/qt/qt_engine.h"
#include "platform/config_file.h"
#include "platform/paths.h"
#include "platform/signal_notifier.h"
#include "platform/single_instance.h"
#include "platform/trace.h"
#include "windows/cvelmora_dlg.h"
#include "windows/layout.h"
#include "windows/resource.h"
#include "windows/resource_loader.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace quillon {

namespace {

constexpr char kVersion[] = QUILLON_VERSION;
constexpr int kNoDataDirectoryExitCode = 2;
constexpr int kLockHeldExitCode = 3;
// The engine's own exit code when its sandbox refuses root; its words for it
// name a switch only, which a person who started the program from the menu
// or with sudo cannot act on.
constexpr int kRootWithoutSandboxExitCode = 1;
constexpr char kRootWithoutSandbox[] =
    "Quillon: started as root. The browser engine's sandbox, which keeps web pages away from the rest of the\n"
    "system, does not run as root, so the engine cannot start.\n"
    "Quillon: start it as your own user instead (not with sudo or su). Where it must run as root, as in a\n"
    "container, set QTWEBENGINE_DISABLE_SANDBOX=1 in its environment to run it without that sandbox.\n";
// Shutting the engine down writes its cookie store; it must not hold the exit up for long.
constexpr auto kShutdownBound = std::chrono::seconds(10);

void BringForwardMarkedWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->property(g_propName).toInt() == kWindowMarkValue) {
            window->showNormal();
            window->raise();
            window->activateWindow();
            return;
        }
    }
}

// --version and --help are answered before anything else starts.
bool AnswerInformationRequest(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--version" || arg == "-v") {
            std::printf("Quillon %s\n", kVersion);
            return true;
        }
        if (arg == "--help" || arg == "-h") {
            std::printf("Usage: Quillon [engine switches]\n"
                        "Shows the page named in config.ini (section [index], key IP), the first found of:\n"
                        "  config.ini beside the program\n"
                        "  $XDG_CONFIG_HOME/quillon/config.ini (by default ~/.config/quillon/config.ini)\n"
                        "  quillon/config.ini in each folder of $XDG_CONFIG_DIRS (by default /etc/xdg)\n"
                        "Here, in that order:\n");
            for (const std::string& path : ConfigFileCandidates())
                std::printf("  %s\n", path.c_str());
            std::printf("Switches that start with -- go on to the browser engine.\n"
                        "  -h, --help     show this help\n"
                        "  -v, --version  show the version\n");
            return true;
        }
    }
    return false;
}

}  // namespace

CVelmoraApp::CVelmoraApp() = default;

CVelmoraApp::~CVelmoraApp() = default;

int CVelmoraApp::InitInstance(int argc, char** argv)
{
    // A reader of standard output that has gone costs traces, never the program.
    std::signal(SIGPIPE, SIG_IGN);
    if (AnswerInformationRequest(argc, argv))
        return 0;

    m_chromeApp = std::make_unique<ChromeApp>();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QStringList commandLine = QtEngine::EngineCommandLine(arguments);
    m_chromeApp->OnBeforeCommandLineProcessing(commandLine);
    if (QtEngine::SandboxRefusesRoot(commandLine)) {
        std::fprintf(stderr, "%s", kRootWithoutSandbox);
        return kRootWithoutSandboxExitCode;
    }
    std::vector<QByteArray> storage;
    std::vector<char*> engineArgv;
    for (const QString& arg : commandLine)
        storage.push_back(arg.toLocal8Bit());
    for (QByteArray& arg : storage)
        engineArgv.push_back(arg.data());
    int engineArgc = int(engineArgv.size());
    engineArgv.push_back(nullptr);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtEngine::RegisterSchemes();
    QApplication application(engineArgc, engineArgv.data());
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QApplication::setDesktopFileName(QStringLiteral("quillon"));
    QApplication::setWindowIcon(LoadIconResource(IDI_APP));

    SingleInstance instance(QStringLiteral("Torvik"));
    if (!instance.TryLock()) {
        if (instance.NotifyRunningInstance()) {
            std::fprintf(stderr, "Quillon: already running; brought its window forward.\n");
            return 0;
        }
        // The running one is closing: this start takes over once it has gone.
        if (!instance.WaitForLock(kShutdownBound + std::chrono::seconds(5))) {
            std::fprintf(stderr, "Quillon: another Quillon holds the lock and does not answer.\n");
            return kLockHeldExitCode;
        }
    }

    const std::string dataDirectory = GetAppDataDirectory();
    if (dataDirectory.empty()) {
        std::fprintf(stderr, "Quillon: no data directory for the browser profile: set HOME or XDG_DATA_HOME.\n");
        return kNoDataDirectoryExitCode;
    }
    const std::string cacheDirectory = dataDirectory + "/Webkit";
    Trace("缓存目录 %s", cacheDirectory.c_str());

    // The desktop's signals close like the close button, so that the engine
    // writes its cookie store. One that comes while the engine starts waits for
    // the loop; the application keeps the notifier to the very end, so that a
    // signal while closing changes nothing.
    auto* desktopSignals = new SignalNotifier({SIGTERM, SIGHUP, SIGINT}, &application);
    {
        QtEngine engine(QString::fromStdString(cacheDirectory));
        Settings settings = Settings::Read(LocateConfigFile());
        settings.request.fetch.cookieFile = QString::fromStdString(cacheDirectory + "/FetchCookies");
        m_chromeApp->OnContextInitialized(engine, settings);
        CVelmoraDlg* mainDlg = m_chromeApp->MainDlg();
        QObject::connect(desktopSignals, &SignalNotifier::signalled, mainDlg, [mainDlg](int signalNumber) {
            std::fprintf(stderr, "Quillon: SIG%s, closing.\n", sigabbrev_np(signalNumber));
            mainDlg->OnClose();
        }, Qt::SingleShotConnection);
        QObject::connect(&instance, &SingleInstance::activationRequested, &BringForwardMarkedWindow);
        instance.Listen();
        engine.RunMessageLoop();
        instance.StopListening();

        std::thread([] {
            std::this_thread::sleep_for(kShutdownBound);
            std::fprintf(stderr, "Quillon: the engine took too long to shut down.\n");
            _exit(0);
        }).detach();
        m_chromeApp.reset();
    }
    return 0;
}

}  // namespace quillon
