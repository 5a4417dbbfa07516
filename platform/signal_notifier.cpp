#include "platform/signal_notifier.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quillon {

namespace {

// The pipe stays open for the whole process: a handler running on another
// thread as a notifier goes must never write into a descriptor closed and
// reused in the meantime.
int g_signalPipe[2] = {-1, -1};

void WriteSignalNumber(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds signals enough to wake the loop.
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &number, 1);
    errno = savedErrno;
}

bool OpenSignalPipe()
{
    static const bool opened = pipe2(g_signalPipe, O_NONBLOCK | O_CLOEXEC) == 0;
    return opened;
}

void SetDisposition(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Other threads' system calls go on undisturbed.
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

}  // namespace

SignalNotifier::SignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent), m_signalNumbers(signalNumbers)
{
    if (!OpenSignalPipe())
        return;
    // Signals an earlier notifier left unread are not this one's.
    unsigned char stale[64];
    while (read(g_signalPipe[0], stale, sizeof stale) > 0) {
    }
    m_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalNotifier::OnReadable);
    for (const int signalNumber : m_signalNumbers)
        SetDisposition(signalNumber, &WriteSignalNumber);
}

SignalNotifier::~SignalNotifier()
{
    if (!m_notifier)
        return;
    for (const int signalNumber : m_signalNumbers)
        SetDisposition(signalNumber, SIG_IGN);
}

void SignalNotifier::OnReadable()
{
    unsigned char numbers[64];
    ssize_t count;
    while ((count = read(g_signalPipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit signalled(numbers[i]);
    }
}

}  // namespace quillon
