/*
 * Builds the frame-report script around a per-reporter token and reads back the reports it sends,
 * by prompt or by console message. Decode fills a report only when the message equals the token;
 * DecodeConsoleMessage strips the token and parses the rest the same way.
 */
#include "engine/qt/frame_reporter.h"

#include "engine/qt/channel_protocol.h"
#include "engine/qt/page_script.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace quillon {

// A fresh UUID per reporter keeps each token distinct.
FrameReporter::FrameReporter()
    : m_token(channel_protocol::kFrameReportPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

QString FrameReporter::Script(bool withSources) const
{
    return PageScript(QStringLiteral("frame_reporter"),
                      {{QStringLiteral("token"), m_token},
                       {QStringLiteral("heard"), channel_protocol::kFrameReportHeard},
                       {QStringLiteral("withSources"), withSources}});
}

bool FrameReporter::Decode(const QString& message, const QString& payload, Report& report) const
{
    if (message != m_token)
        return false;
    // A payload that is not a JSON object gives an empty object, so the fields come out empty or
    // false.
    const QJsonObject object = QJsonDocument::fromJson(payload.toUtf8()).object();
    // Any kind but "end", a missing one included, counts as a start.
    report.event = object.value(QLatin1String("kind")).toString() == QLatin1String("end") ? Event::End : Event::Start;
    report.isMain = object.value(QLatin1String("main")).toBool();
    report.document = object.value(QLatin1String("document")).toString();
    report.url = object.value(QLatin1String("url")).toString();
    report.source = object.value(QLatin1String("source")).toString();
    return true;
}

bool FrameReporter::DecodeConsoleMessage(const QString& message, Report& report) const
{
    if (!message.startsWith(m_token) || !Decode(m_token, message.mid(m_token.size()), report))
        return false;
    // Only a sub-frame reports this way; a main frame's loads come from the engine.
    report.isMain = false;
    return true;
}

}  // namespace quillon
