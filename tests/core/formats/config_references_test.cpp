/*
 * Checks how a configuration tree is built and queried. JSON text becomes a table, and the
 * zR_Config built on it puts in listed environment variables, replaces "@path" and "{@path}"
 * strings by what they name, and then answers lookups by dotted path. Resolution happens during
 * construction, so the tree can be compared as soon as the object exists. Two pieces of shared
 * state matter: the instance pointer, which follows the living object, and the log, which
 * LogCapture records. A capture must therefore be opened before the construction or call whose
 * lines it checks.
 */
#include "core/formats/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/exception.h"
#include "core/files/file_manager.h"
#include "support/file_support.h"
#include "core/formats/json_reader.h"
#include "core/formats/json_writer.h"
#include "support/log_support.h"

namespace {

// The shared_ptr takes over the raw tree that ReadValue returned. The static_cast fits a top-level
// object alone, hence the AsTable() check before it.
std::shared_ptr<zR_DataTable> Table(const std::string& json)
{
    zR_JsonParser parser(json.data(), json.data() + json.size());
    zR_Data* data = parser.ReadValue();
    EXPECT_NE(data, nullptr) << json;
    EXPECT_NE(data->AsTable(), nullptr) << json;
    return std::shared_ptr<zR_DataTable>(static_cast<zR_DataTable*>(data));
}

// The last argument asks for text without blanks. Tables print their keys sorted, so expected
// strings must list keys in that order, not in input order.
std::string Compact(const zR_Data& data)
{
    std::string text;
    ToJsonText(data, text, true);
    return text;
}

struct ResolveCase {
    const char* name;
    std::string json;
    std::string resolved;
};

// Keys are visited once in sorted order, and a value just copied in is not walked again. With
// a="@b", b="@c", c=5, a takes b's text as it stands at that moment, "@c", and keeps it; b then
// becomes 5.
TEST(ConfigReferencesTest, ResolvedOnceInKeyOrder)
{
    // A string that is one whole reference takes the target's value and kind; a braced reference
    // splices text into a string. With a missing target the whole form stays as written, but the
    // braced form leaves the bare path. Strings inside arrays are left alone.
    const std::vector<ResolveCase> cases = {
        {"whole value copied", "{\"a\":{\"x\":1},\"b\":\"@a\"}", "{\"a\":{\"x\":1},\"b\":{\"x\":1}}"},
        {"any kind copied", "{\"a\":[1,2],\"b\":\"@a.1\",\"c\":\"@d\",\"d\":true}",
         "{\"a\":[1,2],\"b\":2,\"c\":true,\"d\":true}"},
        {"braced text", "{\"name\":\"Demo\",\"title\":\"{@name} 2\"}", "{\"name\":\"Demo\",\"title\":\"Demo 2\"}"},
        {"braced missing path", "{\"title\":\"{@missing} 2\"}", "{\"title\":\"missing 2\"}"},
        {"braced table gives its path", "{\"t\":{},\"s\":\"<{@t}>\"}", "{\"s\":\"<t>\",\"t\":{}}"},
        {"braced numbers and several", "{\"n\":7,\"f\":0.5,\"s\":\"{@n}/{@f}/{@n}\"}",
         "{\"f\":0.5,\"n\":7,\"s\":\"7/0.5/7\"}"},
        {"unclosed brace", "{\"n\":7,\"s\":\"{@n\"}", "{\"n\":7,\"s\":\"{@n\"}"},
        {"brace without at", "{\"n\":7,\"s\":\"{n}\"}", "{\"n\":7,\"s\":\"{n}\"}"},
        {"inside an array stays", "{\"name\":\"x\",\"list\":[\"@name\",\"{@name}\"]}",
         "{\"list\":[\"@name\",\"{@name}\"],\"name\":\"x\"}"},
        {"missing path stays", "{\"s\":\"@nothing.here\"}", "{\"s\":\"@nothing.here\"}"},
        {"reference chain in key order", "{\"a\":\"@b\",\"b\":\"@c\",\"c\":5}", "{\"a\":\"@c\",\"b\":5,\"c\":5}"},
        {"earlier table already walked", "{\"a\":{\"v\":\"@c\"},\"b\":\"@a.v\",\"c\":3}",
         "{\"a\":{\"v\":3},\"b\":3,\"c\":3}"},
        {"nested tables resolve from the root", "{\"x\":{\"y\":{\"z\":\"{@top}!\"}},\"top\":\"T\"}",
         "{\"top\":\"T\",\"x\":{\"y\":{\"z\":\"T!\"}}}"},
    };
    for (const ResolveCase& c : cases) {
        zR_Config config(Table(c.json));
        EXPECT_EQ(Compact(*config.GetRoot()), c.resolved) << c.name;
    }
}

TEST(ConfigReferencesTest, CopiesAreIndependent)
{
    zR_Config config(Table("{\"a\":{\"x\":1},\"b\":\"@a\"}"));
    zR_DataTable* copy = config.GetRoot()->AtKey("b")->AsTable();
    ASSERT_NE(copy, nullptr);
    copy->SetInt("x", 2);
    EXPECT_EQ(GetIntByPath(config.GetRoot().get(), "a.x", 0), 1);
    EXPECT_EQ(GetIntByPath(config.GetRoot().get(), "b.x", 0), 2);
}

// Two digits make sorted key order equal numeric order. Unpadded, "l10" would sort before "l2" and
// be resolved before the levels it depends on.
std::string Level(int n)
{
    return (n < 10 ? "l0" : "l") + std::to_string(n);
}

// Levels "l01", "l02", ... each naming the one below nWidth times (keys "a",
// "b", ...): every level multiplies the copy, so a long chain would take
// minutes and gigabytes.
std::string Chain(int nLevels, int nWidth)
{
    // Chain(1, 2) gives {"l00":"leaf","l01":{"a":"@l00","b":"@l00"}}. The level below is already
    // expanded when it is copied, so the copy brings its full subtree.
    std::string json = "{\"l00\":\"leaf\"";
    for (int i = 1; i <= nLevels; ++i) {
        json += ",\"" + Level(i) + "\":{";
        for (int k = 0; k < nWidth; ++k)
            json += std::string(k ? "," : "") + "\"" + char('a' + k) + "\":\"@" + Level(i - 1) + "\"";
        json += "}";
    }
    return json + "}";
}

// With one reference per level, l16.a is sixteen references deep and l17.a would be the
// seventeenth, so it keeps "@l16". l18 copies that text and counts afresh, which is why 22 levels
// log a single line.
TEST(ConfigReferencesTest, DeepChainsStopAtTheLimit)
{
    LogCapture log;
    zR_Config config(Table(Chain(22, 1)));
    const zR_DataTable* root = config.GetRoot().get();
    // Sixteen levels of copies of copies resolve; the seventeenth stays text.
    EXPECT_EQ(GetStringByPath(root, "l16.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a.a", ""), "leaf");
    EXPECT_EQ(GetStringByPath(root, "l17.a", ""), "@l16");
    // Past the cut the chain starts again from the text left there.
    EXPECT_EQ(GetStringByPath(root, "l18.a.a", ""), "@l16");
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"Error: Config reference '@l16' is more than 16 references deep."});

    // A short chain is untouched by the limit.
    LogCapture quiet;
    zR_Config shallow(Table(Chain(3, 2)));
    EXPECT_EQ(GetStringByPath(shallow.GetRoot().get(), "l03.b.a.b", ""), "leaf");
    EXPECT_TRUE(quiet.Lines().empty());
}

