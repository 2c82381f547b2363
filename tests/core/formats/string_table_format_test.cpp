/*
 * Checks how zR_StringTable::Format fills in the percent escapes of a loaded text. The fixture
 * loads one set of rows from XML text, and the tests then ask for rows by id with up to five
 * arguments. An escape names either an argument by number or another row by id; one that cannot be
 * resolved makes Format return the requested id in place of the text. A percent sign without a
 * partner is copied and reported in the log.
 */
#include "core/formats/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/string_table_support.h"
#include "support/log_support.h"

namespace {

class StringTableFormatTest : public ::testing::Test {
protected:
    StringTableFormatTest()
    {
        const std::string xml = StringTableRows({
            {"take", "Take %1% from %2%"},
            {"take_short", "Take %1 from %2"},
            {"mixed", "%1 of %2%, %3."},
            {"percent", "100%%"},
            {"sixth", "%6% left"},
            {"sixth_short", "%6 left"},
            {"twelve_short", "%12 left"},
            {"digit_id", "%1st% and %1nd"},
            {"1st", "first"},
            {"zero", "%0% left"},
            {"twelve", "%12%"},
            {"fifth", "%05%"},
            {"item_key", "the key"},
            {"nested", "%other_id% is here"},
            {"other_id", "Other %1%"},
            {"arg_ref", "Use %1%."},
            {"unclosed", "50% off"},
            {"unclosed_arg", "Use %1"},
            {"unclosed_name", "Use %x"},
            {"last_percent", "Half%"},
            {"all", "%1%%2%%3%%4%%5%"},
            {"amp", "Salt &amp; pepper"},
        });
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(m_table.LoadFromText("test", xml.data(), xml.size()));
    }

    zR_StringTable m_table;
};

struct FormatCase {
    const char* id;
    std::vector<std::string> args;
    std::string expected;
};

TEST_F(StringTableFormatTest, Substitutions)
{
    // Argument numbers run from 1 to 5, so %0%, %6% and %12% fail, while %05% counts as 5. In
    // "%1st% and %1nd" the closed escape is the row "1st", giving "first", but the open one is
    // argument 1 followed by "nd". An argument that itself starts with a percent sign is resolved
    // as a row id, whereas "50%" is copied. Text pulled in from another row is not expanded again,
    // so "nested" keeps its %1%.
    const std::vector<FormatCase> cases = {
        {"", {}, ""},
        {"not_loaded", {}, "not_loaded"},
        {"take", {"the key", "the box"}, "Take the key from the box"},
        {"take", {}, "Take  from "},
        {"take_short", {"the key", "the box"}, "Take the key from the box"},
        {"mixed", {"1", "2", "3"}, "1 of 2, 3."},
        {"sixth_short", {"a", "b", "c", "d", "e"}, "sixth_short"},
        {"twelve_short", {"a"}, "twelve_short"},
        {"digit_id", {"x"}, "first and xnd"},
        {"unclosed_arg", {"x"}, "Use x"},
        {"percent", {}, "100%"},
        {"sixth", {"a", "b", "c", "d", "e"}, "sixth"},
        {"zero", {"a"}, "zero"},
        {"twelve", {"a"}, "twelve"},
        {"fifth", {"a", "b", "c", "d", "e"}, "e"},
        {"arg_ref", {"%item_key%"}, "Use the key."},
        {"arg_ref", {"%missing%"}, "arg_ref"},
        {"arg_ref", {"%%"}, "Use %."},
        {"arg_ref", {"%"}, "arg_ref"},
        {"arg_ref", {"%x"}, "arg_ref"},
        {"arg_ref", {"50%"}, "Use 50%."},
        {"nested", {"ignored"}, "Other %1% is here"},
        {"all", {"1", "2", "3", "4", "5"}, "12345"},
        {"amp", {}, "Salt &amp; pepper"},
    };
    for (const FormatCase& c : cases) {
        std::vector<std::string> args = c.args;
        // Cases may list fewer than five arguments; the rest become empty strings, which is why
        // "take" without any gives "Take  from " with two spaces.
        args.resize(5);
        EXPECT_EQ(m_table.Format(c.id, args[0], args[1], args[2], args[3], args[4]), c.expected) << c.id;
    }
}

TEST_F(StringTableFormatTest, UnmatchedPercentIsLoggedAndCopiedOnce)
{
    LogCapture log;
    EXPECT_EQ(m_table.Format("unclosed"), "50% off");
    EXPECT_EQ(m_table.Format("last_percent"), "Half%");
    // A name without its closing percent sign is not looked up, and the argument "x" is not used
    // for it either.
    EXPECT_EQ(m_table.Format("unclosed_name", "x"), "Use %x");
    // A trailing argument number is still used, and still reported.
    EXPECT_EQ(m_table.Format("unclosed_arg", "x"), "Use x");
    EXPECT_EQ(log.Lines(), std::vector<std::string>({
                               "Error: non-matched percent escape found in string unclosed, '50% off'",
                               "Error: non-matched percent escape found in string last_percent, 'Half%'",
                               "Error: non-matched percent escape found in string unclosed_name, 'Use %x'",
                               "Error: non-matched percent escape found in string unclosed_arg, 'Use %1'",
                           }));
}

} // namespace
