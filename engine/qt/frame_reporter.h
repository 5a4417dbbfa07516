#pragma once

#include <QString>

namespace quillon {

// Sub-frames are invisible to this engine's API, so a script in an isolated
// world reports each sub-frame's document start and load end through prompt(),
// with a token that page scripts cannot read.
class FrameReporter
{
public:
    enum class Event { Start, End };
    struct Report
    {
        Event event;
        QString url;
        QString source;
    };

    FrameReporter();

    QString Script() const;
    // True when the prompt is a report of ours; `report` is filled then.
    bool Decode(const QString& message, const QString& payload, Report& report) const;

private:
    QString m_token;
};

}  // namespace quillon
