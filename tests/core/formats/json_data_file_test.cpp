/*
 * Checks saving data trees to files and loading them back through the file manager. Fixture tests
 * run in a sandbox whose folders stand behind the "save/" and "assets/" paths, so a file can be
 * written or read directly on the host and compared with what the library makes of it. A load
 * returns a tree that the caller owns, or null. Tests of failed parses open a LogCapture before
 * the load, because the place of the error appears in the log and not in the result.
 */
#include "core/formats/data_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/data/data_tree.h"
#include "core/files/file_manager.h"
#include "core/files/file_mode.h"
#include "core/formats/json_reader.h"
#include "support/file_support.h"
#include "support/log_support.h"

namespace {

using file_test::ReadHostFile;
using file_test::Sandbox;
using file_test::WriteHostFile;

class DataFileTest : public ::testing::Test {
protected:
    DataFileTest() { m_files.Init(); }

    static zR_DataTable Settings()
    {
        zR_DataTable table;
        table.SetFloat("env_volume", 0.7f);
        table.SetBool("fullscreen", true);
        table.SetInt("gamma", 1);
        return table;
    }

    // The order matters: the sandbox exists before the manager is built and is destroyed after it.
    Sandbox m_sandbox;
    zR_FileManager m_files;
};

// Pins the styled layout to the byte: a leading line break, tabs, blanks around the colon, sorted
// keys and no line break at the end. 0.7f is written in short form and must read back as the same
// float.
TEST_F(DataFileTest, StyledPlainFileHoldsExactlyTheWriterText)
{
    SaveDataToFile(Settings(), "save/settings.json", zR_FileMode_Plain, false);
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "settings.json"),
              "\n{\n\t\"env_volume\" : 0.7,\n\t\"fullscreen\" : true,\n\t\"gamma\" : 1\n}");

    std::unique_ptr<zR_Data> back(LoadDataFromFile("save/settings.json", zR_FileMode_Plain));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->AsTable(), nullptr);
    EXPECT_EQ(back->AtKey("env_volume")->GetFloat(), 0.7f);
    EXPECT_TRUE(back->AtKey("fullscreen")->GetBool());
    EXPECT_EQ(back->AtKey("gamma")->GetInt(), 1);
}

TEST_F(DataFileTest, CheckedCompactFileRoundTripsAndRefusesDamage)
{
    zR_DataTable save;
    save.SetString("level", "hall");
    SaveDataToFile(save, "save/p1.json", zR_FileMode_Checked, true);
    const std::string payload = "{\"level\":\"hall\"}";
    // The header is the sum of the payload bytes as 16 decimal digits, here 0000000000001395. The
    // cast keeps bytes above 127 positive where char is signed. Turning "hall" into "hell" raises
    // the sum by 4, so the old header no longer fits.
    int sum = 0;
    for (const char c : payload)
        sum += static_cast<unsigned char>(c);
    // Sixteen digits and the terminating NUL.
    char header[17];
    std::snprintf(header, sizeof(header), "%.16d", sum);
    const auto path = m_sandbox.SaveFolder() / "p1.json";
    EXPECT_EQ(ReadHostFile(path), std::string(header) + payload);

    std::unique_ptr<zR_Data> back(LoadDataFromFile("save/p1.json", zR_FileMode_Checked));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->AtKey("level")->GetString(), "hall");

    // A changed payload byte no longer matches the sum: null, nothing logged.
    WriteHostFile(path, std::string(header) + "{\"level\":\"hell\"}");
    LogCapture log;
    EXPECT_EQ(LoadDataFromFile("save/p1.json", zR_FileMode_Checked), nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DataFileTest, MissingAndBrokenFilesGiveNull)
{
    LogCapture log;
    EXPECT_EQ(LoadDataFromFile("save/none.json", zR_FileMode_Plain), nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>({"Error: file not found save/none.json."}));

    log.Clear();
    WriteHostFile(m_sandbox.Assets() / "broken.json", "{\"a\" 1}");
    EXPECT_EQ(LoadDataFromFile("assets/broken.json", zR_FileMode_Plain), nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>(
                               {"Error. zR_JsonParser : Missing ':' after object member name.1 Pos: 6 Error token: {",
                                "Error: assets/broken.json does not parse: line 1, column 6."}));

    // The place is counted in lines and bytes, for a maker's editor.
    log.Clear();
    WriteHostFile(m_sandbox.Assets() / "lines.json", "{\n  \"a\": 1,\n  \"b\": tru\n}");
    EXPECT_EQ(LoadDataFromFile("assets/lines.json", zR_FileMode_Plain), nullptr);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1], "Error: assets/lines.json does not parse: line 3, column 8.");

    // Any top-level kind is handed back; the caller checks it.
    WriteHostFile(m_sandbox.Assets() / "list.json", "[1, 2]");
    std::unique_ptr<zR_Data> list(LoadDataFromFile("assets/list.json", zR_FileMode_Plain));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetType(), Data_Array);
}

