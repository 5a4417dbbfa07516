#pragma once

#include "engine/native_handler.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

class QWebEnginePage;

namespace quillon {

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
class NativeCallHost : public QObject
{
    Q_OBJECT
public:
    explicit NativeCallHost(QWebEnginePage* page);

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

private:
    struct PendingCall
    {
        QString pendingReply;
        PendingWork work;
        std::optional<QString> reply;
    };

    bool IsTrusted(const QUrl& securityOrigin) const;
    std::optional<QString> Hello(const QUrl& securityOrigin, const QString& payload);
    std::optional<QString> Call(const QString& payload);
    std::optional<QString> Wait(const QString& pendingReply);

    QWebEnginePage* m_page;
    NativeHandler* m_handler = nullptr;
    QString m_helloMarker;
    QStringList m_trustedOrigins;
    bool m_firstCommitSeen = false;

    int m_callDepth = 0;
    quint64 m_lastCallId = 0;
    std::optional<PendingCall> m_pending;
    std::vector<std::function<void()>> m_afterCall;
};

}  // namespace quillon
