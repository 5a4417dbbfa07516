#include "engine/qt/cookie_writes.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QTimer>
#include <QWebEngineCookieStore>

namespace quillon {

namespace {

// Longer than the engine takes to write what it took.
constexpr std::chrono::milliseconds kWriteTaken(1000);

}  // namespace

CookieWrites::CookieWrites(QWebEngineCookieStore* store, const QString& cookieFile, QObject* parent)
    : QObject(parent), m_cookieFile(cookieFile)
{
    const auto changed = [this](const QNetworkCookie& cookie) {
        // Cookies that end with the session are never written.
        if (cookie.isSessionCookie())
            return;
        m_unwritten = true;
        m_sinceChange.start();
    };
    connect(store, &QWebEngineCookieStore::cookieAdded, this, changed);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, changed);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        // A change heard just before a write may have come after the engine
        // took what that write holds.
        if (m_sinceChange.hasExpired(kWriteTaken.count()))
            m_unwritten = false;
        Watch();
    });
    // The file may not exist before the engine first writes it.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CookieWrites::Watch);
    const QString folder = QFileInfo(cookieFile).absolutePath();
    QDir().mkpath(folder);
    m_watcher.addPath(folder);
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
