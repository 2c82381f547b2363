// Native functions called from scripts, script calls from native code and the
// queue of deferred event calls.
#include <functional>

#include "core/exception.h"
#include "script/lua_script.h"
#include "support/script_hub_support.h"
#include "support/log_support.h"

namespace {

// Hands every argument back, then the user value as an int.
void Echo(zR_DataArray& args, void* pUserValue, zR_DataArray& results)
{
    // The items are cloned, so args keeps its own nodes. A nil argument travels as a null item and
    // holds its place in the results.
    for (const zR_Data* pArg : args.GetItems())
        results.PushClone(*pArg);
    // The user value is a small integer carried in the pointer itself: a function registered with
    // 7 ends its results with int:7, one registered with nullptr with int:0. Echo therefore
    // returns one value more than it was given.
    results.AddInt(static_cast<int32_t>(reinterpret_cast<intptr_t>(pUserValue)));
}

// Turns its first argument into the text of the exception, so Throw(3) ends in "bad argument 3".
// It reads that argument without a check, so scripts must pass at least one.
void Throw(zR_DataArray& args, void*, zR_DataArray&)
{
    throw zR_Exception("bad argument %d", args.AtIndex(0)->GetInt());
}

// The handlers are static functions without an object of their own. Each is registered with the
// fixture as its user value and casts that pointer back, so a registration of one of them must
// pass a ScriptCallsTest pointer and nothing else.
class ScriptCallsTest : public ScriptHubTest {
protected:
    ScriptCallsTest()
    {
        m_pHub->RegisterFunction("Keep", &ScriptCallsTest::Keep, this);
        m_pHub->RegisterFunction("QueueEvent", &ScriptCallsTest::QueueEvent, this);
        m_pHub->RegisterFunction("CallBack", &ScriptCallsTest::CallBack, this);
    }

    // Keeps its first argument for the test.
    static void Keep(zR_DataArray& args, void* pUserValue, zR_DataArray&)
    {
        // The clone is what lets the value outlive the call, since args belongs to the call. A
        // second Keep frees the value of the first.
        static_cast<ScriptCallsTest*>(pUserValue)->m_pKept.reset(args.AtIndex(0)->Clone());
    }

    // QueueEvent(function, sender): a deferred event call.
    static void QueueEvent(zR_DataArray& args, void* pUserValue, zR_DataArray& results)
    {
        auto* pTest = static_cast<ScriptCallsTest*>(pUserValue);
        // The cast is unchecked, so a script must pass a function as the first argument, here and
        // in CallBack.
        const auto* pFunction = static_cast<const zR_DataScriptFunction*>(args.AtIndex(0));
        // The last argument, true, asks for the call to be queued, and the answer tells the script
        // whether that was accepted. Nothing has run yet at this point.
        results.AddBool(pTest->m_pHub->CallEvent(*pFunction, args.AtIndex(1)->GetString(), true));
    }

    // CallBack(function, ...): a nested protected call with the other arguments.
    static void CallBack(zR_DataArray& args, void* pUserValue, zR_DataArray& results)
    {
        auto* pTest = static_cast<ScriptCallsTest*>(pUserValue);
        zR_DataArray rest;
        // Starts at 1 because item 0 is the function itself: CallBack(f, 'x', {1}) calls f with
        // 'x' and {1}.
        for (size_t i = 1; i < args.GetSize(); ++i)
            rest.PushClone(*args.AtIndex(i));
        const auto* pFunction = static_cast<const zR_DataScriptFunction*>(args.AtIndex(0));
        // An error inside the called function comes back to the script as false. It is not raised
        // again through this handler, so the calling script goes on.
        results.AddBool(pTest->m_pHub->CallFunction(*pFunction, &rest));
    }

    // Reads the call stack while the script is still inside this native call, so the first level
    // reported is this function. The constructor does not register it; the test that needs it
    // does.
    static void Stack(zR_DataArray&, void* pUserValue, zR_DataArray& results)
    {
        results.AddString(static_cast<ScriptCallsTest*>(pUserValue)->m_pHub->GetCallStack());
    }

