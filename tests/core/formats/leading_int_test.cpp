/*
 * Checks that ReadLeadingInt skips leading spaces, takes a sign directly before the digits, stops
 * at the first other character, gives 0 where no number starts, and clamps to INT_MIN or INT_MAX.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/formats/leading_int.h"

namespace {

TEST(LeadingIntTest, ReadsTheLeadingDigitsWithSignAndClampsToTheIntRange)
{
    struct Row {
        const char* szText;
        int nExpected;
    };
    const std::vector<Row> vRows = {
        {"12", 12},
        {"12px", 12},
        {"12.7", 12},
        {"  -7", -7},
        {"+3", 3},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const Row& row : vRows)
        EXPECT_EQ(ReadLeadingInt(row.szText), row.nExpected) << '"' << row.szText << '"';
    // A null pointer gives 0, like text without digits.
    EXPECT_EQ(ReadLeadingInt(nullptr), 0);
}

} // namespace
