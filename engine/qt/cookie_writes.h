#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <chrono>

class QWebEngineCookieStore;

namespace quillon {

// Whether the profile's cookie file holds every lasting cookie change yet.
// The engine writes the changes of the last half minute only when its
// network thread closes the store, after the profile is gone; an engine shut
// down before that thread gets to it loses them, the login among them.
class CookieWrites : public QObject
{
    Q_OBJECT
public:
    CookieWrites(QWebEngineCookieStore* store, const QString& cookieFile, QObject* parent);

    // Once the profile is deleted: waits, at most `bound`, until the file
    // changes, when a lasting cookie has changed since it last did.
    void WaitUntilWritten(std::chrono::milliseconds bound);

private:
    void Watch();

    QString m_cookieFile;
    QFileSystemWatcher m_watcher;
    bool m_unwritten = false;
    QElapsedTimer m_sinceChange;
};

}  // namespace quillon
