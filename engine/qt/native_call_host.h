#pragma once

#include "engine/function_call.h"
#include "engine/native_handler.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

class QWebEnginePage;

namespace quillon {

class PulledResults;

// Serves an extension's native functions to the pages of one browser: puts
// the channel script into every document, decides which origins are trusted,
// and answers the channel's prompts.
//
// Trusted are exactly two origins: the start address's, and the one where the
// first navigation of the start address commits (its redirects' last hop).
// Nothing that commits later, and no hop in between, is ever trusted.
//
// Nothing runs nested inside a prompt: a call's work is waited for in short
// slices that run no events, between which the page asks again; whatever a
// call asks to happen after it (a close) happens once its prompt has returned.
//
// Calls of the page's functions (results) go only to a document of a trusted
// origin at the top of the page; with any other document there, they are
// dropped with a trace line, and none waits for the app's page to come back.
// They run in the order made, after the call running now has returned. Those
// made while the main frame's call is answered, with nothing of ours still
// queued, go with the answer; the others wait here until the document, told
// by a script that carries none of them, asks for them through the channel.
// An argument over a megabyte the page reads from PulledResults.
class NativeCallHost : public QObject
{
    Q_OBJECT
public:
    NativeCallHost(QWebEnginePage* page, PulledResults* pulled);
    ~NativeCallHost() override;

    // Serves `handler` to the pages of the origin of `startUrl` (and of where
    // its first navigation commits).
    void Serve(NativeHandler* handler, const QString& extensionSource, const QUrl& startUrl);

    // False when `message` is not the channel's; otherwise `answered` and
    // `result` are the prompt's outcome.
    bool HandlePrompt(const QUrl& securityOrigin, const QString& message, const QString& payload, bool& answered,
                      QString& result);

    // Whether a native function is running now.
    bool InCall() const { return m_callDepth > 0; }
    // Runs `then` once no native function is running and its prompt has returned.
    void AfterCall(std::function<void()> then);

    QStringList TrustedOrigins() const { return m_trustedOrigins; }
    // Whether this page serves native functions at all.
    bool Serves() const { return m_handler != nullptr; }

    // Queues a script in the page's main frame; `ran` runs after it, unless
    // its document has gone by then.
    void RunScript(const QString& code, std::function<void()> ran = {});
    // Makes a call of the page's functions in its main frame, if the app's
    // document is there.
    void CallPageFunction(const FunctionCall& call);
    // The main frame's document has gone (the page closed or its process
    // died): what was kept for it is dropped.
    void DocumentGone();
    // Whether the channel script has run in the main frame's document: once
    // the engine's page process has died, the engine may start a document
    // without it.
    bool TopDocumentSaidHello() const { return m_topHello; }

private:
    struct PendingCall
    {
        QString pendingReply;
        PendingWork work;
        bool fromMainFrame;
        bool handled;
        std::optional<ScriptValue> retval;
    };

    bool IsTrusted(const QUrl& securityOrigin) const;
    std::optional<QString> Hello(const QUrl& securityOrigin, const QString& payload);
    // While a main-frame call is answered, the page's calls made meanwhile go
    // with its answer.
    class MainFrameAnswer
    {
    public:
        MainFrameAnswer(NativeCallHost& host, bool fromMainFrame);
        ~MainFrameAnswer();

    private:
        NativeCallHost& m_host;
    };

    // The argument a call's script sends before the call, kept for that call.
    std::optional<QString> KeepApart(const QUrl& securityOrigin, const QString& argument);
    std::optional<QString> TakeApart(const QUrl& securityOrigin);
    std::optional<QString> Call(const QString& payload, std::optional<QString> apart, bool fromMainFrame);
    std::optional<QString> Wait(const QString& pendingReply);
    // A call's answer, with the page's calls made while it ran.
    QString Answer(bool handled, const std::optional<ScriptValue>& retval);
    // Keeps an encoded call for the document, and tells it when it is the first.
    void Post(const QString& function, QString encoded);
    // Tells the top document that results wait for it.
    void RingResultsBell();
    static void TraceDropped(const QString& function);

    QWebEnginePage* m_page;
    QPointer<PulledResults> m_pulled;
    NativeHandler* m_handler = nullptr;
    QString m_helloMarker;
    QStringList m_trustedOrigins;
    bool m_firstCommitSeen = false;
    bool m_topHello = false;
    // Whether the channel serves the main frame's document.
    bool m_topServed = false;
    struct Apart
    {
        QString origin;
        QString argument;
    };
    std::optional<Apart> m_apart;

    int m_callDepth = 0;
    quint64 m_lastCallId = 0;
    std::optional<PendingCall> m_pending;
    std::vector<std::function<void()>> m_afterCall;

    // While a main-frame call is answered: the calls that go with the answer.
    bool m_answeringMainFrame = false;
    // Encoded calls, with their functions' names for the trace.
    struct EncodedCalls
    {
        QStringList functions;
        QStringList calls;

        void Add(const QString& function, QString call)
        {
            functions << function;
            calls << std::move(call);
        }
    };
    EncodedCalls m_answerCalls;
    // The calls waiting for the document to ask for them.
    EncodedCalls m_outbox;
    // Scripts queued and not yet run; a new document starts a new count.
    int m_queuedScripts = 0;
    // Results pulls answered; a bell that ran without one found no document
    // of the app at the top.
    quint64 m_pulls = 0;
    quint64 m_document = 0;
};

}  // namespace quillon
