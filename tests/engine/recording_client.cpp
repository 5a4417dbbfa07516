/*
 * Implements the recording client's callbacks so that each appends one text line to `lines`, which
 * tests wait for or filter with Lines(prefix). Some callbacks also keep state: the created
 * browser, or the frames whose load ended. Kind tags a frame as "main" or "sub", and two flags set
 * by the test decide whether a pop-up loads into the opener's main frame and what DoClose answers.
 */
#include "recording_client.h"

namespace quillon {

namespace {

QString Kind(const Frame& frame)
{
    return frame.IsMain() ? QStringLiteral("main") : QStringLiteral("sub");
}

}  // namespace

QStringList RecordingClient::Lines(const QString& prefix) const
{
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

void RecordingClient::OnAfterCreated(const std::shared_ptr<Browser>& created)
{
    lines << QStringLiteral("created");
    browser = created;
}

// Returns true in every case; with popupsInPlace the target is first loaded in the opener's main
// frame, if it has one.
bool RecordingClient::OnBeforePopup(Browser& from, const QString& targetUrl, WindowOpenDisposition)
{
    lines << QStringLiteral("popup ") + targetUrl;
    if (popupsInPlace) {
        if (const auto frame = from.GetMainFrame())
            frame->LoadURL(targetUrl);
    }
    return true;
}

bool RecordingClient::DoClose(Browser&)
{
    lines << QStringLiteral("doclose");
    return refusesClose;
}

void RecordingClient::OnBeforeClose(Browser&)
{
    lines << QStringLiteral("closed");
}

void RecordingClient::OnLoadStart(Browser&, Frame& frame)
{
    lines << QStringLiteral("start %1 %2").arg(Kind(frame), frame.GetURL());
}

void RecordingClient::OnLoadEnd(Browser&, const std::shared_ptr<Frame>& frame, int)
{
    lines << QStringLiteral("end %1 %2").arg(Kind(*frame), frame->GetURL());
    // Holding the shared pointer lets a test reach the frame after its load has ended.
    endedFrames.push_back(frame);
}

void RecordingClient::OnLoadError(Browser&, Frame& frame, int errorCode, const QString&, const QString& failedUrl)
{
    // The line carries the frame's kind as well, for example "error main -105 <url>".
    lines << QStringLiteral("error %1 %2 %3").arg(Kind(frame)).arg(errorCode).arg(failedUrl);
}

}  // namespace quillon
