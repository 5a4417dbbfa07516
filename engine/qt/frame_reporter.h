#pragma once

#include <QString>

namespace quillon {

// This engine's API tells of sub-frames nothing, and of the main frame only
// what its navigations do: a page that navigates again before its load is
// over loses that load's end there. So a script in an isolated world reports
// each document's start and its load end through prompt(), for every frame,
// with a token that page scripts cannot read.
class FrameReporter
{
public:
    enum class Event { Start, End };
    struct Report
    {
        Event event = Event::Start;
        bool isMain = false;
        // Tells the reports of one document from those of another.
        QString document;
        QString url;
        // At a load end, the document's markup, when sources are asked for.
        QString source;
    };

    FrameReporter();

    // The script to inject; `withSources` makes load ends carry the markup.
    QString Script(bool withSources) const;
    // True when the prompt is a report of ours; `report` is filled then.
    bool Decode(const QString& message, const QString& payload, Report& report) const;
    // The same for a console message, the way of a frame that cannot prompt.
    bool DecodeConsoleMessage(const QString& message, Report& report) const;

private:
    QString m_token;
};

}  // namespace quillon
