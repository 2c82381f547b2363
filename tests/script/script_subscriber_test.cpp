// Script functions as subscribers of the message bus, and message names as
// script globals.
#include "core/messages/message_id.h"
#include "core/messages/message_names.h"
#include "support/script_hub_support.h"

namespace {

// Drives the message bus and the Lua host together to check that script functions work as
// subscribers and that message names reach scripts as globals. A test defines functions with Run,
// reads them back through Function, subscribes them by message name on m_mediator and then sends.
// The functions call Capture, whose arguments come back as text from Captured, so the order and
// number of calls can be compared as strings.
class ScriptSubscriberTest : public ScriptHubTest {
protected:
    // The value of a script global, as data.
    zR_DataScriptFunction Function(const char* szGlobal)
    {
        std::unique_ptr<zR_Data> pValue(zR_ScriptHub::GetGlobal(szGlobal, L()));
        EXPECT_EQ(pValue->GetType(), Data_ScriptFunction) << szGlobal;
        // EXPECT_EQ records a failure without leaving the function, so the kind is tested again
        // before the cast; a global of another kind gives a default function value.
        return pValue->GetType() == Data_ScriptFunction ? *static_cast<zR_DataScriptFunction*>(pValue.get())
                                                        : zR_DataScriptFunction();
    }
};

TEST_F(ScriptSubscriberTest, ASubscriberGetsTheNameAndACopyOfTheTable)
{
    // The script captures the table first and changes it afterwards, so a shared table would show
    // in the sender's copy, which the last check reads.
    ASSERT_TRUE(Run("function OnPause(name, t)\n"
                    "    Capture(name, t)\n"
                    "    t.paused = false\n"
                    "    t.added = 1\n"
                    "end"));
    m_mediator.SubscribeScript("Command_Level_Pause", Function("OnPause"));

    zR_DataTable table;
    table.SetBool("paused", true);
    table.AddTable("inner")->SetInt("n", 3);
    m_mediator.Send(zA_Msg::Command_Level_Pause, &table);
    m_mediator.Send(zA_Msg::Command_Level_Pause, nullptr);

    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:Command_Level_Pause,{inner={n=int:3},paused=bool:true}]",
                                                    "[str:Command_Level_Pause,{}]"}));
    EXPECT_EQ(DescribeData(&table), "{inner={n=int:3},paused=bool:true}");
}

TEST_F(ScriptSubscriberTest, TwoHoldersOfOneFunctionAreOneSubscriptionAndEitherRemovesIt)
{
    ASSERT_TRUE(Run("function OnEvent(name) Capture(name) end\n"
                    "function Other(name) Capture('other') end"));
    // Each read of the global is a reference of its own to the same function.
    m_mediator.SubscribeScript("Event_Custom", Function("OnEvent"));
    // A second holder of the same function: one send must still capture the name once, not twice.
    m_mediator.SubscribeScript("Event_Custom", Function("OnEvent"));
    m_mediator.SubscribeScript("Event_Custom", Function("Other"));
    m_mediator.Send(m_mediator.GetMessageId("Event_Custom"), nullptr);
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:Event_Custom]", "[str:other]"}));

    m_vCaptured.clear();
    // This third reference was never subscribed itself; it removes the entry because the function
    // behind it is the same.
    m_mediator.UnsubscribeScript("Event_Custom", Function("OnEvent"));
    m_mediator.Send(m_mediator.GetMessageId("Event_Custom"), nullptr);
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:other]"}));
}

TEST_F(ScriptSubscriberTest, TheHostTakesItsSubscriptionsOffTheBusWhenItGoes)
{
    ASSERT_TRUE(Run("function OnEvent(name) Capture(name) end"));
    std::weak_ptr<zR_ScriptInterface> pHeld;
    {
        // The block ends the life of this local reference, so afterwards pHeld tells whether the
        // bus alone keeps the script alive.
        const zR_DataScriptFunction function = Function("OnEvent");
        pHeld = function.GetScript();
        m_mediator.SubscribeScript("Event_Custom", function);
    }
    ASSERT_FALSE(pHeld.expired()) << "the bus holds the subscription";
    m_pHub.reset();
    EXPECT_TRUE(pHeld.expired());
    m_mediator.Send(m_mediator.GetMessageId("Event_Custom"), nullptr);
    EXPECT_TRUE(Captured().empty());
}

TEST_F(ScriptSubscriberTest, MessageNamesAreGlobalsHoldingThemselves)
{
    ExportMessageIdsToScript();
    // The name is made after the export, so it becomes a global only if new ids are exported as
    // they appear.
    m_mediator.GetMessageId("Event_Made_By_A_Script");
    ASSERT_TRUE(Run("Capture(Command_Level_Pause, Event_Zerova_ScriptHub_Script_Error, Event_Made_By_A_Script)"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:Command_Level_Pause,str:Event_Zerova_ScriptHub_Script_Error,"
                                                    "str:Event_Made_By_A_Script]"}));

    const zR_MessageId single("Event_Single_Export");
    ExportMessageIdToScript(single);
    std::unique_ptr<zR_Data> pValue(zR_ScriptHub::GetGlobal("Event_Single_Export", L()));
    EXPECT_EQ(DescribeData(pValue.get()), "str:Event_Single_Export");
}

TEST_F(ScriptSubscriberTest, AScriptErrorReachesScriptSubscribersOfTheReport)
{
    ASSERT_TRUE(Run("function OnError(name, report)\n"
                    "    Capture(name, report.crash, #report.callstack > 0)\n"
                    "end"));
    m_mediator.SubscribeScript("Event_Zerova_ScriptHub_Script_Error", Function("OnError"));
    // The test sends nothing itself: the error inside Run puts the report on the bus.
    EXPECT_FALSE(Run("error('x')"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[str:Event_Zerova_ScriptHub_Script_Error,str:1,bool:true]"}));
}

} // namespace
