#include "engine/qt/cookie_writes.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCookieStore>

namespace quillon {

CookieWrites::CookieWrites(QWebEngineCookieStore* store, const QString& cookieFile, QObject* parent)
    : QObject(parent), m_cookieFile(cookieFile)
{
    const auto changed = [this](const QNetworkCookie& cookie) {
        // Cookies that end with the session are never written.
        if (!cookie.isSessionCookie())
            m_unwritten = true;
    };
    connect(store, &QWebEngineCookieStore::cookieAdded, this, changed);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        m_unwritten = false;
        Watch();
    });
    // The file may not exist before the engine first writes it.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CookieWrites::Watch);
    m_watcher.addPath(QFileInfo(cookieFile).absolutePath());
    Watch();
}

void CookieWrites::WaitUntilWritten(std::chrono::milliseconds bound)
{
    if (!m_unwritten)
        return;
    QEventLoop loop;
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    loop.exec();
}

void CookieWrites::Watch()
{
    if (!m_watcher.files().contains(m_cookieFile) && QFileInfo::exists(m_cookieFile))
        m_watcher.addPath(m_cookieFile);
}

}  // namespace quillon