    // As a member of the derived class it is destroyed before the base's m_pHub, so a kept script
    // function is let go before the fixture destroys the host.
    std::unique_ptr<zR_Data> m_pKept;
};

TEST_F(ScriptCallsTest, AliasesShareOneFunctionAndDottedNamesCreateTheirTables)
{
    // Names are separated by semicolons; the spaces around them and the empty entry between the
    // two semicolons are skipped. All three names get the same function object.
    m_pHub->RegisterFunction("zr.msg.Send; MsgSend;;  SendMessage", &Echo, nullptr);
    // Adds to the zr.msg table that the line before created. If it made a new table instead,
    // zr.msg.Send would be gone when the script asks for its type.
    m_pHub->RegisterFunction("zr.msg.Other", &Echo, nullptr);
    m_pHub->RegisterFunction("zr.obj.anim.Play", &Echo, nullptr);

    // rawequal compares identity, not behaviour. The last comparison is false although both names
    // run Echo, because each registration makes a function object of its own.
    ASSERT_TRUE(Run("Capture(rawequal(zr.msg.Send, MsgSend), rawequal(MsgSend, SendMessage),\n"
                    "        type(zr.msg.Send), type(zr.msg.Other), type(zr.obj.anim.Play),\n"
                    "        rawequal(zr.msg.Send, zr.msg.Other))"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[bool:true,bool:true,str:function,str:function,"
                                                    "str:function,bool:false]"}));
}

TEST_F(ScriptCallsTest, TheGameRegistersThroughTheInstance)
{
    EXPECT_EQ(zR_ScriptHub::GetInstance(), m_pHub.get());
    // The free function takes no host and finds it through the instance, so za.Echo must appear in
    // the state of m_pHub.
    RegisterScriptFunction("za.Echo; ZaEcho", &Echo, nullptr);
    ASSERT_TRUE(Run("Capture(rawequal(za.Echo, ZaEcho))"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[bool:true]"}));
    m_pHub.reset();
    EXPECT_EQ(zR_ScriptHub::GetInstance(), nullptr);
    // Capturing starts only after the host is gone, so the lines checked belong to the late
    // registration alone. That call must do nothing and log nothing.
    LogCapture log;
    RegisterScriptFunction("Late", &Echo, nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScriptCallsTest, ATableOfRowsRegistersEveryRowWithTheGroupsUserValue)
{
    static const zR_ScriptFunctionRow kRows[] = {
        {"zr.t.First; TFirst", &Echo},
        {"zr.t.Second", &Echo},
        {"TThird", &Echo},
    };
    // The one user value serves all three rows, which TThird() shows by returning int:7 without
    // arguments.
    m_pHub->RegisterFunctions(kRows, reinterpret_cast<void*>(intptr_t{7}));
    // Lua cuts a call in the middle of an argument list to its first value, so zr.t.Second('a')
    // adds only 'a' and its trailing 7 is dropped.
    ASSERT_TRUE(Run("Capture(rawequal(zr.t.First, TFirst), zr.t.Second('a'), TThird(), rawequal(zr.t.First, TThird))"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[bool:true,str:a,int:7,bool:false]"}));

    static const zR_ScriptFunctionRow kGameRows[] = {{"za.t.Echo", &Echo}};
    RegisterScriptFunctions(kGameRows, nullptr);
    ASSERT_TRUE(Run("Capture(za.t.Echo())"));
    // Echo without arguments returns just its user value, and the null pointer of this group reads
    // as 0.
    EXPECT_EQ(Captured().back(), "[int:0]");
    m_pHub.reset();
    LogCapture log;
    RegisterScriptFunctions(kGameRows, nullptr);
    EXPECT_TRUE(log.Lines().empty());
}

// The reference page reads each row's doc back from the function a script sees.
TEST_F(ScriptCallsTest, ARowsDocIsFoundThroughEveryNameOfItsFunction)
{
    static const char kFirstDoc[] = "Echoes.|value: value, anything|-> value, the same";
    static const char kSecondDoc[] = "Writes.|-> nothing";
    static const zR_ScriptFunctionRow kRows[] = {
        {"zr.t.First; TFirst", &Echo, kFirstDoc},
        {"zr.t.Second", &Echo, kSecondDoc},
        {"zr.t.Bare", &Echo},
    };
    m_pHub->RegisterFunctions(kRows, nullptr);
    // Evaluates a Lua expression and reads the doc of the value it leaves on top of the stack. It
    // takes expressions and not just names, so a fresh function() end can be asked about too.
    const auto docOf = [this](const char* szValue) {
        const int nTop = lua_gettop(L());
        // This has to be EXPECT: the ASSERT macros return without a value and do not compile in a
        // lambda that returns a string.
        EXPECT_EQ(luaL_dostring(L(), (std::string("return ") + szValue).c_str()), LUA_OK) << szValue;
        const char* szDoc = zR_ScriptHub::GetFunctionDoc(L(), -1);
        // Drops whatever the chunk left, be it the value or an error message, so one probe cannot
        // shift the stack for the next.
        lua_settop(L(), nTop);
        return szDoc ? std::string(szDoc) : std::string("(none)");
    };
    EXPECT_EQ(docOf("zr.t.First"), kFirstDoc);
    EXPECT_EQ(docOf("TFirst"), kFirstDoc);
    EXPECT_EQ(docOf("zr.t.Second"), kSecondDoc);
    // A row without one, a function registered without a row, a Lua
    // function and a value that is no function have none.
    EXPECT_EQ(docOf("zr.t.Bare"), "(none)");
    EXPECT_EQ(docOf("Capture"), "(none)");
    EXPECT_EQ(docOf("print"), "(none)");
    EXPECT_EQ(docOf("function() end"), "(none)");
    EXPECT_EQ(docOf("zr.t"), "(none)");
}

TEST_F(ScriptCallsTest, AScriptOfAnotherStateIsNeitherPushedNorCalled)
{
    // A second, independent Lua state. Function references belong to the state they were made in
    // and mean nothing in the host's.
    lua_State* pOther = luaL_newstate();
    {
        // The inner block destroys this function before lua_close, so its script does not outlive
        // the state it was made with.
        const zR_DataScriptFunction foreign(std::make_shared<zR_LuaScript>("return 1", pOther));
        // Rules out the simpler reason for a refusal: the function does hold a script, so what
        // stops the call is the state it belongs to.
        ASSERT_FALSE(foreign.IsEmpty());
        EXPECT_FALSE(m_pHub->CallFunction(foreign, nullptr));
        // The foreign function arrives as nil, which is why the script captures null.
        zR_ScriptHub::SetGlobal(&foreign, "foreign", L());
        ASSERT_TRUE(Run("Capture(foreign)"));
        EXPECT_EQ(Captured(), (std::vector<std::string>{"[null]"}));
    }
    lua_close(pOther);
}

// Registration is started from native code here, not from a running script. A Lua error outside
// any protected call goes to Lua's panic handler and then aborts the process, so the bad name has
// to be found and reported instead.
TEST_F(ScriptCallsTest, ANameThroughAValueThatIsNoTableIsRefusedWithoutEndingTheProcess)
{
    LogCapture log;
    ASSERT_TRUE(Run("zs = 'text'"));
    const int nTop = lua_gettop(L());
    // The first name is refused because zs is a string; the alias after it must still be
    // registered, which type(Fine) shows below.
    m_pHub->RegisterFunction("zs.Fn; Fine", &Echo, nullptr);
    // Giving up halfway through a dotted name must still remove the values fetched on the way.
    EXPECT_EQ(lua_gettop(L()), nTop);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Error: can not register script function 'zs.Fn': 'zs' is not a table"}));
    ASSERT_TRUE(Run("Capture(zs, type(Fine))"));
    EXPECT_EQ(CapturedValue(), "str:text");
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:text,str:function]"}));
}

TEST_F(ScriptCallsTest, HandlerResultsAndTheUserValueReachTheScript)
{
    m_pHub->RegisterFunction("Echo", &Echo, reinterpret_cast<void*>(intptr_t{7}));
    // Echo is the last argument here, so Lua passes on all its results: the four arguments, with
    // nil in its place, and then the user value.
    ASSERT_TRUE(Run("Capture(Echo(1, nil, 'a', {x = 2}))"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[int:1,null,str:a,{x=int:2},int:7]"}));
}

TEST_F(ScriptCallsTest, ANativeExceptionBecomesAScriptErrorOfTheCaller)
{
    m_pHub->RegisterFunction("Throw", &Throw, nullptr);
    LogCapture log;
    // Both statements share one chunk, so an empty capture afterwards proves that the exception
    // ended the script at the Throw call.
    EXPECT_FALSE(Run("Throw(3) Capture('not reached')"));
    // The position is the calling script's.
    EXPECT_TRUE(log.Contains("Error: you try to execute code - lua error: "
                             "[string \"Throw(3) Capture('not reached')\"]:1: bad argument 3"));
    EXPECT_TRUE(Captured().empty());
    // The state goes on working.
    EXPECT_TRUE(Run("Capture(1)"));
}

TEST_F(ScriptCallsTest, CallsThatCannotRunAnswerFalseQuietly)
{
    LogCapture log;
    EXPECT_FALSE(m_pHub->CallFunction(zR_DataScriptFunction(), nullptr));
    EXPECT_FALSE(m_pHub->CallEvent(zR_DataScriptFunction(), "obj", false));
    // An empty function is refused when it is queued, not when the queue runs, so the deferred
    // count stays 0.
    EXPECT_FALSE(m_pHub->CallEvent(zR_DataScriptFunction(), "obj", true));
    EXPECT_EQ(m_pHub->GetDeferredCallCount(), 0u);

    // A reference that names a table, not a function.
    const zR_DataScriptFunction table = m_pHub->LoadModuleInstanceScript("public.x = 1", "inst");
    // The reference is a real one, so the refusal that follows depends on what it names and not on
    // its being empty.
    ASSERT_FALSE(table.IsEmpty());
    EXPECT_FALSE(m_pHub->CallFunction(table, nullptr));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScriptCallsTest, ArgumentsArriveAsTheVarargsOfASnippet)
{
    zR_DataArray args;
    // A snippet sees its first argument as zr_params and all of them as the varargs. The table is
    // therefore argument 1, and select(2, ...) starts at the 4.
    args.AddTable()->SetString("sender", "door");
    args.AddInt(4);
    ASSERT_TRUE(m_pHub->CallFunction(m_pHub->CompileFunction("Capture(zr_params.sender, select(2, ...))"), &args));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:door,int:4]"}));
}

TEST_F(ScriptCallsTest, AnEventRunsAtOnceWithItsSender)
{
    // With false the call runs before CallEvent returns, so the capture is there without
    // RunDeferredCalls. The sender arrives as a field of the table passed as first argument.
    EXPECT_TRUE(m_pHub->CallEvent(m_pHub->CompileFunction("Capture(zr_params.sender)"), "lamp", false));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:lamp]"}));
}

TEST_F(ScriptCallsTest, DeferredEventsRunInQueueOrderAndOnesQueuedMeanwhileWaitAFrame)
{
    // The snippet queues a plain Lua function while the queue is being run. That function has no
    // zr_params, so it takes the same table as its parameter p.
    const zR_DataScriptFunction first = m_pHub->CompileFunction(
        "Capture('first', zr_params.sender)\n"
        "QueueEvent(function(p) Capture('later', p.sender) end, 'obj3')");
    const zR_DataScriptFunction second = m_pHub->CompileFunction("Capture('second', zr_params.sender)");

    EXPECT_TRUE(m_pHub->CallEvent(first, "obj1", true));
    EXPECT_TRUE(m_pHub->CallEvent(second, "obj2", true));
    EXPECT_TRUE(Captured().empty());

    m_pHub->RunDeferredCalls();
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:first,str:obj1]", "[str:second,str:obj2]"}));
    // The event queued during the pass is the one left over. Running it in the same pass would let
    // an event that queues itself again keep the pass from ending.
    EXPECT_EQ(m_pHub->GetDeferredCallCount(), 1u);

    // The engine runs the queue through its seam.
    zR_ScriptQueueSeam& engineQueue = *m_pHub;
    engineQueue.RunQueuedCalls();
    // Finds an empty queue, so 'later' is captured once and not twice.
    m_pHub->RunDeferredCalls();
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:first,str:obj1]", "[str:second,str:obj2]",
                                                    "[str:later,str:obj3]"}));
}

