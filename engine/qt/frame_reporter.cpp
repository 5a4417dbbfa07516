#include "engine/qt/frame_reporter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace quillon {

namespace {

constexpr char kReporterScript[] = R"JS((function () {
  if (window === window.top) return;
  function report(kind) {
    var source = kind === 'end' && document.documentElement ? document.documentElement.outerHTML : '';
    prompt('%1', JSON.stringify({ kind: kind, url: location.href, source: source }));
  }
  report('start');
  window.addEventListener('load', function () { report('end'); }, { once: true });
})();
)JS";

}  // namespace

FrameReporter::FrameReporter()
    : m_token(QStringLiteral("quillon:frame:") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

QString FrameReporter::Script() const
{
    return QString::fromLatin1(kReporterScript).arg(m_token);
}

bool FrameReporter::Decode(const QString& message, const QString& payload, Report& report) const
{
    if (message != m_token)
        return false;
    const QJsonObject object = QJsonDocument::fromJson(payload.toUtf8()).object();
    report.event = object.value(QLatin1String("kind")).toString() == QLatin1String("end") ? Event::End : Event::Start;
    report.url = object.value(QLatin1String("url")).toString();
    report.source = object.value(QLatin1String("source")).toString();
    return true;
}

}  // namespace quillon
