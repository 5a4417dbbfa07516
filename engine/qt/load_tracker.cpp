#include "engine/qt/load_tracker.h"

#include "engine/browser_client.h"

#include <QWebEngineLoadingInfo>

namespace quillon {

namespace {

// Enough to tell a late engine report of a document from a new document.
constexpr std::size_t kDocumentsKept = 8;
const QString kBlank = QStringLiteral("about:blank");
// What an empty document's markup always is.
const QString kBlankSource = QStringLiteral("<html><head></head><body></body></html>");

// One form for an address from the engine and one from a document's location.
QString Comparable(const QUrl& url)
{
    QUrl normal = url.adjusted(QUrl::NormalizePathSegments);
    if (normal.path().isEmpty() && !normal.host().isEmpty())
        normal.setPath(QStringLiteral("/"));
    return normal.toString(QUrl::FullyEncoded);
}

}  // namespace

void LoadTracker::OnEngineLoading(const QWebEngineLoadingInfo& info)
{
    const QString url = info.url().toString();
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        if (info.url().scheme() == QLatin1String("data") && !m_htmlUrl.isEmpty())
            Start(std::exchange(m_htmlUrl, {}));
        else
            Start(url);
        return;
    }
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_started = false;
        m_loadingUrl.clear();
        emit mainFrameLoadFailed(kAbortedErrorCode, QStringLiteral("net::ERR_ABORTED"), url);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // An error status still shows the body the server sent: that is a load end.
        if (info.errorDomain() != QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            m_started = false;
            m_loadingUrl.clear();
            emit mainFrameLoadFailed(info.errorCode(), info.errorString(), url);
            break;
        }
        [[fallthrough]];
    case QWebEngineLoadingInfo::LoadSucceededStatus: {
        const int status = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ? 200 : info.errorCode();
        if (url == kBlank && !m_blankPending)
            break;  // its document has ended already
        // A document whose reporter gave its end has ended; a document
        // without a reporter ends here.
        Document* document = LatestDocumentAt(Comparable(info.url()));
        if (document && document->ended)
            break;
        if (document)
            document->ended = true;
        End(m_loadingUrl.isEmpty() ? url : m_loadingUrl, false, QString(), status);
        break;
    }
    }
}

void LoadTracker::OnReport(const FrameReporter::Report& report)
{
    if (!report.isMain) {
        if (report.event == FrameReporter::Event::Start)
            emit subFrameLoadStarted(report.url);
        else
            emit subFrameLoadEnded(report.url, report.source);
        return;
    }
    const QString url = QUrl(report.url).toString();
    if (report.event == FrameReporter::Event::Start) {
        if (FindDocument(report.document))
            return;
        m_documents.push_back({report.document, Comparable(QUrl(report.url))});
        if (m_documents.size() > kDocumentsKept)
            m_documents.pop_front();
        // about:blank reports nothing more (its load end may come only
        // after the next navigation has begun): it has loaded once it exists.
        if (url == kBlank) {
            m_documents.back().ended = true;
            if (m_blankPending) {
                Start(url);
                End(url, true, kBlankSource, 200);
            }
            return;
        }
        // The engine gives no start for a document that comes while it
        // still counts an earlier one as loading.
        if (!m_started)
            Start(url);
        return;
    }
    Document* document = FindDocument(report.document);
    if (!document || document->ended)
        return;
    document->ended = true;
    End(url, true, report.source, 200);
}

void LoadTracker::Reset()
{
    m_documents.clear();
    m_started = false;
    m_blankPending = false;
    m_loadingUrl.clear();
    m_htmlUrl.clear();
}

void LoadTracker::Start(const QString& url)
{
    m_loadingUrl = url;
    if (m_started)
        return;
    m_started = true;
    emit mainFrameLoadStarted();
}

void LoadTracker::End(QString url, bool reported, const QString& source, int httpStatusCode)
{
    m_started = false;
    m_loadingUrl.clear();
    if (url == kBlank)
        m_blankPending = false;
    emit mainFrameLoadEnded(url, reported, source, httpStatusCode);
}

LoadTracker::Document* LoadTracker::FindDocument(const QString& id)
{
    for (Document& document : m_documents) {
        if (document.id == id)
            return &document;
    }
    return nullptr;
}

LoadTracker::Document* LoadTracker::LatestDocumentAt(const QString& url)
{
    for (auto it = m_documents.rbegin(); it != m_documents.rend(); ++it) {
        if (it->url == url)
            return &*it;
    }
    return nullptr;
}

}  // namespace quillon
