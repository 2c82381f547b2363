// Script function references: snippets, sharing and release.
#include "script/lua_script.h"
#include "support/script_hub_support.h"
#include "support/log_support.h"

namespace {

using LuaScriptTest = ScriptHubTest;

TEST_F(LuaScriptTest, ASnippetCompilesToAChunkThatKeepsItsSource)
{
    // The "zr_params and" guard matters: PlayIntro runs without that variable, and indexing nil
    // would stop it with an error. With the guard the second value is simply nil, which Capture
    // records as null.
    ASSERT_TRUE(Run("function PlayIntro() Capture('intro', zr_params and zr_params.sender) end"));
    // Both spellings, with and without the leading star, have to run the same function, so two
    // equal captures are expected after the loop. GetString must still give the star back.
    for (const std::string sSource : {"PlayIntro()", "*PlayIntro()"}) {
        const zR_DataScriptFunction function = m_pHub->CompileFunction(sSource);
        EXPECT_FALSE(function.IsEmpty()) << sSource;
        EXPECT_EQ(function.GetString(), sSource);
        EXPECT_TRUE(m_pHub->CallEvent(function, "door", false)) << sSource;
    }
    // The snippet's own zr_params is the first argument; PlayIntro sees none.
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:intro,null]", "[str:intro,null]"}));
}

TEST_F(LuaScriptTest, AnEmptyOrBrokenTextGivesAnEmptyScriptQuietly)
{
    LogCapture log;
    const int nReferences = CountRegistryReferences();
    // Only the bare star is expected to compile: what follows it is an empty chunk, which Lua
    // accepts. In "*)" the text after the star is still a syntax error.
    for (const std::string sSource : {"", "*", "if then", "*)"}) {
        const zR_LuaScript script(sSource, L());
        EXPECT_EQ(script.IsEmpty(), sSource != "*") << sSource;
        EXPECT_EQ(script.GetSource(), sSource);
    }
    EXPECT_TRUE(m_pHub->CompileFunction("if then").IsEmpty());
    // Each script of the loop is destroyed at the end of its round, so even the one that compiled
    // has given its registry slot back by now.
    EXPECT_EQ(CountRegistryReferences(), nReferences);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LuaScriptTest, ErrorsNameTheSnippetByItsText)
{
    LogCapture log;
    // Lua's error() puts the chunk name and line in front of its message. The snippet's text
    // serves as that name, star included, which is how the logged line can quote it.
    EXPECT_FALSE(m_pHub->CallEvent(m_pHub->CompileFunction("*error('x')"), "s", false));
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Error: you try to execute code - lua error: [string \"*error('x')\"]:1: x"}));
}

TEST_F(LuaScriptTest, CopiesShareOneReferenceThatIsReleasedOnce)
{
    const int nReferences = CountRegistryReferences();
    {
        const zR_DataScriptFunction function = m_pHub->CompileFunction("Capture(1)");
        zR_DataTable tree;
        tree.SetClone("a", function);
        tree.AddArray("list")->PushClone(function);
        const zR_DataTable copy(tree);
        const zR_DataScriptFunction assigned = *static_cast<const zR_DataScriptFunction*>(copy.AtKey("a"));
        EXPECT_EQ(assigned.GetScript(), function.GetScript());
        // The original, the clones in the tree, the copied table and the assigned value all hold
        // the script at this point, yet the registry has grown by a single slot.
        EXPECT_EQ(CountRegistryReferences(), nReferences + 1);
        EXPECT_TRUE(m_pHub->CallFunction(assigned, nullptr));
    }
    EXPECT_EQ(CountRegistryReferences(), nReferences);

    // A second release of the same slot would hand it out twice from now on.
    const zR_DataScriptFunction first = m_pHub->CompileFunction("return 1");
    const zR_DataScriptFunction second = m_pHub->CompileFunction("return 2");
    // GetScript answers a pointer to a more general type, while GetReference belongs to
    // zR_LuaScript, hence the cast. The ASSERT below stops the test before a null result is
    // dereferenced.
    const auto pFirst = std::dynamic_pointer_cast<zR_LuaScript>(first.GetScript());
    const auto pSecond = std::dynamic_pointer_cast<zR_LuaScript>(second.GetScript());
    ASSERT_TRUE(pFirst && pSecond);
    // Lua keeps freed reference numbers in a free list. A number freed twice would point to itself
    // there, and both compiles above would then receive the same one.
    EXPECT_NE(pFirst->GetReference(), pSecond->GetReference());
    EXPECT_EQ(CountRegistryReferences(), nReferences + 2);
}