TEST_F(ScriptCallsTest, AFailingDeferredCallDoesNotStopTheOthers)
{
    LogCapture log;
    // Queueing succeeds, since the snippet compiles; its error is raised only when the queue runs.
    m_pHub->CallEvent(m_pHub->CompileFunction("error('boom')"), "a", true);
    m_pHub->CallEvent(m_pHub->CompileFunction("Capture(zr_params.sender)"), "b", true);
    m_pHub->RunDeferredCalls();
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:b]"}));
    ASSERT_EQ(log.Lines().size(), 1u);
    // rfind with position 0 tests whether the line starts with this text. The assertion before it
    // keeps the index valid.
    EXPECT_EQ(log.Lines()[0].rfind("Error: you try to execute code - lua error: ", 0), 0u);
}

TEST_F(ScriptCallsTest, NestedCallsAreProtectedOnTheirOwn)
{
    LogCapture log;
    // The first callback fails on 'inner 5' and gives ok = false. The script still makes the
    // second call, which captures its two arguments and gives fine = true.
    ASSERT_TRUE(Run("local ok = CallBack(function(n) error('inner ' .. n) end, 5)\n"
                    "local fine = CallBack(function(a, b) Capture(a, b) end, 'x', {1})\n"
                    "Capture(ok, fine)"));
    // The callback captures while the outer script is still running, so its record comes before
    // the line with ok and fine.
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:x,[int:1]]", "[bool:false,bool:true]"}));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("inner 5"), std::string::npos) << log.Lines()[0];
}

