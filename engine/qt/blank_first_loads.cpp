#include "engine/qt/blank_first_loads.h"

namespace quillon {

namespace {

// about:blank ends at once; this only bounds a load whose end the engine never reports.
constexpr int kBlankLoadDeadlineMs = 2000;

}  // namespace

BlankFirstLoads::BlankFirstLoads(QObject* parent) : QObject(parent)
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kBlankLoadDeadlineMs);
    connect(&m_deadline, &QTimer::timeout, this, &BlankFirstLoads::Release);
}

void BlankFirstLoads::BlankStarted()
{
    m_loadingBlank = true;
    m_waiting.clear();
    m_deadline.start();
}

void BlankFirstLoads::LoadOver(const QUrl& url)
{
    if (url.toString() == QLatin1String("about:blank"))
        Release();
}

void BlankFirstLoads::Run(std::function<void()> load)
{
    if (m_loadingBlank)
        m_waiting.push_back(std::move(load));
    else
        load();
}

void BlankFirstLoads::Clear()
{
    m_waiting.clear();
    m_loadingBlank = false;
    m_deadline.stop();
}

void BlankFirstLoads::Release()
{
    if (!m_loadingBlank)
        return;
    m_loadingBlank = false;
    m_deadline.stop();
    // Run them after the current load's own callbacks.
    QMetaObject::invokeMethod(this, [loads = std::exchange(m_waiting, {})] {
        for (const auto& load : loads)
            load();
    }, Qt::QueuedConnection);
}

}  // namespace quillon
