#include "engine/qt/native_call_host.h"

#include "engine/qt/native_channel.h"
#include "engine/qt/origin.h"

#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace quillon {

namespace {

// How long one prompt waits for a call's work before the page asks again,
// letting the windows, the engine and the network run in between.
constexpr std::chrono::milliseconds kWaitSlice(10);

}  // namespace

NativeCallHost::NativeCallHost(QWebEnginePage* page)
    : QObject(page),
      m_page(page),
      m_helloMarker(QStringLiteral("quillon:hello:") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

void NativeCallHost::Serve(NativeHandler* handler, const QString& extensionSource, const QUrl& startUrl)
{
    m_handler = handler;
    const QString origin = OriginOf(startUrl);
    if (!origin.isEmpty())
        m_trustedOrigins = QStringList{origin};
    QWebEngineScript script;
    script.setName(QStringLiteral("quillon-extension"));
    script.setSourceCode(NativeChannel::BuildScript(extensionSource, m_helloMarker));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    m_page->scripts().insert(script);
}

bool NativeCallHost::HandlePrompt(const QUrl& securityOrigin, const QString& message, const QString& payload,
                                  bool& answered, QString& result)
{
    std::optional<QString> reply;
    if (message == m_helloMarker)
        reply = Hello(securityOrigin, payload);
    else if (message == NativeChannel::kMarker)
        reply = IsTrusted(securityOrigin) ? Call(payload) : std::nullopt;
    else if (message == NativeChannel::kWaitMarker)
        reply = IsTrusted(securityOrigin) ? Wait(payload) : std::nullopt;
    else
        return false;
    answered = reply.has_value();
    if (reply)
        result = *reply;
    return true;
}

void NativeCallHost::AfterCall(std::function<void()> then)
{
    if (!InCall()) {
        then();
        return;
    }
    m_afterCall.push_back(std::move(then));
}

bool NativeCallHost::IsTrusted(const QUrl& securityOrigin) const
{
    return m_handler && m_trustedOrigins.contains(OriginOf(securityOrigin));
}

std::optional<QString> NativeCallHost::Hello(const QUrl& securityOrigin, const QString& payload)
{
    // The first top-level document with an origin of its own is where the
    // start address's first navigation committed.
    const QString origin = OriginOf(securityOrigin);
    if (m_handler && !m_firstCommitSeen && payload == NativeChannel::kTopDocument && !origin.isEmpty()) {
        m_firstCommitSeen = true;
        if (!m_trustedOrigins.contains(origin))
            m_trustedOrigins.append(origin);
    }
    if (!IsTrusted(securityOrigin))
        return std::nullopt;
    return NativeChannel::kHelloYes;
}

std::optional<QString> NativeCallHost::Call(const QString& payload)
{
    QString name;
    ScriptValueList arguments;
    if (!NativeChannel::DecodeCall(payload, name, arguments))
        return std::nullopt;

    ++m_callDepth;
    std::optional<ScriptValue> retval;
    const bool handled = m_handler->Execute(name, arguments, retval);
    PendingWork work = m_handler->TakePendingWork();
    --m_callDepth;
    if (!InCall() && !m_afterCall.empty()) {
        QMetaObject::invokeMethod(this, [actions = std::exchange(m_afterCall, {})] {
            for (const auto& action : actions)
                action();
        }, Qt::QueuedConnection);
    }

    std::optional<QString> reply = NativeChannel::EncodeResult(handled, retval);
    if (!work || work(kWaitSlice))
        return reply;
    const QString pendingReply = NativeChannel::kPendingPrefix + QString::number(++m_lastCallId);
    m_pending = PendingCall{pendingReply, std::move(work), std::move(reply)};
    return pendingReply;
}

std::optional<QString> NativeCallHost::Wait(const QString& pendingReply)
{
    // A page asking after a call that is not the one pending (a stale
    // document) gets undefined.
    if (!m_pending || m_pending->pendingReply != pendingReply)
        return std::nullopt;
    if (!m_pending->work(kWaitSlice))
        return pendingReply;
    return std::exchange(m_pending, std::nullopt)->reply;
}

}  // namespace quillon
