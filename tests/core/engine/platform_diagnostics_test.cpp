// The platform layers report through the diagnostics sink: while an engine
// lives their errors are log lines, without one they go to stderr.
#include <gtest/gtest.h>

#include "platform/diagnostics.h"
#include "support/file_support.h"
#include "support/log_support.h"

namespace {

using namespace file_test;

TEST(PlatformDiagnostics, ReachTheLogWhileTheEngineLivesAndStderrWithoutIt)
{
    Sandbox sandbox;
    {
        LogCapture log;
        StderrCapture err;
        ReportPlatformError("The window could not be made: %s", "no display");
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: The window could not be made: no display"});
        EXPECT_EQ(err.Text(), "");
    }
    sandbox.DropEngine();
    LogCapture log;
    StderrCapture err;
    ReportPlatformError("SDL video could not start: %d", 3);
    EXPECT_EQ(err.Text(), "Error: SDL video could not start: 3\n");
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