// Copied tables and leaves both count, summed over one load. Levels l01 to l05 hold 9, 73, 585,
// 4681 and 37449 values, and filling them copies 42792. l06.a raises the sum to 80241; l06.b would
// make it 117690, past 100000, so it stays text.
TEST(ConfigReferencesTest, WideCopiesShareABudget)
{
    // Within the depth limit, but each level naming the one below eight times.
    LogCapture log;
    zR_Config config(Table(Chain(12, 8)));
    EXPECT_EQ(GetStringByPath(config.GetRoot().get(), "l05.h.h.h.h.h", ""), "leaf");
    EXPECT_EQ(GetStringByPath(config.GetRoot().get(), "l06.b", ""), "@l05");
    EXPECT_EQ(log.Lines().front(), "Error: Config reference '@l05' copies more than 100000 values.");

    // A doubling chain meets the budget before the depth limit.
    LogCapture doubling;
    // Levels l01 to l14 copy 65504 values in total. l15.a adds the 32767 values of l14, making
    // 98271, and l15.b would make 131038, so the first line names '@l14'.
    zR_Config halves(Table(Chain(22, 2)));
    EXPECT_EQ(doubling.Lines().front(), "Error: Config reference '@l14' copies more than 100000 values.");
}

// A reference to a table around it would expand without end, so it stays text and is logged. "@"
// has an empty path and names the root. b lies outside a and may copy it; the "@a" inside that
// copy is not resolved again, so two lines are logged.
TEST(ConfigReferencesTest, AReferenceToItsOwnTableStaysText)
{
    LogCapture log;
    zR_Config config(Table("{\"a\":{\"x\":\"@a\",\"y\":{\"z\":\"@\"}},\"b\":\"@a\"}"));
    EXPECT_EQ(Compact(*config.GetRoot()),
              "{\"a\":{\"x\":\"@a\",\"y\":{\"z\":\"@\"}},\"b\":{\"x\":\"@a\",\"y\":{\"z\":\"@\"}}}");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: Config reference '@a' contains itself.",
                                                     "Error: Config reference '@' contains itself."}));
}

