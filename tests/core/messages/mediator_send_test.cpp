/*
 * Checks the ordinary life of native subscriptions on zR_Mediator: subscribing, sending, answering
 * through the payload, unsubscribing and destruction of a listener or of the bus. Listeners are
 * built with the ids they handle, but a call also needs a subscription, made either through the
 * bus or by the listener's own Listen. Most checks compare the shared journal with the expected
 * order of calls, so tests that send in several stages clear it in between.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/messages/message_names.h"
#include "support/mediator_support.h"

namespace {

using namespace bus_test;

class MediatorSend : public BusTest {
protected:
    MediatorSend() : BusTest("Test_Send_Ping", "Test_Send_Pong") {}
};

TEST_F(MediatorSend, GetInstanceFollowsTheBusLifetime)
{
    EXPECT_EQ(zR_Mediator::GetInstance(), m_pBus.get());
    m_pBus.reset();
    EXPECT_EQ(zR_Mediator::GetInstance(), nullptr);
}

TEST_F(MediatorSend, DeliversInSubscriptionOrderToTheSubscribersOfThatIdOnly)
{
    TestListener b("b", &m_vJournal, {&m_ping});
    TestListener a("a", &m_vJournal, {&m_ping, &m_pong});
    TestListener c("c", &m_vJournal, {&m_ping});
    // The order b, a, c differs from the order of the tags, so a bus that sorted its listeners by
    // tag would fail.
    Bus().Subscribe(m_ping, &b);
    Bus().Subscribe(m_ping, &a);
    Bus().Subscribe(m_ping, &c);
    Bus().Subscribe(m_pong, &a);

    Bus().Send(m_ping, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"b", "a", "c"}));
    m_vJournal.clear();
    Bus().Send(m_pong, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"a"}));
}

TEST_F(MediatorSend, DoubleSubscriptionIsMergedAndOneUnsubscribeRemovesIt)
{
    TestListener a("a", &m_vJournal, {&m_ping});
    TestListener b("b", &m_vJournal, {&m_ping});
    Bus().Subscribe(m_ping, &a);
    Bus().Subscribe(m_ping, &b);
    // The repeated subscription neither adds a call nor moves a behind b, so the journal is a, b.
    // It is not counted either: the single Unsubscribe below takes a off completely.
    Bus().Subscribe(m_ping, &a);
    Bus().Send(m_ping, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"a", "b"}));

    m_vJournal.clear();
    Bus().Unsubscribe(m_ping, &a);
    Bus().Send(m_ping, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"b"}));
}

TEST_F(MediatorSend, RequestsAreAnsweredThroughTheSendersTable)
{
    TestListener first("first", &m_vJournal, {&m_ping});
    TestListener second("second", &m_vJournal, {&m_ping});
    first.SetHook([](const zR_MessageId&, zR_DataTable* pTable) { pTable->SetInt("result", 1); });
    // The second listener sees what the first wrote: every native listener shares the table.
    second.SetHook([](const zR_MessageId&, zR_DataTable* pTable) {
        // If the answer is missing, -1 is stored instead of following a null entry. A wrong call
        // order then fails the check on "seen" and does not crash the test.
        pTable->SetInt("seen", pTable->AtKey("result") ? pTable->AtKey("result")->GetInt() : -1);
    });
    Bus().Subscribe(m_ping, &first);
    Bus().Subscribe(m_ping, &second);

    zR_DataTable request;
    request.SetString("name", "key");
    Bus().Send(m_ping, &request);
    ASSERT_NE(request.AtKey("result"), nullptr);
    EXPECT_EQ(request.AtKey("result")->GetInt(), 1);
    ASSERT_NE(request.AtKey("seen"), nullptr);
    EXPECT_EQ(request.AtKey("seen")->GetInt(), 1);
    EXPECT_EQ(request.AtKey("name")->GetString(), "key");
}

TEST_F(MediatorSend, NativeListenersGetANullTableAsNull)
{
    TestListener a("a", &m_vJournal, {&m_ping});
    // Starts as false so that the test also fails when the listener is not called at all.
    bool bNull = false;
    a.SetHook([&](const zR_MessageId&, zR_DataTable* pTable) { bNull = pTable == nullptr; });
    Bus().Subscribe(m_ping, &a);
    Bus().Send(m_ping, nullptr);
    EXPECT_TRUE(bNull);
}

TEST_F(MediatorSend, SilentNoOps)
{
    TestListener a("a", &m_vJournal, {&m_ping, &m_pong});
    // Nothing subscribed yet, nothing ever subscribed to pong.
    Bus().Send(m_ping, nullptr);
    Bus().Unsubscribe(m_pong, &a);
    Bus().UnsubscribeAll(&a);
    Bus().Send(m_pong, nullptr);
    EXPECT_TRUE(m_vJournal.empty());

    // An id without a name takes no subscription.
    zR_MessageId unnamed("");
    // The listener has a handler for the unnamed id, so the empty journal comes from the refused
    // subscription and not from a missing handler.
    TestListener u("u", &m_vJournal, {&unnamed});
    Bus().Subscribe(unnamed, &u);
    Bus().Send(unnamed, nullptr);
    EXPECT_TRUE(m_vJournal.empty());
}

TEST_F(MediatorSend, UnsubscribeAllTakesTheListenerOffEveryId)
{
    TestListener a("a", &m_vJournal, {&m_ping, &m_pong});
    TestListener b("b", &m_vJournal, {&m_ping, &m_pong});
    for (const zR_MessageId* pId : {&m_ping, &m_pong}) {
        Bus().Subscribe(*pId, &a);
        Bus().Subscribe(*pId, &b);
    }
    Bus().UnsubscribeAll(&a);
    Bus().Send(m_ping, nullptr);
    Bus().Send(m_pong, nullptr);
    // One b for ping and one for pong. An a left on either list would stand before it, as a was
    // subscribed first.
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"b", "b"}));
}

TEST_F(MediatorSend, InitializeListenerSubscribesItsMapAndDestroyListenerRemovesIt)
{
    TestListener a("a", &m_vJournal, {&m_ping, &m_pong});
    TestListener b("b", &m_vJournal, {&m_ping});
    // Both ids reach a, so its entries need the message name to show which one arrived; b handles
    // ping alone and its tag is enough.
    a.SetJournalNames(true);
    a.Listen();
    b.Listen();
    // The protocol messages reach the listener directly, never its handlers.
    EXPECT_TRUE(m_vJournal.empty());

    Bus().Send(m_ping, nullptr);
    Bus().Send(m_pong, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"a:Test_Send_Ping", "b", "a:Test_Send_Pong"}));

    m_vJournal.clear();
    a.DestroyListener();
    Bus().Send(m_ping, nullptr);
    Bus().Send(m_pong, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"b"}));
}

// A class that forgets DestroyListener is still taken off the bus by the root's destructor.
class ForgetfulListener : public zR_ListenerBase {
public:
    explicit ForgetfulListener(int* pCalls) : m_pCalls(pCalls) {}
    void OnMessage(const zR_MessageId&, zR_DataTable*) override { ++*m_pCalls; }

private:
    // The counter belongs to the test because it is read after the listener has been destroyed.
    int* m_pCalls;
};

TEST_F(MediatorSend, DestroyedListenerLeavesEveryList)
{
    int nCalls = 0;
    TestListener keeper("keeper", &m_vJournal, {&m_ping});
    Bus().Subscribe(m_ping, &keeper);
    {
        ForgetfulListener forgetful(&nCalls);
        Bus().Subscribe(m_ping, &forgetful);
        Bus().Subscribe(m_pong, &forgetful);
        Bus().Send(m_ping, nullptr);
        EXPECT_EQ(nCalls, 1);
    }
    // The lists of both ids held the destroyed listener, so both are sent to. The count has to
    // stay at 1 from the ping inside the block, while keeper gets its second ping.
    Bus().Send(m_ping, nullptr);
    Bus().Send(m_pong, nullptr);
    EXPECT_EQ(nCalls, 1);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"keeper", "keeper"}));
}

TEST_F(MediatorSend, ListenerOutlivingTheBusIsHarmless)
{
    auto pListener = std::make_unique<TestListener>("late", &m_vJournal, std::vector<const zR_MessageId*>{&m_ping});
    pListener->Listen();
    m_pBus.reset();
    // The listener is destroyed with no bus left, when GetInstance returns null, so its cleanup
    // has to manage without one.
    pListener.reset();
    EXPECT_TRUE(m_vJournal.empty());
}

} // namespace