// CallThenEcho(function, ...): calls the function with the other arguments,
// then hands back its own arguments after the function's name, as they are then.
void CallThenEcho(zR_DataArray& args, void*, zR_DataArray& results)
{
    zR_DataArray rest;
    for (size_t i = 1; i < args.GetSize(); ++i)
        rest.PushClone(*args.AtIndex(i));
    // Takes the host from the instance because this handler ignores its user value and so can be
    // registered with nullptr.
    results.AddBool(zR_ScriptHub::GetInstance()->CallFunction(
        *static_cast<const zR_DataScriptFunction*>(args.AtIndex(0)), &rest));
    // args is read again only after the nested call. If that call had reused the argument nodes of
    // this one, the values handed back here would be the inner call's.
    for (size_t i = 1; i < args.GetSize(); ++i)
        results.PushClone(*args.AtIndex(i));
}

TEST_F(ScriptCallsTest, NativeCallsInsideNativeCallsKeepTheirOwnArguments)
{
    LogCapture log;
    m_pHub->RegisterFunction("Echo", &Echo, nullptr);
    m_pHub->RegisterFunction("Throw", &Throw, nullptr);
    m_pHub->RegisterFunction("CallThenEcho", &CallThenEcho, nullptr);
    // On the first line Echo runs two native calls deep and is captured before CallThenEcho
    // returns true, 'outer' and 2. On the second, Throw(9) fails only the call that names 'deep';
    // the function around it ends normally, so the outer call returns true and 'top'.
    ASSERT_TRUE(Run("Capture(CallThenEcho(function(a) Capture(Echo(a, {k = 'inner'})) end, 'outer', 2))\n"
                    "Capture(CallThenEcho(function() CallThenEcho(function() Throw(9) end, 'deep') end, 'top'))\n"
                    "Capture(Echo('after'))"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{
                              "[str:outer,{k=str:inner},int:0]",
                              "[bool:true,str:outer,int:2]",
                              "[bool:true,str:top]",
                              "[str:after,int:0]",
                          }));
    // Only the innermost call failed.
    EXPECT_TRUE(log.Contains("Error: you try to execute code - lua error: [string \"Capture(CallThenEcho(function(a) "
                             "Capture(Echo...\"]:2: bad argument 9"));
}

