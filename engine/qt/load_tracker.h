#pragma once

#include "engine/qt/frame_reporter.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <deque>

class QWebEngineLoadingInfo;

namespace quillon {

// Turns the engine's main-frame load signals and the frame reporter's
// per-document reports into one account of loads: a start for every load,
// exactly one end for every document that loads, and an error for a load
// that fails.
//
// The engine gives one start and one end for a stretch of loading however
// many documents it holds (a page that navigates from its load handler, a
// pop-up loaded in place while the opener loads), and may give nothing for
// about:blank; the reporter's documents fill those in.
class LoadTracker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void OnEngineLoading(const QWebEngineLoadingInfo& info);
    void OnReport(const FrameReporter::Report& report);

    // about:blank is being loaded; its end is reported once its document
    // exists, whether the engine tells of it or not.
    void ExpectBlank() { m_blankPending = true; }
    // HTML text shown under `url` travels as a data: address; its load is
    // reported under `url`.
    void ExpectHtmlUnder(const QString& url) { m_htmlUrl = url; }

    // The page's process has gone, and with it every load.
    void Reset();

    // The main frame's address while a load runs (the page takes the new
    // address only once the load commits), or empty between loads.
    QString LoadingUrl() const { return m_loadingUrl; }

signals:
    void mainFrameLoadStarted();
    // `url` is the address of the document that loaded; `source` its markup
    // when its reporter gave it (`reported`).
    void mainFrameLoadEnded(const QString& url, bool reported, const QString& source, int httpStatusCode);
    void mainFrameLoadFailed(int errorCode, const QString& errorText, const QString& failedUrl);
    void subFrameLoadStarted(const QString& url);
    void subFrameLoadEnded(const QString& url, const QString& source);

private:
    struct Document
    {
        QString id;
        QString url;
        bool ended = false;
    };

    void Start(const QString& url);
    // By value: the address may be the one being loaded, which this clears.
    void End(QString url, bool reported, const QString& source, int httpStatusCode);
    Document* FindDocument(const QString& id);
    Document* LatestDocumentAt(const QString& url);

    // The main-frame documents reported lately, newest last.
    std::deque<Document> m_documents;
    // A start has been given whose load has not ended yet.
    bool m_started = false;
    bool m_blankPending = false;
    QString m_loadingUrl;
    QString m_htmlUrl;
};

}  // namespace quillon