// One broken text and the place to be reported; lines and columns both count from 1.
struct ErrorPlaceCase {
    const char* szCase;
    std::string sText;
    int nLine;
    int nColumn;
};

// The place is the first byte the reader could not take: the token found
// instead of the one expected, or the escape that spoils a string.
TEST_F(DataFileTest, TheErrorPlaceIsWhereTheReadingFailed)
{
    // A text that ends early is placed one past its last byte: {"a": with a trailing blank has 6
    // bytes, so column 7. An unclosed string is placed at its opening quote, a bad escape at its
    // backslash. In the two-byte case the stray 1 is the 16th character but the 19th byte, and a
    // four-byte character counts as one column.
    const std::vector<ErrorPlaceCase> cases = {
        {"missing colon", "{\n  \"name\" \"Demo\",\n  \"b\": 1\n}", 2, 10},
        {"missing colon before a number", "{\"a\" 1}", 1, 6},
        {"trailing comma in an object", "{\n  \"a\": 1,\n}", 3, 1},
        {"trailing comma in an array", "[1, 2,\n  ]", 2, 3},
        {"missing comma in an object", "{\"a\": 1 \"b\": 2}", 1, 9},
        {"missing comma in an array", "[1 2]", 1, 4},
        {"member name that is no string", "{1: 2}", 1, 2},
        {"value missing", "{\"a\": }", 1, 7},
        {"text ends early", "{\"a\": ", 1, 7},
        {"nothing but spaces", " \n", 2, 1},
        {"bad literal", "{\n  \"a\": 1,\n  \"b\": tru\n}", 3, 8},
        {"byte that starts nothing", "[1, @]", 1, 5},
        {"comment", "{\"a\": 1, // note\n}", 1, 10},
        {"string without an end", "[\"ab", 1, 2},
        {"bad escape", "[\"ab\\qc\"]", 1, 5},
        {"bad unicode escape", "[\"a\\u12G4\"]", 1, 4},
        {"lone high surrogate", "[\"\\uD83D\"]", 1, 3},
        {"no number", "[-.]", 1, 2},
        {"nesting too deep", std::string(zR_JsonParser::kMaxDepth + 1, '['), 1, zR_JsonParser::kMaxDepth + 1},
        // An editor counts characters, not bytes, and shows no byte-order mark.
        {"two-byte characters before the place", "{\"n\xC3\xA9v\": \"Z\xC3\xA9r\xC3\xB6\" 1}", 1, 16},
        {"a four-byte character before the place", "[\"\xF0\x9F\x98\x80\" 2 3]", 1, 6},
        {"byte-order mark", "\xEF\xBB\xBF{\"a\" 1}", 1, 6},
    };
    for (const ErrorPlaceCase& c : cases) {
        SCOPED_TRACE(c.szCase);
        WriteHostFile(m_sandbox.Assets() / "bad.json", c.sText);
        LogCapture log;
        EXPECT_EQ(LoadDataFromFile("assets/bad.json", zR_FileMode_Plain), nullptr);
        ASSERT_FALSE(log.Lines().empty());
        // The place is in the last line because the reader logs one or more lines of its own
        // before it.
        EXPECT_EQ(log.Lines().back(), "Error: assets/bad.json does not parse: line " + std::to_string(c.nLine) +
                                          ", column " + std::to_string(c.nColumn) + ".");
    }
}

// Some editors write a byte-order mark first; the file reads as without it.
TEST_F(DataFileTest, AByteOrderMarkIsSkipped)
{
    WriteHostFile(m_sandbox.Assets() / "marked.json", "\xEF\xBB\xBF{\"folder\": \"Lamps\"}");
    LogCapture log;
    std::unique_ptr<zR_Data> table(LoadDataFromFile("assets/marked.json", zR_FileMode_Plain));
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->AtKey("folder"), nullptr);
    EXPECT_EQ(table->AtKey("folder")->GetString(), "Lamps");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

// A plain TEST, since the fixture would create a manager. Without one, saving returns quietly and
// loading gives null.
TEST(DataFileNoManagerTest, NothingHappensWithoutAFileManager)
{
    ASSERT_EQ(zR_FileManager::GetInstance(), nullptr);
    SaveDataToFile(zR_DataInt(1), "save/x.json", zR_FileMode_Plain, true);
    EXPECT_EQ(LoadDataFromFile("save/x.json", zR_FileMode_Plain), nullptr);
}

} // namespace