TEST(ConfigGettersTest, StringsByPath)
{
    zR_Config config(Table("{\"Zerova\":{\"gameName\":\"Demo\",\"fps\":60,\"ratio\":1.5e300},\"empty\":\"\"}"));
    EXPECT_EQ(zR_Config::GetInstance(), &config);
    EXPECT_EQ(config.GetString("Zerova.gameName", "x"), "Demo");
    EXPECT_EQ(config.GetString("Zerova.fps", "x"), "60");
    EXPECT_EQ(config.GetString("Zerova.ratio", "x"), "x"); // a double found by path gives the default
    EXPECT_EQ(config.GetString("Zerova.none", "x"), "x");
    EXPECT_EQ(config.GetRequiredString("Zerova.gameName"), "Demo");
    EXPECT_EQ(config.GetRequiredString("Zerova.fps"), "60");

    LogCapture log;
    EXPECT_EQ(config.GetRequiredString("empty"), "");
    EXPECT_TRUE(log.Lines().empty());
}

// Three failures are told apart: nothing at the path, a value of another kind at its end, and a
// value on the way that cannot be entered. The last names the prefix where the walk stopped,
// 'Zerova.strings.0' for 'Zerova.strings.0.x'. An array index past the end counts as not found.
TEST(ConfigGettersTest, MissingRequiredValueLogsAndThrows)
{
    zR_Config config(Table("{\"Zerova\":{\"strings\":[\"a\"]},\"n\":null,\"ratio\":-1.5}"));
    // A value that is there with another kind is named as such, not as missing.
    const std::vector<std::pair<std::string, std::string>> vCases = {
        {"Zerova.start", "Error: The option 'Zerova.start' is not found."},
        {"Zerova", "Error: The option 'Zerova' is a Data_Table, not a Data_String."},
        {"Zerova.strings", "Error: The option 'Zerova.strings' is a Data_Array, not a Data_String."},
        {"n", "Error: The option 'n' is a Data_Null, not a Data_String."},
        {"ratio", "Error: The option 'ratio' is a Data_Double, not a Data_String."},
        {"n.folder", "Error: The option 'n.folder' can not be read: 'n' is a Data_Null, not a Data_Table."},
        {"Zerova.strings.0.x",
         "Error: The option 'Zerova.strings.0.x' can not be read: 'Zerova.strings.0' is a Data_String, not a "
         "Data_Table."},
        {"Zerova.strings.1", "Error: The option 'Zerova.strings.1' is not found."},
        {"100% sure", "Error: The option '100% sure' is not found."},
    };
    for (const auto& [key, message] : vCases) {
        LogCapture log;
        try {
            config.GetRequiredString(key);
            ADD_FAILURE() << "no exception for " << key;
        } catch (const zR_Exception& exception) {
            EXPECT_EQ(std::string(exception.what()), message);
        }
        // Logged once, by the exception.
        EXPECT_EQ(log.Lines(), std::vector<std::string>({message}));
    }
}

