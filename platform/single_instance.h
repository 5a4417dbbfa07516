#pragma once

#include <QObject>
#include <QString>
#include <chrono>

class QLocalServer;

namespace quillon {

// One running instance per user, named by `name`: a flock()ed lock file in the
// user's runtime directory (the kernel drops it when the process dies) and a
// local socket beside it on which a later start asks the running one to come
// forward. Without a runtime directory they live in a folder only the user
// may enter: $TMPDIR/quillon-<uid>, or, when that name is not the user's own
// folder, $XDG_CACHE_HOME/quillon (~/.cache/quillon).
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now holds the lock, also when the lock file cannot
    // be made at all (better a second instance than none).
    bool TryLock();

    // Second instance: asks the holder to come forward. True once the message
    // is delivered; false when no holder listens (it is closing).
    bool NotifyRunningInstance() const;

    // Second instance whose holder is closing: waits, at most `bound`, for the
    // lock, and says whether this process now holds it.
    bool WaitForLock(std::chrono::milliseconds bound);

    // First instance: starts listening for later starts, and stops once
    // closing, so that a later start waits for the lock instead.
    void Listen();
    void StopListening();

    QString LockPath() const;
    QString SocketPath() const;

signals:
    void activationRequested();

private:
    QString m_directory;
    QString m_name;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};

}  // namespace quillon
