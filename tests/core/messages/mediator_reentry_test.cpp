/*
 * Checks what a zR_Mediator send does when its listeners change subscriptions, destroy listeners
 * or send again while it is running. A listener writes its tag to a shared journal and then runs
 * its hook, and the hook makes the change, so the journal afterwards is the order of calls.
 * Together the tests pin one rule: a send works on the subscribers it started with, less those
 * destroyed meanwhile, and subscription changes count from the next send.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/mediator_support.h"

namespace {

using namespace bus_test;

class MediatorReentry : public BusTest {
protected:
    MediatorReentry() : BusTest("Test_Reentry_Ping", "Test_Reentry_Pong") {}

    // Listeners live on the heap so that a hook can destroy one in the middle of a send by
    // resetting its pointer. The map names both ids; being called still takes a Subscribe.
    std::unique_ptr<TestListener> MakeListener(const std::string& sTag)
    {
        return std::make_unique<TestListener>(sTag, &m_vJournal, std::vector<const zR_MessageId*>{&m_ping, &m_pong});
    }
};

// What the first listener of a send does to the second one ("b"), and who is
// called in that send and in the next one. "c" is subscribed last throughout.
struct ReentryCase {
    const char* szName;
    // The owning pointer comes by reference because some rows destroy the listener and leave the
    // test's pB null.
    void (*act)(zR_Mediator& bus, const zR_MessageId& id, std::unique_ptr<TestListener>& pB);
    std::vector<std::string> vFirstSend;
    std::vector<std::string> vSecondSend;
};

const std::vector<ReentryCase>& ReentryCases()
{
    static const std::vector<ReentryCase> vCases = {
        {"unsubscribed stays in the running send",
         [](zR_Mediator& bus, const zR_MessageId& id, std::unique_ptr<TestListener>& pB) { bus.Unsubscribe(id, pB.get()); },
         {"a", "b", "c"}, {"a", "c"}},
        {"destroyed is not called",
         [](zR_Mediator&, const zR_MessageId&, std::unique_ptr<TestListener>& pB) { pB.reset(); },
         {"a", "c"}, {"a", "c"}},
        {"unsubscribed then destroyed is not called",
         [](zR_Mediator& bus, const zR_MessageId& id, std::unique_ptr<TestListener>& pB) {
             // Unsubscribing has to come first, as pB.get() is null after the reset. Unsubscribing
             // alone would leave b in the running send, so this row shows that destruction
             // outweighs it.
             bus.Unsubscribe(id, pB.get());
             pB.reset();
         },
         {"a", "c"}, {"a", "c"}},
        {"unsubscribed and subscribed again moves to the end from the next send",
         [](zR_Mediator& bus, const zR_MessageId& id, std::unique_ptr<TestListener>& pB) {
             // The running send still calls b at its old place, giving a, b, c. The new
             // subscription goes behind c, so the next send gives a, c, b.
             bus.Unsubscribe(id, pB.get());
             bus.Subscribe(id, pB.get());
         },
         {"a", "b", "c"}, {"a", "c", "b"}},
        {"removed from every id stays in the running send",
         [](zR_Mediator& bus, const zR_MessageId&, std::unique_ptr<TestListener>& pB) { bus.UnsubscribeAll(pB.get()); },
         {"a", "b", "c"}, {"a", "c"}},
    };
    return vCases;
}

TEST_F(MediatorReentry, ListChangedByAnEarlierListener)
{
    for (const ReentryCase& row : ReentryCases()) {
        SCOPED_TRACE(row.szName);
        // A new bus and an empty journal for each row keep the subscriptions and calls of one row
        // out of the next.
        m_pBus = std::make_unique<zR_Mediator>();
        m_vJournal.clear();
        auto pA = MakeListener("a");
        auto pB = MakeListener("b");
        auto pC = MakeListener("c");
        for (TestListener* pListener : {pA.get(), pB.get(), pC.get()})
            Bus().Subscribe(m_ping, pListener);
        // Limits the action to the first send. Without it the second send would change the list
        // again, and after a destroying row it would do so with a null pB.
        bool bActed = false;
        pA->SetHook([&](const zR_MessageId& id, zR_DataTable*) {
            if (!bActed) {
                bActed = true;
                row.act(Bus(), id, pB);
            }
        });

        Bus().Send(m_ping, nullptr);
        EXPECT_EQ(m_vJournal, row.vFirstSend);
        m_vJournal.clear();
        Bus().Send(m_ping, nullptr);
        EXPECT_EQ(m_vJournal, row.vSecondSend);
    }
}

TEST_F(MediatorReentry, SubscriptionMadeDuringASendCountsFromTheNextSend)
{
    auto pA = MakeListener("a");
    auto pLate = MakeListener("late");
    Bus().Subscribe(m_ping, pA.get());
    // The hook runs in both sends and so subscribes pLate twice. The second subscription is merged
    // into the first, and in either case it adds no call to the send that is running.
    pA->SetHook([&](const zR_MessageId& id, zR_DataTable*) { Bus().Subscribe(id, pLate.get()); });

    Bus().Send(m_ping, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"a"}));
    m_vJournal.clear();
    Bus().Send(m_ping, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"a", "late"}));
}

TEST_F(MediatorReentry, ListenerDestroyingItselfIsNotTouchedAgain)
{
    auto pA = MakeListener("a");
    auto pB = MakeListener("b");
    Bus().Subscribe(m_ping, pA.get());
    Bus().Subscribe(m_pong, pA.get());
    Bus().Subscribe(m_ping, pB.get());
    // Subscribed to both ids, the listener dies inside the ping send.
    pA->SetHook([&](const zR_MessageId&, zR_DataTable*) { pA.reset(); });

    Bus().Send(m_ping, nullptr);
    Bus().Send(m_pong, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"a", "b"}));
}

TEST_F(MediatorReentry, CopyOfADestroyedListenerDoesNotKeepItCallable)
{
    auto pA = MakeListener("a");
    auto pB = MakeListener("b");
    Bus().Subscribe(m_ping, pA.get());
    Bus().Subscribe(m_ping, pB.get());
    // The copy is never subscribed itself. If it carried along whatever tells the bus that b is
    // alive, the bus would go on to call the destroyed original, and a second tag would appear in
    // the journal.
    TestListener copyOfB(*pB);
    pA->SetHook([&](const zR_MessageId&, zR_DataTable*) { pB.reset(); });

    Bus().Send(m_ping, nullptr);
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{"a"}));
}

TEST_F(MediatorReentry, NestedSendsRunInsideTheOuterOne)
{
    auto pA = MakeListener("a");
    auto pB = MakeListener("b");
    auto pC = MakeListener("c");
    for (TestListener* pListener : {pA.get(), pB.get()})
        pListener->SetJournalNames(true);
    Bus().Subscribe(m_ping, pA.get());
    Bus().Subscribe(m_ping, pB.get());
    Bus().Subscribe(m_pong, pB.get());
    Bus().Subscribe(m_pong, pC.get());
    int nDepth = 0;
    // a answers ping by sending pong, and c answers pong by sending ping once more.
    pA->SetHook([&](const zR_MessageId&, zR_DataTable* pTable) { Bus().Send(m_pong, pTable); });
    // nDepth counts the calls of c, not the nesting. Just the first call finds 0 and sends ping
    // again; the second finds 1 and stops, which ends the recursion.
    pC->SetHook([&](const zR_MessageId&, zR_DataTable* pTable) {
        if (nDepth++ == 0)
            Bus().Send(m_ping, pTable);
    });

    zR_DataTable payload;
    Bus().Send(m_ping, &payload);
    // The first line is the outer ping reaching a, whose pong runs b and c. The second is the ping
    // sent by c: a and its whole pong come first, then b gets that inner ping. The last entry is b
    // receiving the outer ping, after everything nested has returned.
    EXPECT_EQ(m_vJournal, (std::vector<std::string>{
                              "a:Test_Reentry_Ping", "b:Test_Reentry_Pong", "c",
                              "a:Test_Reentry_Ping", "b:Test_Reentry_Pong", "c", "b:Test_Reentry_Ping",
                              "b:Test_Reentry_Ping"}));
}

} // namespace