TEST_F(ScriptCallsTest, TheStackHeightIsUnchangedAfterEveryKindOfCall)
{
    LogCapture log;
    m_pHub->RegisterFunction("Echo", &Echo, nullptr);
    m_pHub->RegisterFunction("Throw", &Throw, nullptr);
    // Each step takes one path through the host, failing ones included. A value left behind by a
    // step would pile up over the frames until Lua's stack overflows.
    const std::vector<std::pair<const char*, std::function<void()>>> vSteps = {
        {"call", [&] { Run("local a, b = Echo(1, 2) return a, b, 3"); }},
        {"error", [&] { Run("local t = nil; return t.x"); }},
        {"native error", [&] { Run("Throw(1)"); }},
        {"nested error", [&] { Run("CallBack(function() error('x') end) error('y')"); }},
        {"error object", [&] { Run("error({code = 1})"); }},
        {"event", [&] { m_pHub->CallEvent(m_pHub->CompileFunction("return 1, 2"), "s", false); }},
        {"deferred", [&] {
             // Queued and run within one step, so the error is raised while this step is being
             // measured.
             m_pHub->CallEvent(m_pHub->CompileFunction("error('z')"), "s", true);
             m_pHub->RunDeferredCalls();
         }},
        {"table reference", [&] { m_pHub->CallFunction(m_pHub->LoadModuleInstanceScript("", "m"), nullptr); }},
        {"module", [&] { m_pHub->LoadModuleScript("public.v = 1", "mod"); }},
        {"broken module", [&] { m_pHub->LoadModuleScript("public.v = ", "mod2"); }},
        {"failing module", [&] { m_pHub->LoadModuleScript("error('top')", "mod3"); }},
        {"register", [&] { m_pHub->RegisterFunction("a.b.c; d", &Echo, nullptr); }},
        {"global", [&] { delete zR_ScriptHub::GetGlobal("mod", L()); }},
        {"compile", [&] { m_pHub->CompileFunction("syntax error here"); }},
        {"same script", [&] {
             const auto pScript = m_pHub->CompileScript("x = 1");
             m_pHub->IsSameScript(*pScript, *pScript);
         }},
        {"breakpoint", [&] { Run("__breakpoint('m', 1)\nlocal x = 1"); }},
        {"call stack", [&] { m_pHub->GetCallStack(); }},
    };
    // The height is read once, before all steps. A leak also shifts every later comparison, so the
    // first step reported is the one to look at.
    const int nTop = lua_gettop(L());
    for (const auto& step : vSteps) {
        step.second();
        EXPECT_EQ(lua_gettop(L()), nTop) << step.first;
    }
}

