#include "platform/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

constexpr int kNotifyTimeoutMs = 2000;
constexpr std::chrono::milliseconds kLockRetry(50);
constexpr char kActivateMessage[] = "activate\n";

// True when `path` is now a folder of this user that nobody else may enter:
// made so, or found so (a folder of ours that others could enter is closed
// to them). A link, another user's folder or anything else is refused.
bool MakePrivateFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat found = {};
    if (::lstat(name.constData(), &found) != 0 || !S_ISDIR(found.st_mode) || found.st_uid != ::getuid())
        return false;
    return (found.st_mode & 077) == 0 || ::chmod(name.constData(), 0700) == 0;
}

// The user's runtime directory; without one, a folder of the user's own in the
// shared temporary folder, or else in the user's cache folder (another user
// may have taken the name in the temporary folder first).
QString RuntimeDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(runtime)))
        return QString::fromLocal8Bit(runtime);
    const QString shared = QDir::tempPath() + QStringLiteral("/quillon-%1").arg(::getuid());
    if (MakePrivateFolder(shared))
        return shared;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QDir().mkpath(cache);
    const QString own = cache + QStringLiteral("/quillon");
    MakePrivateFolder(own);
    return own;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_directory(RuntimeDirectory()), m_name(name)
{
}

SingleInstance::~SingleInstance()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

QString SingleInstance::LockPath() const
{
    return m_directory + QLatin1Char('/') + m_name + QStringLiteral(".lock");
}

QString SingleInstance::SocketPath() const
{
    return m_directory + QLatin1Char('/') + m_name + QStringLiteral(".socket");
}

bool SingleInstance::TryLock()
{
    QDir().mkpath(m_directory);
    m_lockFd = ::open(QFile::encodeName(LockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0)
        return true;
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    const bool held = errno == EWOULDBLOCK;
    ::close(m_lockFd);
    m_lockFd = -1;
    return !held;
}

bool SingleInstance::NotifyRunningInstance() const
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(kNotifyTimeoutMs))
        return false;
    socket.write(kActivateMessage);
    const bool delivered = socket.waitForBytesWritten(kNotifyTimeoutMs);
    socket.disconnectFromServer();
    return delivered;
}

bool SingleInstance::WaitForLock(std::chrono::milliseconds bound)
{
    // flock() cannot wait for a bounded time, and the holder gives no sign
    // but its lock.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!TryLock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kLockRetry);
    }
    return true;
}

void SingleInstance::Listen()
{
    // We hold the lock, so a socket file left behind is a dead instance's.
    QLocalServer::removeServer(SocketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains('\n'))
                    emit activationRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    m_server->listen(SocketPath());
}

void SingleInstance::StopListening()
{
    if (m_server)
        m_server->close();
}

}  // namespace quillon