TEST_F(LuaScriptTest, AFunctionValueFromAScriptIsOneReferenceUntilItsLastHolderGoes)
{
    const int nReferences = CountRegistryReferences();
    ASSERT_TRUE(Run("Handler = function(v) Capture(v) end"));
    // GetGlobal hands over an object the caller must delete, so it goes straight into a
    // unique_ptr. The same holds for Clone.
    std::unique_ptr<zR_Data> pHandler(zR_ScriptHub::GetGlobal("Handler", L()));
    std::unique_ptr<zR_Data> pCopy(pHandler->Clone());
    EXPECT_EQ(CountRegistryReferences(), nReferences + 1);
    pHandler.reset();
    // The value read first is gone, but its clone still holds the reference; releasing the slot
    // together with the first holder would show up here as a drop of one.
    EXPECT_EQ(CountRegistryReferences(), nReferences + 1);

    // Pushed back, it is the same function.
    zR_ScriptHub::SetGlobal(pCopy.get(), "Again", L());
    // rawequal compares identity without metamethods, so true means the very same function object
    // came back, not a wrapper around it.
    ASSERT_TRUE(Run("Capture(rawequal(Handler, Again))"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[bool:true]"}));
    pCopy.reset();
    // The globals Handler and Again still keep the function alive inside Lua, but they take no
    // registry reference, so the count is back at its start.
    EXPECT_EQ(CountRegistryReferences(), nReferences);
}

TEST_F(LuaScriptTest, AReferenceHeldPastTheHostBecomesEmptyInsteadOfTouchingTheClosedState)
{
    const zR_DataScriptFunction late = m_pHub->CompileFunction("Capture(1)");
    ASSERT_FALSE(late.IsEmpty());
    // The host goes while "late" still holds a compiled script. From here on that holder has to
    // answer without Lua, and so does its destructor at the end of the test.
    m_pHub.reset();
    EXPECT_TRUE(late.IsEmpty());
    EXPECT_FALSE(late.Call());
}

TEST_F(LuaScriptTest, ModulesBecomeGlobalTablesWithPrivateState)
{
    // Count reads private.count through its closure, so the private table has to live on after the
    // module's top level has finished.
    m_pHub->LoadModuleScript("private.count = 2\n"
                             "function public.Count() return private.count end\n"
                             "public.name = 'lvl'",
                             "lvl");
    // The last argument checks that the private table is not reachable through the module's
    // global. The third shows that loading also leaves a global function named after the module,
    // here __lvl_init.
    ASSERT_TRUE(Run("Capture(lvl.name, lvl.Count(), type(__lvl_init), lvl.private)"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:lvl,int:2,str:function,null]"}));
}

TEST_F(LuaScriptTest, AModuleNameCannotChangeTheWrapperCode)
{
    // Pasted unescaped into a quoted index such as ["..."], this name would close the string and
    // the bracket, assign Injected and turn the rest of the line into a Lua comment.
    const std::string sName = "x\"] = nil Injected = true --\n";
    m_pHub->LoadModuleScript("public.v = 1", sName);
    std::unique_ptr<zR_Data> pInjected(zR_ScriptHub::GetGlobal("Injected", L()));
    // The table has to be found under the complete name, with its quote and line break, so
    // escaping must not alter the key.
    std::unique_ptr<zR_Data> pModule(zR_ScriptHub::GetGlobal(sName, L()));
    EXPECT_EQ(DescribeData(pInjected.get()), "null");
    EXPECT_EQ(DescribeData(pModule.get()), "{v=int:1}");
}

TEST_F(LuaScriptTest, ModuleScriptErrors)
{
    // Any report of a script error through this event would leave 'report' among the captures,
    // which makes the silence checked further down meaningful.
    ScriptHubTest::m_mediator.SubscribeScript("Event_Zerova_ScriptHub_Script_Error",
                                              m_pHub->CompileFunction("Capture('report')"));
    LogCapture log;
    m_pHub->LoadModuleScript("public.v = \n = 2", "broken");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: module broken try to compile - lua error: "
                                                     "[string \"broken\"]:2: unexpected symbol near '='"}));
    log.Clear();
    m_pHub->LoadModuleScript("public.v = 1\nerror('top level')", "failing");
    const zR_DataScriptFunction instance = m_pHub->LoadModuleInstanceScript("error('top level')", "inst");
    EXPECT_TRUE(instance.IsEmpty());
    // Run-time errors of a module's top level are logged, but not reported.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Error: module failing try to run - lua error: [string \"failing\"]:2: top level",
                               "Error: module inst try to run - lua error: [string \"inst\"]:1: top level"}));
    // Nothing has read the captures before, so this covers all three loads: the compile error and
    // both run-time errors.
    EXPECT_TRUE(Captured().empty());
    std::unique_ptr<zR_Data> pFailing(zR_ScriptHub::GetGlobal("failing", L()));
    // The script had already set public.v when it failed, but a module whose top level does not
    // finish gets no global table at all.
    EXPECT_EQ(DescribeData(pFailing.get()), "null");
}

