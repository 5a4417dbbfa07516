#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>

namespace quillon {

// Keeps about:blank ahead of the loads asked for after it: a load asked for
// while about:blank is still loading waits for that load's end, so about:blank
// always ends before the next address starts. Should the engine never report
// that end, the waiting loads go at a deadline.
class BlankFirstLoads : public QObject
{
    Q_OBJECT
public:
    explicit BlankFirstLoads(QObject* parent = nullptr);

    // about:blank has started loading; loads still waiting are dropped, as a
    // new load drops the ones before it.
    void BlankStarted();
    // A main-frame load of `url` has ended, stopped or failed.
    void LoadOver(const QUrl& url);
    // Runs `load` now, or once about:blank has ended.
    void Run(std::function<void()> load);
    // Drops every waiting load.
    void Clear();

private:
    void Release();

    bool m_loadingBlank = false;
    std::deque<std::function<void()>> m_waiting;
    QTimer m_deadline;
};

}  // namespace quillon