TEST_F(ScriptCallsTest, AFunctionPassedFromACoroutineOutlivesTheCoroutine)
{
    // Keep is called on the coroutine's own lua_State. Dropping co and collecting frees that
    // thread, so a function that remembered the thread's pointer would now refer to a dead state.
    ASSERT_TRUE(Run("local co = coroutine.create(function()\n"
                    "    Keep(function(v) Capture('kept', v) end)\n"
                    "end)\n"
                    "assert(coroutine.resume(co))\n"
                    "co = nil\n"
                    "collectgarbage() collectgarbage()"));
    ASSERT_TRUE(m_pKept);
    const auto* pFunction = static_cast<const zR_DataScriptFunction*>(m_pKept.get());
    const auto pScript = std::dynamic_pointer_cast<zR_LuaScript>(pFunction->GetScript());
    ASSERT_TRUE(pScript);
    // The kept script names the main state, not the coroutine it was passed from. That is what
    // makes the call below possible.
    EXPECT_EQ(pScript->GetState(), L());

    zR_DataArray args;
    args.AddInt(9);
    EXPECT_TRUE(m_pHub->CallFunction(*pFunction, &args));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:kept,int:9]"}));
    m_pKept.reset();
}

TEST_F(ScriptCallsTest, TheCallStackHasOneLinePerLevel)
{
    m_pHub->RegisterFunction("Stack", &ScriptCallsTest::Stack, this);
    // Inner stores the result before returning it on purpose. With return Stack() Lua would make a
    // tail call, which replaces Inner's frame, and its line would be missing from the stack.
    const std::string sCode = "local function Inner()\n"
                              "    local s = Stack()\n"
                              "    return s\n"
                              "end\n"
                              "Capture(Inner())";
    ASSERT_TRUE(Run(sCode));
    EXPECT_EQ(CapturedValue(), "str:C\t=[C]\tStack\t-1\t\n"
                               "Lua\t" + sCode + "\tInner\t2\t\n"
                               "main\t" + sCode + "\tunknown\t5\t\n");
}

} // namespace
