/*
 * Hands large results to pages through a scheme of its own. Keep stores the bytes under a random
 * token together with the origins that may read them and their owner, and returns
 * "<scheme>:<token>". requestStarted answers a GET of that address one time, for an initiator of
 * an allowed origin, and erases the entry as it replies. DropOwnedBy discards one owner's unread
 * entries. ResultBody streams the bytes to the engine and passes its memory to SpareBuffer when
 * the job destroys it.
 */
#include "engine/qt/pulled_results.h"

#include "engine/qt/origin.h"
#include "platform/spare_buffer.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace quillon {

namespace {

// A result as the engine reads it; its memory serves the next one once read.
class ResultBody : public QBuffer
{
public:
    ResultBody(QByteArray text, QObject* parent) : QBuffer(parent)
    {
        setData(std::move(text));
        open(QIODevice::ReadOnly);
    }

    ~ResultBody() override
    {
        close();
        // The emptied buffer is handed on for reuse instead of being freed.
        SpareBuffer::Give(std::exchange(buffer(), QByteArray()));
    }
};

}  // namespace

const QByteArray PulledResults::kScheme = QByteArrayLiteral("quillon-result");

void PulledResults::RegisterScheme()
{
    QWebEngineUrlScheme scheme(kScheme);
    // With path syntax, everything after "quillon-result:" is the path, which is the token
    // requestStarted looks up.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Read from http and https pages alike, whatever their content policy says.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                    | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(scheme);
}

PulledResults::PulledResults(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

QString PulledResults::Keep(QByteArray text, const QStringList& origins, const QObject* owner)
{
    quint64 random[2];
    // 128 bits from the system generator, written as 32 hex characters.
    QRandomGenerator::system()->fillRange(random);
    const QString token = QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(random), sizeof random).toHex());
    // A repeated token would replace the entry kept before it.
    m_kept[token] = Kept{std::move(text), origins, owner};
    return QString::fromLatin1(kScheme) + QLatin1Char(':') + token;
}

void PulledResults::DropOwnedBy(const QObject* owner)
{
    std::erase_if(m_kept, [owner](const auto& entry) { return entry.second.owner == owner; });
}

void PulledResults::requestStarted(QWebEngineUrlRequestJob* job)
{
    // For "quillon-result:abc" the path, and so the key, is "abc".
    const auto found = m_kept.find(job->requestUrl().path());
    // Unknown or already read tokens and non-GET requests all get UrlNotFound.
    if (found == m_kept.end() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Another document that learnt the address leaves the result to its own.
    if (!found->second.origins.contains(OriginOf(job->initiator()))) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The body is parented to the job and freed with it; the entry is erased before the reply, so
    // a second request of the address finds nothing.
    auto* body = new ResultBody(std::move(found->second.text), job);
    m_kept.erase(found);
    job->reply(QByteArrayLiteral("text/plain; charset=us-ascii"), body);
}

}  // namespace quillon
