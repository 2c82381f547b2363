/*
 * Checks through LogCapture that LogPrintf and zR_Exception format like printf, that a long log
 * line stays whole while an exception text is cut to 499 characters, and that constructing an
 * exception logs its message.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/exception.h"
#include "support/log_support.h"

TEST(Log, FormatsWithPrintfRules)
{
    LogCapture log;
    LogPrintf("Error: %s has %d items", "box", 3);
    LogPrintf("%s", std::string(2000, 'x').c_str());
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "Error: box has 3 items");
    EXPECT_EQ(log.Lines()[1].size(), 2000u);
}

TEST(Exception, CutsLongMessagesAndLogsThemLiterally)
{
    LogCapture log;
    zR_Exception longOne("%s", std::string(600, 'a').c_str());
    EXPECT_EQ(std::string(longOne.what()), std::string(499, 'a'));

    // Used as a format a second time, the finished message would have its %d read as a conversion.
    zR_Exception percent("key '%s' is missing", "100%d");
    EXPECT_STREQ(percent.what(), "key '100%d' is missing");
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1], "key '100%d' is missing");

    zR_Exception copy(percent);
    EXPECT_STREQ(copy.what(), percent.what());
}
