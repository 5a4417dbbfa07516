#include "platform/trace.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Fake browsers own plain widgets, which need an application object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Trace lines are what tests read (Traced), never noise in their output.
    quillon::SetTraceSink([](std::string_view) {});
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