// The first check needs that no earlier test left a configuration alive; the tests here keep
// theirs in local scope.
TEST(ConfigGettersTest, InstanceLivesWithTheObject)
{
    EXPECT_EQ(zR_Config::GetInstance(), nullptr);
    {
        zR_Config config(std::make_shared<zR_DataTable>());
        EXPECT_EQ(zR_Config::GetInstance(), &config);
        EXPECT_EQ(config.GetString("anything", "d"), "d");
    }
    EXPECT_EQ(zR_Config::GetInstance(), nullptr);
}

// LoadJsonTable adds ".json" to the name and answers a missing file, a broken file or an array
// with an empty table instead of null, so its result can go straight into a zR_Config.
TEST(ConfigLoadTest, LoadJsonTableReadsTablesOnly)
{
    file_test::Sandbox sandbox;
    zR_FileManager files;
    files.Init();
    file_test::WriteHostFile(sandbox.Assets() / "config.json",
                             "{\"Zerova\":{\"gameName\":\"Demo\",\"title\":\"{@Zerova.gameName} II\"}}");
    file_test::WriteHostFile(sandbox.Assets() / "list.json", "[1]");
    file_test::WriteHostFile(sandbox.Assets() / "broken.json", "{");

    zR_Config config(LoadJsonTable("assets/config"));
    EXPECT_EQ(config.GetString("Zerova.title"), "Demo II");

    LogCapture log;
    EXPECT_EQ(LoadJsonTable("assets/list")->GetSize(), 0u);
    EXPECT_EQ(LoadJsonTable("assets/broken")->GetSize(), 0u);
    EXPECT_EQ(LoadJsonTable("assets/missing")->GetSize(), 0u);
    EXPECT_TRUE(log.Contains("Error: file not found assets/missing.json."));
}

// The configuration is read before the log file starts: its lines are kept,
// and a required option of a file that does not parse says so.
TEST(ConfigLoadTest, ReadKeepsItsLinesAndNamesAFileThatDoesNotParse)
{
    file_test::Sandbox sandbox;
    zR_FileManager files;
    files.Init();
    file_test::WriteHostFile(sandbox.Assets() / "broken.json", "{\"save_settings\": {\"folder\" \"Game\"}}");
    file_test::WriteHostFile(sandbox.Assets() / "looped.json", "{\"a\": {\"b\": \"@a\"}}");
    file_test::WriteHostFile(sandbox.Assets() / "text.json", "{\"save_settings\": \"Lamps\"}");
    file_test::WriteHostFile(sandbox.Assets() / "list.json", "{\"save_settings\": {\"folder\": [\"Lamps\"]}}");
    // vLines is expected both in GetLoadLines() and in the log; sRequired is the one line that the
    // later lookup adds.
    struct Row {
        const char* szName;
        std::vector<std::string> vLines;
        std::string sRequired;
    };
    // In the broken file the string "Game" fills bytes 29 to 34. The reader's Pos counts to the
    // token's end, 34, while the column gives its start, 29. A missing file or a self-reference
    // does not count as a parse failure, so the later lookup says "is not found".
    const std::vector<Row> rows = {
        {"assets/broken",
         {"Error. zR_JsonParser : Missing ':' after object member name.1 Pos: 34 Error token: {",
          "Error: assets/broken.json does not parse: line 1, column 29."},
         "Error: The option 'save_settings.folder' can not be read: assets/broken.json does not parse."},
        {"assets/missing",
         {"Error: file not found assets/missing.json."},
         "Error: The option 'save_settings.folder' is not found."},
        {"assets/looped",
         {"Error: Config reference '@a' contains itself."},
         "Error: The option 'save_settings.folder' is not found."},
        // There, but of another kind: the file and the kind are named.
        {"assets/text",
         {},
         "Error: The option 'save_settings.folder' can not be read: 'save_settings' in assets/text.json is a "
         "Data_String, not a Data_Table."},
        {"assets/list",
         {},
         "Error: The option 'save_settings.folder' in assets/list.json is a Data_Array, not a Data_String."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        LogCapture log;
        const std::unique_ptr<zR_Config> pConfig = zR_Config::Read(row.szName);
        EXPECT_EQ(zR_Config::GetInstance(), pConfig.get());
        EXPECT_EQ(pConfig->GetLoadLines(), row.vLines);
        EXPECT_EQ(log.Lines(), row.vLines);
        log.Clear();
        EXPECT_THROW(pConfig->GetRequiredString("save_settings.folder"), zR_Exception);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{row.sRequired});
    }
}

} // namespace