TEST_F(LuaScriptTest, AModuleInstanceIsItsPublicTableWithoutAGlobal)
{
    const zR_DataScriptFunction first = m_pHub->LoadModuleInstanceScript("public.n = 1", "door");
    const zR_DataScriptFunction second = m_pHub->LoadModuleInstanceScript("public.n = 2", "door");
    ASSERT_FALSE(first.IsEmpty());
    zR_DataArray instances;
    instances.PushClone(first);
    instances.PushClone(second);
    // Although its type is called a script function, the value pushed into Lua is the module's
    // public table, so its fields can be indexed. Lua counts from 1, so the first clone is
    // instances[1].
    zR_ScriptHub::SetGlobal(&instances, "instances", L());
    ASSERT_TRUE(Run("Capture(instances[1].n, instances[2].n, door)"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[int:1,int:2,null]"}));
}

// Which form of module a case loads.
enum class ModuleForm { Global, Instance };

struct ModuleLineCase {
    const char* szName;
    ModuleForm form;
    const char* szScript;
    // Run after the load; empty for a script that does not compile.
    const char* szCall;
    // Compared with the first logged line only; later lines of the same case are not looked at.
    const char* szLine;
};

// A game maker goes to the line an error names: it must be the file's own
// line, whatever the module wrapper adds around the script.
TEST_F(LuaScriptTest, ModuleErrorsNameTheFilesOwnLines)
{
    const std::vector<ModuleLineCase> cases = {
        {"syntax", ModuleForm::Global, "public.a = 1\n-- two\npublic.b = = 3\n", "",
         "Error: module syntax try to compile - lua error: [string \"syntax\"]:3: unexpected symbol near '='"},
        {"first", ModuleForm::Global, "public.a = = 1", "",
         "Error: module first try to compile - lua error: [string \"first\"]:1: unexpected symbol near '='"},
        {"isyntax", ModuleForm::Instance, "\n\n\n\npublic.b = = 3\n", "",
         "Error: module isyntax try to compile - lua error: [string \"isyntax\"]:5: unexpected symbol near '='"},
        {"runtime", ModuleForm::Global, "-- a module\nfunction public.F()\n  local x = nil\n  return x.y\nend\n",
         "runtime.F()",
         "Error: you try to execute code - lua error: [string \"runtime\"]:4: attempt to index a nil value "
         "(local 'x')"},
        {"iruntime", ModuleForm::Instance, "function public.F()\n  error('line two')\nend\n", "Instance.F()",
         "Error: you try to execute code - lua error: [string \"iruntime\"]:2: line two"},
    };
    for (const ModuleLineCase& c : cases) {
        SCOPED_TRACE(c.szName);
        LogCapture log;
        if (c.form == ModuleForm::Global) {
            m_pHub->LoadModuleScript(c.szScript, c.szName);
        } else {
            const zR_DataScriptFunction instance = m_pHub->LoadModuleInstanceScript(c.szScript, c.szName);
            // An instance has to be empty exactly in the cases that give no call, since those are
            // the scripts that do not compile.
            EXPECT_EQ(instance.IsEmpty(), std::string(c.szCall).empty());
            if (!instance.IsEmpty())
                m_pHub->SetGlobal("Instance", instance);
        }
        // This looks at the first character, so an empty call text is skipped. A call made here
        // raises the run-time error that the case expects.
        if (*c.szCall != 0)
            m_pHub->CallFunction(m_pHub->CompileFunction(c.szCall), nullptr);
        // front() on an empty vector is undefined behaviour, so the case must stop here if nothing
        // was logged.
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines().front(), c.szLine);
    }
}

} // namespace
