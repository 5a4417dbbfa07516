#include "clients/page_process_recovery.h"
#include "engine/fake/fake_engine.h"
#include "traced.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// The page comes back twice; at the third death within the minute the error
// page shows under the address instead, so a page that kills its process at
// once is not loaded in a loop.
TEST(PageProcessRecoveryTest, LoadsTheAddressAgainUntilTheThirdDeathInAMinute)
{
    PageProcessRecovery recovery;
    FakeBrowser browser;
    const QString address = QStringLiteral("http://127.0.0.1/app/");
    const std::pair<TerminationStatus, const char*> deaths[] = {
        {TerminationStatus::Killed, "1"}, {TerminationStatus::Crashed, "2"}, {TerminationStatus::Abnormal, "0"}};
    for (const auto& death : deaths) {
        EXPECT_EQ(Traced([&] { recovery.OnTerminated(browser, death.first, address); }),
                  std::string("str   =   OnRenderProcessTerminated ") + death.second + "\n ");
    }
    EXPECT_EQ(browser.mainFrame->loadedUrls, std::vector<QString>({address, address}));
    ASSERT_EQ(browser.mainFrame->loadedStrings.size(), 1u);
    EXPECT_EQ(browser.mainFrame->loadedStrings[0].url, address);
    EXPECT_TRUE(browser.mainFrame->loadedStrings[0].html.contains(QLatin1String("Failed to load URL")));
}

TEST(PageProcessRecoveryTest, ABrowserWithoutAnAddressOrFrameLoadsNothing)
{
    PageProcessRecovery recovery;
    FakeBrowser empty;
    Traced([&] { recovery.OnTerminated(empty, TerminationStatus::Killed, QString()); });
    EXPECT_TRUE(empty.mainFrame->loadedUrls.empty());
    FakeBrowser closed;
    closed.hasMainFrame = false;
    Traced([&] { recovery.OnTerminated(closed, TerminationStatus::Killed, QStringLiteral("http://a/")); });
    EXPECT_TRUE(closed.mainFrame->loadedUrls.empty());
}

}  // namespace
}  // namespace quillon
