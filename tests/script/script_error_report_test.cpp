// The report that every script error sends, and the script's own breakpoints.
#include <set>

#include "core/messages/listener_base.h"
#include "core/messages/message_names.h"
#include "support/script_hub_support.h"
#include "support/log_support.h"

namespace {

// Keeps a copy of every report, with the number of log lines written before it.
class ReportListener : public zR_ListenerBase {
public:
    // Keeps a reference to the log, not a copy, so the LogCapture must outlive the listener.
    explicit ReportListener(const LogCapture& log) : m_log(log) { InitializeListener(); }
    ~ReportListener() override { DestroyListener(); }

    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override
    {
        if (HandlesMessage(id, Event_Zerova_ScriptHub_Script_Error)) {
            // The tests read reports long after Run has returned, so a clone is kept and owned
            // here instead of the pointer that was passed in.
            m_vReports.emplace_back(static_cast<zR_DataTable*>(pTable->Clone()));
            // Grows in step with m_vReports: the same index belongs to the same report. A 0 means
            // that no line had been logged when that report arrived.
            m_vLogLinesBefore.push_back(m_log.Lines().size());
        }
    }

    const LogCapture& m_log;
    std::vector<std::unique_ptr<zR_DataTable>> m_vReports;
    std::vector<size_t> m_vLogLinesBefore;
};

// Null or a value that is no table gives an empty set, so a missing part fails the comparison
// instead of crashing the test. The set also makes the order of the table's entries irrelevant.
std::set<std::string> KeysOf(const zR_Data* pData)
{
    std::set<std::string> keys;
    if (pData && pData->AsTable()) {
        for (const auto& entry : *pData->AsTable())
            keys.insert(entry.first);
    }
    return keys;
}

// Levels count from 0 at the innermost call outwards. A report without a callstack gives nullptr.
const zR_Data* Level(const zR_DataTable& report, size_t nLevel)
{
    const zR_Data* pStack = report.AtKey("callstack");
    return pStack ? pStack->AtIndex(nLevel) : nullptr;
}

// Describes one entry of a level as text with its type in front, such as "int:4" or "str:inner". A
// missing level becomes "no level", which shows up readably in a failed comparison.
std::string LevelText(const zR_DataTable& report, size_t nLevel, const char* szKey)
{
    const zR_Data* pLevel = Level(report, nLevel);
    return pLevel ? DescribeData(pLevel->AtKey(szKey)) : "no level";
}

class ScriptErrorReportTest : public ScriptHubTest {
protected:
    // Must stay declared before m_listener: members are built in this order and destroyed in
    // reverse, so the log exists for as long as the listener refers to it.
    LogCapture m_log;
    ReportListener m_listener{m_log};
};

TEST_F(ScriptErrorReportTest, ARunTimeErrorSendsTheReportAndThenLogsOneLine)
{
    const std::string sCode = "local function inner(a)\n"
                              "    for i = 1, 2 do\n"
                              "        local bad = nil\n"
                              "        bad.x = a\n"
                              "    end\n"
                              "end\n"
                              "inner(7)";
    EXPECT_FALSE(Run(sCode));

    ASSERT_EQ(m_listener.m_vReports.size(), 1u);
    // No line was logged yet when the report came, which proves that the report goes out before
    // the log line.
    EXPECT_EQ(m_listener.m_vLogLinesBefore[0], 0u);
    // Lua shortens a chunk name made of source text to its first line and "...", hence the cut at
    // the first line break. The report's chunkname keeps the full text.
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"Error: you try to execute code - lua error: [string \"" +
                                                       sCode.substr(0, sCode.find('\n')) +
                                                       "...\"]:4: attempt to index a nil value (local 'bad')"}));

    const zR_DataTable& report = *m_listener.m_vReports[0];
    EXPECT_EQ(KeysOf(&report), (std::set<std::string>{"callstack", "crash"}));
    EXPECT_EQ(DescribeData(report.AtKey("crash")), "str:1");

    // Level 0 is the handler itself, then the failing function, then the chunk.
    const zR_Data* pStack = report.AtKey("callstack");
    ASSERT_TRUE(pStack && pStack->AsArray());
    ASSERT_EQ(pStack->AsArray()->GetSize(), 3u);
    for (size_t nLevel = 0; nLevel < 3; ++nLevel) {
        EXPECT_EQ(KeysOf(Level(report, nLevel)),
                  (std::set<std::string>{"chunkname", "funcname", "line", "locals", "runtype"}));
    }
    EXPECT_EQ(LevelText(report, 0, "runtype"), "str:C");
    EXPECT_EQ(LevelText(report, 0, "chunkname"), "str:=[C]");
    // A C function has no current line, for which Lua gives -1.
    EXPECT_EQ(LevelText(report, 0, "line"), "int:-1");
    EXPECT_EQ(LevelText(report, 1, "runtype"), "str:Lua");
    EXPECT_EQ(LevelText(report, 1, "funcname"), "str:inner");
    EXPECT_EQ(LevelText(report, 1, "chunkname"), "str:" + sCode);
    EXPECT_EQ(LevelText(report, 1, "line"), "int:4");
    EXPECT_EQ(LevelText(report, 2, "runtype"), "str:main");
    EXPECT_EQ(LevelText(report, 2, "funcname"), "str:unknown");
    EXPECT_EQ(LevelText(report, 2, "line"), "int:7");

    // Lua's own names for the loop's hidden locals and for a live temporary
    // (here the message being raised), escaped.
    EXPECT_EQ(LevelText(report, 1, "locals"),
              "{a=int:7,bad=null,i=int:1,lb_asterisktemporary_rb=str:attempt to index a nil value (local 'bad'),"
              "lb_forindex_rb=int:1,lb_forlimit_rb=int:2,lb_forstep_rb=int:1}");
    // The script text declares only inner. The other two are locals that running it through the
    // hub adds to the chunk, without shifting the script's line numbers.
    EXPECT_EQ(KeysOf(Level(report, 2)->AtKey("locals")), (std::set<std::string>{"__q", "inner", "zr_params"}));
}

