#include "engine/qt/native_call_host.h"

#include "engine/qt/channel_protocol.h"
#include "engine/qt/native_channel.h"
#include "engine/qt/origin.h"
#include "engine/qt/page_script.h"
#include "engine/qt/pulled_results.h"
#include "platform/trace.h"

#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace quillon {

namespace {

// How long one prompt waits for a call's work before the page asks again,
// letting the windows, the engine and the network run in between.
constexpr std::chrono::milliseconds kWaitSlice(10);

// Arguments longer than this are read by the page rather than sent to it:
// the engine copies a script's text many times on its way.
constexpr qsizetype kPullAbove = 1 << 20;

}  // namespace

NativeCallHost::NativeCallHost(QWebEnginePage* page, PulledResults* pulled)
    : QObject(page),
      m_page(page),
      m_pulled(pulled),
      m_helloMarker(channel_protocol::kHelloPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

NativeCallHost::~NativeCallHost()
{
    DocumentGone();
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
    else if (message == channel_protocol::kApart)
        reply = IsTrusted(securityOrigin) ? KeepApart(securityOrigin, payload) : std::nullopt;
    else if (message == channel_protocol::kCall || message == channel_protocol::kMainFrameCall)
        reply = IsTrusted(securityOrigin)
                    ? Call(payload, TakeApart(securityOrigin), message == channel_protocol::kMainFrameCall)
                    : std::nullopt;
    else if (message == channel_protocol::kWait)
        reply = IsTrusted(securityOrigin) ? Wait(payload) : std::nullopt;
    else if (message == channel_protocol::kResults)
        reply = IsTrusted(securityOrigin) && payload == channel_protocol::kTopDocument && m_topServed
                    ? (++m_pulls, NativeChannel::EncodeCalls(std::exchange(m_outbox, {}).calls))
                    : std::optional<QString>();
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
    if (payload == channel_protocol::kTopDocument) {
        DocumentGone();
        m_topHello = true;
    }
    // The first top-level document with an origin of its own is where the
    // start address's first navigation committed.
    const QString origin = OriginOf(securityOrigin);
    if (m_handler && !m_firstCommitSeen && payload == channel_protocol::kTopDocument && !origin.isEmpty()) {
        m_firstCommitSeen = true;
        if (!m_trustedOrigins.contains(origin))
            m_trustedOrigins.append(origin);
    }
    if (!IsTrusted(securityOrigin))
        return std::nullopt;
    if (payload == channel_protocol::kTopDocument)
        m_topServed = true;
    return channel_protocol::kHelloYes;
}

std::optional<QString> NativeCallHost::KeepApart(const QUrl& securityOrigin, const QString& argument)
{
    m_apart = Apart{OriginOf(securityOrigin), argument};
    return QString();
}

std::optional<QString> NativeCallHost::TakeApart(const QUrl& securityOrigin)
{
    const std::optional<Apart> apart = std::exchange(m_apart, std::nullopt);
    if (!apart || apart->origin != OriginOf(securityOrigin))
        return std::nullopt;
    return apart->argument;
}

std::optional<QString> NativeCallHost::Call(const QString& payload, std::optional<QString> apart, bool fromMainFrame)
{
    QString name;
    ScriptValueList arguments;
    if (!NativeChannel::DecodeCall(payload, name, arguments, std::move(apart)))
        return std::nullopt;

    const MainFrameAnswer answer(*this, fromMainFrame);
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

    if (!work || work(kWaitSlice))
        return Answer(handled, retval);
    const QString pendingReply = channel_protocol::kPendingPrefix + QString::number(++m_lastCallId);
    m_pending = PendingCall{pendingReply, std::move(work), fromMainFrame, handled, std::move(retval)};
    return pendingReply;
}

std::optional<QString> NativeCallHost::Wait(const QString& pendingReply)
{
    // A page asking after a call that is not the one pending (a stale
    // document) gets undefined.
    if (!m_pending || m_pending->pendingReply != pendingReply)
        return std::nullopt;
    const MainFrameAnswer answer(*this, m_pending->fromMainFrame);
    if (!m_pending->work(kWaitSlice))
        return pendingReply;
    const PendingCall over = *std::exchange(m_pending, std::nullopt);
    return Answer(over.handled, over.retval);
}

QString NativeCallHost::Answer(bool handled, const std::optional<ScriptValue>& retval)
{
    // What the call's work sent is known only once the work is over.
    return NativeChannel::EncodeResult(handled, retval, std::exchange(m_answerCalls, {}).calls);
}

NativeCallHost::MainFrameAnswer::MainFrameAnswer(NativeCallHost& host, bool fromMainFrame) : m_host(host)
{
    m_host.m_answeringMainFrame = fromMainFrame;
}

NativeCallHost::MainFrameAnswer::~MainFrameAnswer()
{
    m_host.m_answeringMainFrame = false;
    // An answer that did not carry them (the call still waits): they wait for the page as they came.
    const EncodedCalls left = std::exchange(m_host.m_answerCalls, {});
    for (qsizetype i = 0; i < left.calls.size(); ++i)
        m_host.Post(left.functions[i], left.calls[i]);
}

void NativeCallHost::RunScript(const QString& code, std::function<void()> ran)
{
    ++m_queuedScripts;
    m_page->runJavaScript(code, QWebEngineScript::MainWorld,
                          [self = QPointer<NativeCallHost>(this), document = m_document, ran](const QVariant&) {
        if (!self || self->m_document != document)
            return;
        --self->m_queuedScripts;
        if (ran)
            ran();
    });
}

void NativeCallHost::RingResultsBell()
{
    static const QString bell = PageScript(QStringLiteral("results_bell"), {});
    // The app's document pulls while the bell runs. A top document that never
    // said hello (one whose prompts are ignored) does not, and would leave
    // results to pile up here.
    RunScript(bell, [this, pulls = m_pulls] {
        if (m_pulls == pulls)
            DocumentGone();
    });
}

void NativeCallHost::CallPageFunction(const FunctionCall& call)
{
    // Results are the user's data: they go to the app's own document at the
    // top of this page, and to nothing that has taken its place.
    if (!m_topServed) {
        TraceDropped(call.function);
        return;
    }
    QString pullAddress;
    if (call.argument && call.argument->size() > kPullAbove && m_pulled)
        pullAddress = m_pulled->Keep(*call.argument, m_trustedOrigins, this);
    QString encoded = NativeChannel::EncodeCall(call, pullAddress);
    if (m_answeringMainFrame && m_queuedScripts == 0 && m_outbox.calls.isEmpty()) {
        m_answerCalls.Add(call.function, std::move(encoded));
        return;
    }
    Post(call.function, std::move(encoded));
}

void NativeCallHost::Post(const QString& function, QString encoded)
{
    const bool ring = m_outbox.calls.isEmpty();
    m_outbox.Add(function, std::move(encoded));
    if (ring)
        RingResultsBell();
}

void NativeCallHost::TraceDropped(const QString& function)
{
    TraceStr(function + QStringLiteral(" not sent: the main frame holds no document of the app"));
}

void NativeCallHost::DocumentGone()
{
    if (m_pulled)
        m_pulled->DropOwnedBy(this);
    ++m_document;
    m_queuedScripts = 0;
    // What the document never asked for is not kept for the next one.
    for (const QString& function : std::exchange(m_outbox, {}).functions)
        TraceDropped(function);
    m_topHello = false;
    m_topServed = false;
    m_apart.reset();
}

}  // namespace quillon
