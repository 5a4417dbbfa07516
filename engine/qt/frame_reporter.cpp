#include "engine/qt/frame_reporter.h"

#include "engine/qt/channel_protocol.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace quillon {

namespace {

constexpr char kReporterScript[] = R"JS((function () {
  var main = window === window.top;
  var documentId = String(Math.random()).slice(2) + String(Date.now());
  function report(kind) {
    var source = %2 && kind === 'end' && document.documentElement ? document.documentElement.outerHTML : '';
    prompt('%1', JSON.stringify({ kind: kind, main: main, document: documentId, url: location.href,
                                  source: source }));
  }
  report('start');
  // about:blank's load can come after the next navigation has begun, and a
  // prompt then would cancel that navigation: its start says it all.
  if (main && location.href === 'about:blank') return;
  // Added before any page script runs, so it is heard before the page's own
  // load handlers, which may navigate away.
  window.addEventListener('load', function () { report('end'); }, { once: true });
})();
)JS";

}  // namespace

FrameReporter::FrameReporter()
    : m_token(channel_protocol::kFrameReportPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

QString FrameReporter::Script(bool withSources) const
{
    return QString::fromLatin1(kReporterScript).arg(m_token, withSources ? QStringLiteral("true") : QStringLiteral("false"));
}

bool FrameReporter::Decode(const QString& message, const QString& payload, Report& report) const
{
    if (message != m_token)
        return false;
    const QJsonObject object = QJsonDocument::fromJson(payload.toUtf8()).object();
    report.event = object.value(QLatin1String("kind")).toString() == QLatin1String("end") ? Event::End : Event::Start;
    report.isMain = object.value(QLatin1String("main")).toBool();
    report.document = object.value(QLatin1String("document")).toString();
    report.url = object.value(QLatin1String("url")).toString();
    report.source = object.value(QLatin1String("source")).toString();
    return true;
}

}  // namespace quillon
