#pragma once

#include <QObject>
#include <initializer_list>
#include <vector>

class QSocketNotifier;

namespace quillon {

// Turns process signals into a Qt signal on the thread that made the notifier.
// A signal handler may do next to nothing safely, so each handler only writes
// the signal's number into a pipe that the event loop watches. Once the
// notifier is gone its signals are ignored: the program is then on its way
// out, and a second signal must not cut that short. One notifier at a time.
class SignalNotifier : public QObject
{
    Q_OBJECT
public:
    explicit SignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~SignalNotifier() override;

signals:
    void signalled(int signalNumber);

private:
    void OnReadable();

    std::vector<int> m_signalNumbers;
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace quillon