TEST_F(ScriptErrorReportTest, TemporariesOfALevelShareOneEscapedName)
{
    EXPECT_FALSE(Run("local function f(...) end\n"
                     "local keep = 'k'\n"
                     "f(1, 2, error('boom'))"));
    ASSERT_EQ(m_listener.m_vReports.size(), 1u);
    const zR_DataTable& report = *m_listener.m_vReports[0];
    EXPECT_EQ(LevelText(report, 0, "locals"), "{lb_asterisktemporary_rb=str:[string \"local function f(...) end...\"]:3: boom}");
    EXPECT_EQ(LevelText(report, 1, "funcname"), "str:error");
    // Level 1 is error itself, so the chunk is level 2. While error runs, f, 1 and 2 already wait
    // on the chunk's stack as temporaries. They share one key, so only its presence is checked,
    // not which value it holds.
    const std::set<std::string> chunkLocals = KeysOf(Level(report, 2)->AtKey("locals"));
    EXPECT_TRUE(chunkLocals.count("lb_asterisktemporary_rb")) << LevelText(report, 2, "locals");
    EXPECT_TRUE(chunkLocals.count("keep"));
}

TEST_F(ScriptErrorReportTest, ALocalThatContainsItselfIsReportedWithoutEndlessRecursion)
{
    EXPECT_FALSE(Run("local Class = {}\n"
                     "Class.__index = Class\n"
                     "local G = _G\n"
                     "error('stop')"));
    ASSERT_EQ(m_listener.m_vReports.size(), 1u);
    const zR_Data* pLocals = Level(*m_listener.m_vReports[0], 2)->AtKey("locals");
    // The table's reference to itself is written as null, so the copy ends after one step.
    EXPECT_EQ(DescribeData(pLocals->AtKey("Class")), "{__index=null}");
    // _G holds itself; its copy in the report stops there.
    EXPECT_EQ(DescribeData(pLocals->AtKey("G")->AtKey("_G")), "null");
    // rfind with position 0 tests only the start of the line, so this checks for the prefix.
    EXPECT_EQ(m_log.Lines().back().rfind("Error: you try to execute code - lua error: ", 0), 0u);
}

