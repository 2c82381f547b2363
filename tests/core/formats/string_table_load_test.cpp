/*
 * Covers how zR_StringTable gets its rows, from XML text or through the file manager, and how long
 * its global instance exists. Later loads replace single ids and keep the others, and a failed
 * load leaves the table as it was. Errors are compared as exact log lines, so both their wording
 * and their order matter.
 */
#include "core/formats/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "support/file_support.h"
#include "support/string_table_support.h"
#include "support/log_support.h"

namespace {

TEST(StringTableLoadTest, RowsAndSkips)
{
    zR_StringTable table;
    // Only "a", "no_text" and "b" count. A row with an empty or absent id is skipped, as are an
    // element not called row and a row that stands outside a table.
    const std::string xml =
        "<?xml version=\"1.0\"?><strings>"
        "<table><row><id>a</id><text>A</text></row><row><id></id><text>skipped</text></row>"
        "<row><text>no id</text></row><row><id>no_text</id></row><other><id>x</id><text>X</text></other></table>"
        "<table><row><id>b</id><text>B</text></row></table>"
        "<row><id>outside</id><text>O</text></row></strings>";
    ASSERT_TRUE(table.LoadFromText("rows", xml.data(), xml.size()));
    EXPECT_EQ(table.GetSize(), 3u);
    EXPECT_EQ(table.Format("a"), "A");
    EXPECT_EQ(table.Format("b"), "B");
    // The row exists without a text and so gives an empty string; the unknown ids below give back
    // the id itself.
    EXPECT_EQ(table.Format("no_text"), "");
    EXPECT_EQ(table.Format("x"), "x");
    EXPECT_EQ(table.Format("outside"), "outside");
}

TEST(StringTableLoadTest, FilesOverrideInLoadOrderAndFailuresAreLogged)
{
    file_test::Sandbox sandbox;
    zR_FileManager files;
    // The file manager has to be initialised before the first Load, which finds its files under
    // the assets path.
    files.Init();
    file_test::WriteHostFile(sandbox.Assets() / "strings" / "base.xml",
                             StringTableRows({{"title", "Base"}, {"only_base", "kept"}}));
    file_test::WriteHostFile(sandbox.Assets() / "strings" / "patch.xml", StringTableRows({{"title", "Patched"}}));
    // The first file is cut off and fails in the XML parser; the second is well formed but has the
    // wrong root element.
    file_test::WriteHostFile(sandbox.Assets() / "broken.xml", "<strings><table>");
    file_test::WriteHostFile(sandbox.Assets() / "other.xml", "<texts/>");

    zR_StringTable table;
    EXPECT_EQ(zR_StringTable::GetInstance(), &table);
    LogCapture log;
    // The path is given without an extension; the log lines below show that ".xml" is added.
    EXPECT_TRUE(table.Load("assets/strings/base"));
    EXPECT_TRUE(table.Load("assets/strings/patch"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(table.Format("title"), "Patched");
    EXPECT_EQ(table.Format("only_base"), "kept");

    EXPECT_FALSE(table.Load("assets/missing"));
    EXPECT_FALSE(table.Load("assets/broken"));
    EXPECT_FALSE(table.Load("assets/other"));
    // The missing and the broken file log two lines each, first the cause and then the failed
    // load. The wrong root is logged once.
    EXPECT_EQ(log.Lines(), std::vector<std::string>({
                               "Error: file not found assets/missing.xml.",
                               "Error: can't load assets/missing.xml",
                               "Error: assets/broken.xml does not parse: line 1, XML_ERROR_MISMATCHED_ELEMENT.",
                               "Error: can't parse assets/broken.xml",
                               "Error: root element 'strings' not found assets/other.xml",
                           }));
    // Failed loads keep what was there.
    EXPECT_EQ(table.Format("title"), "Patched");

    log.Clear();
    // Quiet mode drops the "file not found" line only; the load still fails and still logs its own
    // error.
    files.SetQuiet(true);
    EXPECT_FALSE(table.Load("assets/missing"));
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"Error: can't load assets/missing.xml"}));
}

TEST(StringTableLoadTest, InstanceLivesWithTheObject)
{
    // Holds only if no other table is alive at this point, so a table that outlives its test would
    // break this one.
    EXPECT_EQ(zR_StringTable::GetInstance(), nullptr);
    {
        zR_StringTable table;
        EXPECT_EQ(zR_StringTable::GetInstance(), &table);
        table.Clear();
        EXPECT_EQ(table.GetSize(), 0u);
    }
    // The inner scope has ended, and destroying the table must have reset the instance.
    EXPECT_EQ(zR_StringTable::GetInstance(), nullptr);
}

} // namespace
