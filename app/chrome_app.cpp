#include "app/chrome_app.h"

#include "bridge/client_v8_extension_handler.h"
#include "bridge/request_settings.h"
#include "clients/chrome_back_handle.h"
#include "clients/chrome_login_handle.h"
#include "engine/engine.h"
#include "platform/code_page.h"
#include "platform/config_file.h"
#include "platform/ini_reader.h"
#include "platform/trace.h"
#include "platform/window_placement.h"
#include "windows/cdlg_login.h"
#include "windows/cvelmora_dlg.h"
#include "windows/layout.h"

#include <QShortcut>
#include <QStringDecoder>
#include <QUrl>
#include <cstdio>

namespace quillon {

namespace {

struct Switch
{
    const char* name;
    const char* value;
};

constexpr Switch kMediaSwitches[] = {
    {"enable-decoder", "rv10,rv20,rv30,rv40,cook,h263,h263i,mpeg4,msmpeg4v1,msmpeg4v2,msmpeg4v3,amrnb,amrwb,ac3,flv"},
    {"enable-demuxer", "rm,mpegvideo,avi,avisynth,h263,aac,amr,ac3,flv,mpegts,mpegtsraw"},
    {"enable-parser", "mpegvideo,rv30,rv40,h263,mpeg4video,ac3"},
};

// config.ini is read as UTF-8; one saved by a Chinese Windows editor is GBK.
QString StartUrlText(const std::string& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    const QString startUrl = utf8.hasError() ? FromNarrow(bytes) : text;
    if (!startUrl.isEmpty() && QUrl(startUrl).scheme().isEmpty())
        std::fprintf(stderr, "Quillon: the start address in config.ini, %s, has no scheme (such as http://): "
                             "nothing is loaded.\n", startUrl.toLocal8Bit().constData());
    return startUrl;
}

// [debug] DevTools=1 lets F12 open the engine's developer tools; off otherwise.
bool DevToolsEnabled(const std::string& iniPath)
{
    const std::string value = IniReader::ReadString(iniPath, "debug", "DevTools");
    if (value == "1")
        return true;
    if (!value.empty() && value != "0")
        Trace("str   =   config.ini [debug] DevTools=%s ignored\n ", value.c_str());
    return false;
}

// F12 in the main window, as in a browser (the page then no longer sees that key).
void AddDevToolsKey(QWidget* mainDlg)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F12), mainDlg);
    QObject::connect(key, &QShortcut::activated, [] {
        if (const auto browser = g_pBackHandle ? g_pBackHandle->GetBrowser() : nullptr)
            browser->ShowDevTools();
    });
}

}  // namespace

ChromeApp::ChromeApp() = default;

ChromeApp::~ChromeApp()
{
    delete m_pMainDlg;
    m_pMainDlg = nullptr;
    delete m_pLoginDlg;
    m_pLoginDlg = nullptr;
}

void ChromeApp::OnBeforeCommandLineProcessing(QStringList& commandLine) const
{
    for (const Switch& s : kMediaSwitches)
        commandLine << QStringLiteral("--%1=%2").arg(QLatin1String(s.name), QLatin1String(s.value));
}

void ChromeApp::OnContextInitialized(Engine& engine)
{
    m_configFile = LocateConfigFile();
    RequestSettings::Read(m_configFile);

    m_pMainDlg = new CVelmoraDlg;
    m_pMainDlg->resize(kDefaultWindowWidth, kDefaultWindowHeight);
    m_pMainDlg->show();
    CenterWindow(m_pMainDlg);
    if (DevToolsEnabled(m_configFile))
        AddDevToolsKey(m_pMainDlg);

    m_pLoginDlg = new CDlgLogin;
    m_pLoginDlg->resize(kDefaultWindowWidth, kDefaultWindowHeight);
    CenterWindow(m_pLoginDlg);

    // The page's functions reach both windows, so they exist before any page loads.
    OnWebKitInitialized(engine);

    const QString startUrl = StartUrlText(ReadStartUrl(m_configFile));
    engine.CreateBrowser(m_pMainDlg, BrowserArea(m_pMainDlg->rect()), std::make_shared<ChromeBackHandle>(engine, startUrl),
                         startUrl, true);

    auto loginHandle = std::make_shared<ChromeLoginHandle>();
    QObject::connect(loginHandle.get(), &ChromeLoginHandle::doneMarkFound, m_pLoginDlg, &QWidget::hide);
    QObject::connect(loginHandle.get(), &ChromeLoginHandle::loadEnded, &ClientV8ExtensionHandler::LoginEnd);
    engine.CreateBrowser(m_pLoginDlg, BrowserArea(m_pLoginDlg->rect()), loginHandle, QString(), false);
}

void ChromeApp::OnWebKitInitialized(Engine& engine)
{
    if (!m_pV8Handler)
        m_pV8Handler = std::make_unique<ClientV8ExtensionHandler>(m_pMainDlg, m_pLoginDlg);
    engine.RegisterExtension(QString::fromLatin1(ClientV8ExtensionHandler::kExtensionName),
                             QString::fromLatin1(ClientV8ExtensionHandler::kExtensionSource), m_pV8Handler.get());
}

std::string ChromeApp::ReadStartUrl(const std::string& configFile)
{
    return configFile.empty() ? std::string() : IniReader::ReadString(configFile, "index", "IP", "");
}

}  // namespace quillon