// The report's copy of the locals is no value a script handed over: what the
// conversion makes of it is no news to the maker, whose error is the one line.
TEST_F(ScriptErrorReportTest, TheReportsCopyOfTheLocalsLogsNoWarning)
{
    // Each script strains the copy differently: tables that reach themselves through _G, a chain
    // 1100 tables deep, and 20 rounds of doubling, where a mere 21 tables give 2^20 = 1048576
    // paths to the innermost one.
    const std::vector<std::pair<const char*, const char*>> cases = {
        // require's own temporaries hold the loaded table, which holds _G.
        {"require('no_such_module_here')", "module 'no_such_module_here' not found"},
        {"local G = _G\nerror('stop')", "stop"},
        {"local t = {}\nfor i = 1, 1100 do t = {t} end\nerror('deep')", "deep"},
        {"local t = {}\nfor i = 1, 20 do t = {t, t} end\nerror('shared')", "shared"},
    };
    for (const auto& [szCode, szMessage] : cases) {
        SCOPED_TRACE(szCode);
        // The log is emptied for each case, but the listener's reports are not, so the count after
        // the loop covers all the cases together.
        m_log.Clear();
        EXPECT_FALSE(Run(szCode));
        // front() and back() below need at least one line, so an empty log has to end the test
        // here.
        ASSERT_FALSE(m_log.Lines().empty());
        EXPECT_EQ(m_log.Lines().size(), 1u) << m_log.Lines().front();
        const std::string& sLine = m_log.Lines().back();
        EXPECT_EQ(sLine.rfind("Error: you try to execute code - lua error: ", 0), 0u) << sLine;
        EXPECT_NE(sLine.find(szMessage), std::string::npos) << sLine;
    }
    EXPECT_EQ(m_listener.m_vReports.size(), cases.size());
}

TEST_F(ScriptErrorReportTest, AnErrorObjectThatIsNoTextIsNamedInTheLogLine)
{
    EXPECT_FALSE(Run("error({code = 1})"));
    EXPECT_EQ(m_log.Lines(),
              (std::vector<std::string>{"Error: you try to execute code - lua error: (error object is a table value)"}));
    ASSERT_EQ(m_listener.m_vReports.size(), 1u);
    // error adds a position only to text, so the table reaches the handler unchanged and the
    // report holds its content, though the log line names just its type.
    EXPECT_EQ(LevelText(*m_listener.m_vReports[0], 0, "locals"), "{lb_asterisktemporary_rb={code=int:1}}");
}

TEST_F(ScriptErrorReportTest, ABreakpointReportsItsPlaceAndTheNextLineThenStopsReporting)
{
    const std::string sCode = "local function Scene()\n"
                              "    local r = __breakpoint('lvl', 12)\n"
                              "    Capture(r)\n"
                              "    Capture('after')\n"
                              "end\n"
                              "Scene()";
    ASSERT_TRUE(Run(sCode));
    // The first capture shows that __breakpoint hands back its first argument, the second that the
    // script runs on after both reports.
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:lvl]", "[str:after]"}));
    ASSERT_EQ(m_listener.m_vReports.size(), 2u);

    const zR_DataTable& hit = *m_listener.m_vReports[0];
    // The exact set also proves that a breakpoint's report has no "crash" entry, unlike the report
    // of an error.
    EXPECT_EQ(KeysOf(&hit), (std::set<std::string>{"callstack", "line", "module"}));
    EXPECT_EQ(DescribeData(hit.AtKey("module")), "str:lvl");
    EXPECT_EQ(DescribeData(hit.AtKey("line")), "long:12");
    // The walk starts at the script that called __breakpoint.
    EXPECT_EQ(LevelText(hit, 0, "funcname"), "str:Scene");
    EXPECT_EQ(LevelText(hit, 0, "line"), "int:2");

    const zR_DataTable& step = *m_listener.m_vReports[1];
    EXPECT_EQ(KeysOf(&step), (std::set<std::string>{"callstack", "line", "module"}));
    EXPECT_EQ(DescribeData(step.AtKey("module")), "str:lvl");
    EXPECT_EQ(DescribeData(step.AtKey("line")), "long:3");
    EXPECT_EQ(LevelText(step, 0, "funcname"), "str:Scene");

    // Later scripts run without reports; a later error is one crash report.
    ASSERT_TRUE(Run("local a = 1\nlocal b = 2\nCapture(a + b)"));
    EXPECT_EQ(m_listener.m_vReports.size(), 2u);
    EXPECT_FALSE(Run("local a = 1\nerror('late')"));
    ASSERT_EQ(m_listener.m_vReports.size(), 3u);
    EXPECT_EQ(DescribeData(m_listener.m_vReports[2]->AtKey("crash")), "str:1");
}