namespace {

// Sets one environment variable for the scope and restores it after.
class ScopedVariable {
public:
    // A null szValue removes the variable for the scope. The old value is copied first, since
    // changing the environment may invalidate the pointer from getenv.
    ScopedVariable(const char* szName, const char* szValue) : m_sName(szName)
    {
        if (const char* szOld = std::getenv(szName))
            m_old = szOld;
        if (szValue)
            setenv(szName, szValue, 1);
        else
            unsetenv(szName);
    }
    // An empty m_old means the variable was not set before, so it is removed; restoring an empty
    // string would leave it present.
    ~ScopedVariable()
    {
        if (m_old)
            setenv(m_sName.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_sName.c_str());
    }

private:
    std::string m_sName;
    std::optional<std::string> m_old;
};

// A key in the "environment" table both permits reading that variable and holds its default. The
// variables must be set before the construction, which reads them. "autoplay" sorts before
// "environment" and still gets "1", so they are put in before references are resolved.
TEST(ConfigEnvironmentTest, OnlyListedVariablesReplaceTheirDefaults)
{
    ScopedVariable listed("ZEROVA_TEST_LISTED", "1");
    ScopedVariable unset("ZEROVA_TEST_UNSET", nullptr);
    ScopedVariable unlisted("ZEROVA_TEST_UNLISTED", "secret");
    zR_Config config(Table("{\"environment\":{\"ZEROVA_TEST_LISTED\":\"0\",\"ZEROVA_TEST_UNSET\":\"0\"},"
                           "\"autoplay\":\"@environment.ZEROVA_TEST_LISTED\","
                           "\"title\":\"run {@environment.ZEROVA_TEST_UNSET}\"}"));
    EXPECT_EQ(config.GetString("environment.ZEROVA_TEST_LISTED"), "1");
    EXPECT_EQ(config.GetString("environment.ZEROVA_TEST_UNSET"), "0");
    EXPECT_EQ(config.GetString("environment.ZEROVA_TEST_UNLISTED", "none"), "none");
    // References see the variables' values.
    EXPECT_EQ(config.GetString("autoplay"), "1");
    EXPECT_EQ(config.GetString("title"), "run 0");
}

// An array under "environment" names no variables, so the tree stays as it was although the
// variable is set.
TEST(ConfigEnvironmentTest, NoEnvironmentTableReadsNoVariable)
{
    ScopedVariable listed("ZEROVA_TEST_LISTED", "1");
    zR_Config config(Table("{\"environment\":[\"ZEROVA_TEST_LISTED\"],\"x\":1}"));
    EXPECT_EQ(Compact(*config.GetRoot()), "{\"environment\":[\"ZEROVA_TEST_LISTED\"],\"x\":1}");
}

} // namespace
