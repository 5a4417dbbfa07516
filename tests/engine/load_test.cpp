// Loads as the clients hear of them: one end for every document that loads,
// also where a page leaves for another address while it loads, and the
// sources of sub-frames only where a client asks for them.

#include "engine_test.h"

namespace quillon {
namespace {

const QString kTarget = QStringLiteral("<html><head></head><body><h1>target page</h1></body></html>");

QString Opener(const QString& script)
{
    // The script sits in the head, so it acts before the body loads unless it waits for the load
    // event.
    return QStringLiteral("<html><head><script>%1</script></head><body><h1>opener</h1></body></html>").arg(script);
}

class LoadTest : public EngineTest
{
protected:
    LoadTest() { m_server.ServeHtml(QStringLiteral("/target"), kTarget); }
};

TEST_F(LoadTest, EveryDocumentThatLoadsEndsOnce)
{
    struct Case
    {
        const char* name;
        const char* script;
        // Whether the opener's own load surely ends before it is replaced.
        bool openerLoads;
    };
    // The cases run from leaving during the load to leaving after it; each ends with the target
    // loaded in the main frame.
    const Case cases[] = {
        {"pop-up while loading", "window.open('/target?c=0');", false},
        {"pop-up at load", "addEventListener('load', function () { window.open('/target?c=1'); });", true},
        {"navigation at load", "addEventListener('load', function () { location.href = '/target?c=2'; });", true},
        {"pop-up after load", "addEventListener('load', function () { setTimeout(function () { window.open('/target?c=3'); }, 0); });", true},
    };
    int number = 0;
    for (const Case& c : cases) {
        // Each case has its own opener path and target query, so lines left over from one case
        // cannot satisfy another's wait.
        const QString openerPath = QStringLiteral("/opener%1").arg(number);
        m_server.ServeHtml(openerPath, Opener(QString::fromLatin1(c.script)));
        auto client = std::make_shared<RecordingClient>();
        // With popupsInPlace, window.open loads in this browser, which is why every case ends at
        // the target in the main frame.
        client->popupsInPlace = true;
        // wantsSources is set so that every ended frame's source can be read back below.
        client->wantsSources = true;
        const QString opener = m_server.Url(openerPath);
        const QString target = m_server.Url(QStringLiteral("/target?c=%1").arg(number++));
        const auto browser = Open(client, opener);
        ASSERT_TRUE(WaitForLine(*client, "end main " + target)) << c.name;
        // One more load: whatever the engine had still to tell of the earlier
        // ones it tells before this one's end.
        const QString last = m_server.Url(QStringLiteral("/target?last"));
        browser->GetMainFrame()->LoadURL(last);
        ASSERT_TRUE(WaitForLine(*client, "end main " + last)) << c.name;
        // The frame of the extra load is dropped; only frames from the case's own loads are
        // checked.
        client->endedFrames.pop_back();

        EXPECT_EQ(client->Lines("end main " + target).size(), 1) << c.name;
        if (c.openerLoads) {
            EXPECT_EQ(client->Lines("end main " + opener).size(), 1) << c.name;
        } else {
            EXPECT_LE(client->Lines("end main " + opener).size(), 1) << c.name;
        }
        for (const auto& frame : client->endedFrames) {
            const QString source = Source(*frame);
            // Each ended frame must still give the document it ended with: exactly the target's
            // markup, or the opener's page.
            EXPECT_TRUE(frame->GetURL() == target ? source == kTarget : source.contains(QLatin1String("opener")))
                << c.name << ": " << frame->GetURL().toStdString() << " " << source.toStdString();
        }
    }
}

TEST_F(LoadTest, SubFrameSourcesGoOnlyToAClientThatAsks)
{
    m_server.ServeHtml(QStringLiteral("/child"), QStringLiteral("<html><head></head><body>child page</body></html>"));
    m_server.ServeHtml(QStringLiteral("/parent"),
                       QStringLiteral("<html><head></head><body>parent<iframe src=\"/child\"></iframe></body></html>"));
    // The same page twice, so that only the client asking for sources may get the sub-frame's
    // source.
    for (const bool asks : {false, true}) {
        auto client = std::make_shared<RecordingClient>();
        client->wantsSources = asks;
        const QString parent = m_server.Url(QStringLiteral("/parent"));
        const QString child = m_server.Url(QStringLiteral("/child"));
        Open(client, parent);
        ASSERT_TRUE(WaitForLine(*client, "end main " + parent));
        // The sub-frame starts and ends inside the main frame's load, and each is heard once.
        EXPECT_EQ(client->lines, QStringList({"created", "start main " + parent, "start sub " + child, "end sub " + child,
                                              "end main " + parent}));
        ASSERT_EQ(client->endedFrames.size(), 2u);
        // The child ends first, so it is at index 0; without wantsSources its source is empty.
        EXPECT_EQ(Source(*client->endedFrames[0]),
                  asks ? QStringLiteral("<html><head></head><body>child page</body></html>") : QString());
        // The main frame's source is given whether or not the client asks.
        EXPECT_TRUE(Source(*client->endedFrames[1]).contains(QLatin1String("parent")));
    }
}

}  // namespace
}  // namespace quillon
