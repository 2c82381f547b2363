/*
 * Checks how zR_Mediator delivers messages to script functions next to native listeners. Script
 * functions are subscribed by message name and stand for a script value given by a number;
 * FakeScriptHost records the calls made to them with their arguments and can run a callback in
 * place of the script body. Native listeners write to a journal, so a test can compare both kinds.
 * The host has to exist for a script function to be called, which is why the fixture makes it
 * before the bus and drops it after.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/mediator_support.h"

namespace {

using namespace bus_test;

class MediatorScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pHost = std::make_unique<FakeScriptHost>();
        m_pBus = std::make_unique<zR_Mediator>();
    }
    // The bus goes first, so it lets go of its script subscriptions while the host still exists.
    // Tests that have already reset either pointer are fine, since resetting a null unique_ptr
    // does nothing.
    void TearDown() override
    {
        m_pBus.reset();
        m_pHost.reset();
    }

    zR_Mediator& Bus() { return *m_pBus; }
    // Lists the script values in call order. The calls pile up over several sends until a test
    // clears m_vCalls.
    std::vector<int> CalledValues() const
    {
        std::vector<int> vValues;
        for (const auto& call : m_pHost->m_vCalls)
            vValues.push_back(call.nValue);
        return vValues;
    }

    std::unique_ptr<FakeScriptHost> m_pHost;
    std::unique_ptr<zR_Mediator> m_pBus;
    std::vector<std::string> m_vJournal;
    // Constructing the id registers its name, which is how SubscribeScript with the text
    // "Test_Script_Ping" ends up on the same id that native listeners use. As a member it also
    // outlives the bus, which TearDown destroys.
    zR_MessageId m_ping{"Test_Script_Ping"};
};

TEST_F(MediatorScript, SubscriberGetsTheNameAndItsOwnCopyOfThePayload)
{
    TestListener before("before", &m_vJournal, {&m_ping});
    TestListener after("after", &m_vJournal, {&m_ping});
    // Writes an answer into the table after the script has been called, which lets the checks
    // below tell the sender's table from the script's copy.
    after.SetHook([](const zR_MessageId&, zR_DataTable* pTable) { pTable->SetInt("result", 7); });
    Bus().Subscribe(m_ping, &before);
    Bus().SubscribeScript("Test_Script_Ping", MakeScriptFunction(1));
    Bus().Subscribe(m_ping, &after);

    zR_DataTable payload;
    payload.SetInt("a", 1);
    payload.AddTable("nested")->SetString("b", "text");
    Bus().Send(m_ping, &payload);

    // Subscription order holds across both kinds.
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"before", "after"}));
    ASSERT_EQ(m_pHost->m_vCalls.size(), 1u);
    const FakeScriptHost::Call& call = m_pHost->m_vCalls[0];
    // A script function is called with two arguments: the message name as a string and the payload
    // as a table.
    ASSERT_EQ(call.pArgs->GetSize(), 2u);
    EXPECT_EQ(call.pArgs->AtIndex(0)->GetType(), Data_String);
    EXPECT_EQ(call.pArgs->AtIndex(0)->GetString(), "Test_Script_Ping");
    EXPECT_NE(call.pPayloadSeen, &payload);
    const zR_Data* pSeen = call.pArgs->AtIndex(1);
    ASSERT_NE(pSeen, nullptr);
    ASSERT_NE(pSeen->AsTable(), nullptr);
    EXPECT_EQ(pSeen->AtKey("a")->GetInt(), 1);
    EXPECT_EQ(GetStringByPath(pSeen, "nested.b", ""), "text");
    // The script ran before "after" answered, so its copy has no result.
    EXPECT_FALSE(pSeen->HasKey("result"));
    EXPECT_TRUE(payload.HasKey("result"));
}

TEST_F(MediatorScript, TheSendersTableComesBackWholeAlsoFromANestedSend)
{
    // Native listeners after the script see the sender's table as it was,
    // also when the script sends the same message again from inside its call.
    std::vector<std::string> vSeenAfter;
    TestListener after("after", &m_vJournal, {&m_ping});
    after.SetHook([&](const zR_MessageId&, zR_DataTable* pTable) {
        // The key tells which sender's table arrived. "inner" is tested first, so an outer table
        // that had picked up the nested payload would be reported as "inner" and fail.
        vSeenAfter.push_back(pTable->HasKey("inner") ? "inner" : pTable->HasKey("outer") ? "outer" : "empty");
    });
    Bus().SubscribeScript("Test_Script_Ping", MakeScriptFunction(1));
    Bus().Subscribe(m_ping, &after);
    zR_DataTable inner;
    inner.SetInt("inner", 2);
    bool bNested = false;
    m_pHost->SetScript([&](int) {
        // The nested send calls the script again. Without this return that call would send once
        // more, and the recursion would have no end.
        if (bNested)
            return;
        bNested = true;
        Bus().Send(m_ping, &inner);
    });
    zR_DataTable outer;
    outer.SetInt("outer", 1);
    // The second round starts from cleared records and expects the same result, so anything the
    // first send left behind would show up.
    for (int nSend = 0; nSend < 2; ++nSend) {
        bNested = false;
        vSeenAfter.clear();
        m_pHost->m_vCalls.clear();
        Bus().Send(m_ping, &outer);
        // The nested send runs to its end inside the script call, so the native listener sees the
        // inner table first. It gets the outer table once the script has returned.
        EXPECT_EQ(vSeenAfter, (std::vector<std::string>{"inner", "outer"})) << nSend;
        ASSERT_EQ(m_pHost->m_vCalls.size(), 2u) << nSend;
        EXPECT_TRUE(m_pHost->m_vCalls[0].pArgs->AtIndex(1)->HasKey("outer")) << nSend;
        EXPECT_TRUE(m_pHost->m_vCalls[1].pArgs->AtIndex(1)->HasKey("inner")) << nSend;
        EXPECT_EQ(outer.GetSize(), 1u) << nSend;
        EXPECT_EQ(outer.AtKey("outer")->GetInt(), 1) << nSend;
        EXPECT_EQ(inner.AtKey("inner")->GetInt(), 2) << nSend;
    }
}

// Native listeners receive a null table as null, but a script is given a real table with no
// entries and can index it without a check.
TEST_F(MediatorScript, NullPayloadArrivesAsAnEmptyTable)
{
    Bus().SubscribeScript("Test_Script_Ping", MakeScriptFunction(1));
    Bus().Send(m_ping, nullptr);
    ASSERT_EQ(m_pHost->m_vCalls.size(), 1u);
    const zR_Data* pSeen = m_pHost->m_vCalls[0].pArgs->AtIndex(1);
    ASSERT_NE(pSeen, nullptr);
    ASSERT_NE(pSeen->AsTable(), nullptr);
    EXPECT_EQ(pSeen->AsTable()->GetSize(), 0u);
}

TEST_F(MediatorScript, SameScriptValueSubscribesOnceAndUnsubscribesByValue)
{
    // Three separate references that name one script value, as a script passing
    // the same function three times produces.
    Bus().SubscribeScript("Test_Script_Ping", MakeScriptFunction(1));
    Bus().SubscribeScript("Test_Script_Ping", MakeScriptFunction(2));
    Bus().SubscribeScript("Test_Script_Ping", MakeScriptFunction(1));
    Bus().Send(m_ping, nullptr);
    // The third subscription equals the first by value, so it is merged and keeps the first place:
    // 1, 2 and not 1, 2, 1.
    EXPECT_EQ(CalledValues(), (std::vector<int>{1, 2}));

    m_pHost->m_vCalls.clear();
    Bus().UnsubscribeScript("Test_Script_Ping", MakeScriptFunction(1));
    // Value 3 was never subscribed, so this removes nothing and 2 stays.
    Bus().UnsubscribeScript("Test_Script_Ping", MakeScriptFunction(3));
    Bus().Send(m_ping, nullptr);
    EXPECT_EQ(CalledValues(), (std::vector<int>{2}));
}

TEST_F(MediatorScript, NativeAndScriptSubscriptionsNeverEqualEachOther)
{
    TestListener native("native", &m_vJournal, {&m_ping});
    Bus().Subscribe(m_ping, &native);
    Bus().SubscribeScript("Test_Script_Ping", MakeScriptFunction(1));
    // A script subscription has no native listener. If the bus matched entries by listener pointer
    // alone, null could match the script entry and remove it.
    Bus().Unsubscribe(m_ping, nullptr);
    Bus().Send(m_ping, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"native"}));
    EXPECT_EQ(CalledValues(), (std::vector<int>{1}));
}

TEST_F(MediatorScript, SubscribingAnUnknownNameMakesTheIdAndExportsIt)
{
    // Emptied so that the count of one below covers nothing but the export made by
    // SubscribeScript.
    m_pHost->m_vGlobals.clear();
    Bus().SubscribeScript("Test_Script_Unknown", MakeScriptFunction(4));
    ASSERT_EQ(m_pHost->m_vGlobals.size(), 1u);
    EXPECT_EQ(m_pHost->m_vGlobals[0], (std::pair<std::string, std::string>("Test_Script_Unknown", "Test_Script_Unknown")));
    const zR_MessageId* pMade = FindMessageId("Test_Script_Unknown");
    ASSERT_NE(pMade, nullptr);

    // A native sender reaching the id by name hits the script.
    Bus().Send(Bus().GetMessageId("Test_Script_Unknown"), nullptr);
    EXPECT_EQ(CalledValues(), (std::vector<int>{4}));
    // Still one export: the lookup by name found the id that the subscription had made and did not
    // make another.
    EXPECT_EQ(m_pHost->m_vGlobals.size(), 1u);

    // The id belongs to the bus and goes with it.
    m_pBus.reset();
    EXPECT_EQ(FindMessageId("Test_Script_Unknown"), nullptr);
}

// Both ids carry a script function and a native listener, so the removal has to work across the
// lists of different ids while leaving the native entry in each.
TEST_F(MediatorScript, RemoveScriptListenersKeepsNativeOnes)
{
    zR_MessageId pong("Test_Script_Pong");
    TestListener native("native", &m_vJournal, {&m_ping, &pong});
    Bus().SubscribeScript("Test_Script_Ping", MakeScriptFunction(1));
    Bus().Subscribe(m_ping, &native);
    Bus().SubscribeScript("Test_Script_Pong", MakeScriptFunction(2));
    Bus().Subscribe(pong, &native);

    Bus().RemoveScriptListeners();
    Bus().Send(m_ping, nullptr);
    Bus().Send(pong, nullptr);
    EXPECT_TRUE(m_pHost->m_vCalls.empty());
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"native", "native"}));
}

TEST_F(MediatorScript, ScriptUnsubscribingDuringTheSendStaysInThatSend)
{
    Bus().SubscribeScript("Test_Script_Ping", MakeScriptFunction(1));
    Bus().SubscribeScript("Test_Script_Ping", MakeScriptFunction(2));
    m_pHost->SetScript([&](int nValue) {
        if (nValue == 1)
            Bus().UnsubscribeScript("Test_Script_Ping", MakeScriptFunction(2));
    });
    Bus().Send(m_ping, nullptr);
    Bus().Send(m_ping, nullptr);
    // The first send calls 1, which takes 2 off the list, yet 2 is still called. The second send
    // calls 1 alone, and its repeated unsubscribe finds nothing.
    EXPECT_EQ(CalledValues(), (std::vector<int>{1, 2, 1}));
}

TEST_F(MediatorScript, WithoutAHostScriptSubscribersAreSkipped)
{
    m_pHost.reset();
    ASSERT_EQ(zR_ScriptInterface::GetHost(), nullptr);
    TestListener native("native", &m_vJournal, {&m_ping});
    // One reference is used for both subscriptions because with no host the two can be matched
    // just by being the same reference.
    zR_DataScriptFunction function = MakeScriptFunction(1);
    Bus().SubscribeScript("Test_Script_Ping", function);
    // Without raw equality only a shared reference counts as the same function.
    Bus().SubscribeScript("Test_Script_Ping", function);
    Bus().Subscribe(m_ping, &native);
    Bus().Send(m_ping, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"native"}));

    // The skipped subscription is still in the list and works as soon as a host appears. A single
    // call also proves that the two subscriptions above were merged.
    auto pHost = std::make_unique<FakeScriptHost>();
    Bus().Send(m_ping, nullptr);
    EXPECT_EQ(pHost->m_vCalls.size(), 1u);
    // This host is local and is destroyed before TearDown drops the bus, so the script
    // subscriptions have to go while it still exists.
    Bus().RemoveScriptListeners();
}

} // namespace