TEST_F(ScriptErrorReportTest, ABreakpointOnTheLastLineLeavesNoHookForLaterScripts)
{
    // The script has no further line, so the report of the next line never falls due within it.
    // The two-line script below would set it off if the hook were still waiting.
    ASSERT_TRUE(Run("__breakpoint('lvl', 1)"));
    ASSERT_EQ(m_listener.m_vReports.size(), 1u);
    ASSERT_TRUE(Run("local a = 1\nlocal b = 2"));
    EXPECT_EQ(m_listener.m_vReports.size(), 1u);
    EXPECT_EQ(lua_gethook(L()), nullptr);
}

TEST_F(ScriptErrorReportTest, OtherCallsOfBreakpointAreCrashReportsThatHandBackTheirArgument)
{
    // A breakpoint takes a text and then a number. These three calls have no number, the wrong
    // order and no arguments. Run still succeeds, although each report is marked as a crash.
    ASSERT_TRUE(Run("Capture(__breakpoint('only a name'))"));
    ASSERT_TRUE(Run("Capture(__breakpoint(5, 'lvl'))"));
    // select('#') counts the results, so 0 tells no result at all from a single nil.
    ASSERT_TRUE(Run("Capture(select('#', __breakpoint()))"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:only a name]", "[int:5]", "[int:0]"}));
    ASSERT_EQ(m_listener.m_vReports.size(), 3u);
    for (const auto& pReport : m_listener.m_vReports)
        EXPECT_EQ(DescribeData(pReport->AtKey("crash")), "str:1");
    EXPECT_EQ(lua_gethook(L()), nullptr);
}

TEST_F(ScriptErrorReportTest, ASubscriberThatFailsOnReportsDoesNotBringTheHostDown)
{
    // Fail raises an error of its own while the report of another error is being delivered, so
    // reporting can set off further reporting. The test below asks for at least one report, not
    // for an exact number.
    ASSERT_TRUE(Run("Fail = function() error('again') end"));
    std::unique_ptr<zR_Data> pFail(zR_ScriptHub::GetGlobal("Fail", L()));
    m_mediator.SubscribeScript("Event_Zerova_ScriptHub_Script_Error",
                               *static_cast<zR_DataScriptFunction*>(pFail.get()));
    // An error object or handler left behind would raise the top of the Lua stack with every
    // failed call.
    const int nTop = lua_gettop(L());
    EXPECT_FALSE(Run("error('first')"));
    EXPECT_EQ(lua_gettop(L()), nTop);
    EXPECT_FALSE(m_listener.m_vReports.empty());
    EXPECT_TRUE(Run("Capture('alive')"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:alive]"}));
}

TEST_F(ScriptErrorReportTest, ABreakpointReplacedByAValueLeavesCallsUnhandledNotBroken)
{
    // The global __breakpoint also serves as the handler for script errors, so a number in its
    // place leaves the hub with nothing to call when a script fails.
    ASSERT_TRUE(Run("__breakpoint = 5"));
    const int nTop = lua_gettop(L());
    EXPECT_FALSE(Run("error('plain')"));
    EXPECT_EQ(lua_gettop(L()), nTop);
    // Without its handler an error carries its message but makes no report.
    EXPECT_TRUE(m_listener.m_vReports.empty());
    ASSERT_FALSE(m_log.Lines().empty());
    EXPECT_NE(m_log.Lines().back().find("plain"), std::string::npos) << m_log.Lines().back();
    EXPECT_TRUE(Run("Capture('alive')"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:alive]"}));
}

TEST_F(ScriptErrorReportTest, EndlessRecursionEndsAsAnErrorOfItsCall)
{
    // The addition is still to be done after f returns, so this is no tail call and each call
    // keeps its frame. A plain "return f(n + 1)" would reuse the frame and never overflow.
    EXPECT_FALSE(Run("local function f(n) return 1 + f(n + 1) end\nf(1)"));
    ASSERT_FALSE(m_log.Lines().empty());
    EXPECT_NE(m_log.Lines().back().find("stack overflow"), std::string::npos) << m_log.Lines().back();
    // The report keeps the innermost levels only.
    ASSERT_EQ(m_listener.m_vReports.size(), 1u);
    // The recursion goes far deeper than this; 200 is where the report cuts the callstack off.
    EXPECT_EQ(m_listener.m_vReports[0]->AtKey("callstack")->AsArray()->GetSize(), 200u);
    EXPECT_TRUE(Run("Capture('alive')"));
}

} // namespace
