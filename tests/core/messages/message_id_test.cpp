/*
 * Checks how message ids are registered under their names and how zR_Mediator::GetMessageId turns
 * a name into an id. A name leads to one object at a time: constructing an id takes the name over,
 * and destroying an id erases it. The bus returns the registered object, or makes one that it owns
 * and exports to the script host. Tests that look at exports need a FakeScriptHost alive before
 * the call.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/messages/message_names.h"
#include "support/mediator_support.h"

namespace {

using namespace bus_test;

TEST(MessageId, RegistersWhileItLivesAndComparesByIdentity)
{
    EXPECT_EQ(FindMessageId("Test_Id_Scoped"), nullptr);
    {
        zR_MessageId id("Test_Id_Scoped");
        EXPECT_EQ(FindMessageId("Test_Id_Scoped"), &id);
        EXPECT_EQ(id.GetName(), "Test_Id_Scoped");

        // Same name, another message.
        zR_MessageId twin("Test_Id_Scoped");
        EXPECT_FALSE(id == twin);
        EXPECT_TRUE(id == id);
        // The younger id has taken the name over. On leaving the block twin is destroyed first and
        // erases it, and the destruction of id then finds nothing to erase.
        EXPECT_EQ(FindMessageId("Test_Id_Scoped"), &twin);
    }
    EXPECT_EQ(FindMessageId("Test_Id_Scoped"), nullptr);
}

TEST(MessageId, UnregisteringErasesTheNameWhicheverIdHoldsIt)
{
    auto pFirst = std::make_unique<zR_MessageId>("Test_Id_Replaced");
    zR_MessageId second("Test_Id_Replaced");
    // Erasing goes by name and not by object, so this drops the entry that points to second. The
    // living id cannot be found until it is registered again.
    pFirst.reset();
    EXPECT_EQ(FindMessageId("Test_Id_Replaced"), nullptr);
    RegisterMessageId(&second);
    EXPECT_EQ(FindMessageId("Test_Id_Replaced"), &second);
}

TEST(MessageId, ExportSetsAGlobalHoldingTheName)
{
    zR_MessageId id("Test_Id_Exported");
    // With no host the export does nothing and is not kept for later, so the host made next sees
    // one global and not two.
    ExportMessageIdToScript(id);
    FakeScriptHost host;
    ExportMessageIdToScript(id);
    ASSERT_EQ(host.m_vGlobals.size(), 1u);
    EXPECT_EQ(host.m_vGlobals[0].first, "Test_Id_Exported");
    EXPECT_EQ(host.m_vGlobals[0].second, "Test_Id_Exported");
}

class MediatorGetMessageId : public ::testing::Test {
protected:
    void SetUp() override { m_pBus = std::make_unique<zR_Mediator>(); }
    void TearDown() override
    {
        m_pBus.reset();
        // The bus's own "Message_Null" took the name over and erased it on its way out.
        RegisterMessageId(&Message_Null);
    }

    std::unique_ptr<zR_Mediator> m_pBus;
};

TEST_F(MediatorGetMessageId, KnownNamesGiveTheRegisteredObject)
{
    FakeScriptHost host;
    EXPECT_EQ(&m_pBus->GetMessageId("Command_Pause"), &zA_Msg::Command_Pause);
    EXPECT_EQ(&m_pBus->GetMessageId("Event_AltEnterToggled"), &Event_AltEnterToggled);
    // The name both define resolves to the engine's object.
    EXPECT_EQ(&m_pBus->GetMessageId("Request_Application_GetMatrix"), &Request_Application_GetMatrix);
    // Ids that were already registered are returned without an export.
    EXPECT_TRUE(host.m_vGlobals.empty());
}

TEST_F(MediatorGetMessageId, UnknownNamesAreMadeOnceAndExported)
{
    FakeScriptHost host;
    const zR_MessageId& made = m_pBus->GetMessageId("Test_Get_Unknown");
    EXPECT_EQ(made.GetName(), "Test_Get_Unknown");
    EXPECT_EQ(FindMessageId("Test_Get_Unknown"), &made);
    EXPECT_EQ(&m_pBus->GetMessageId("Test_Get_Unknown"), &made);
    ASSERT_EQ(host.m_vGlobals.size(), 1u);
    EXPECT_EQ(host.m_vGlobals[0].first, "Test_Get_Unknown");

    m_pBus.reset();
    // Looked up by literal text because made refers to an object the bus owned, which is gone by
    // now.
    EXPECT_EQ(FindMessageId("Test_Get_Unknown"), nullptr);
}

TEST_F(MediatorGetMessageId, MessageNullIsNeverHandedOut)
{
    const zR_MessageId& made = m_pBus->GetMessageId("Message_Null");
    EXPECT_NE(&made, &Message_Null);
    EXPECT_EQ(made.GetName(), "Message_Null");
    // From now on the bus's id is the registered one.
    EXPECT_EQ(&m_pBus->GetMessageId("Message_Null"), &made);

    std::vector<std::string> vJournal;
    TestListener listener("l", &vJournal, {&made});
    m_pBus->Subscribe(made, &listener);
    // Both ids carry the same name, but the subscription belongs to the object made by the bus, so
    // sending through the static Message_Null reaches nobody.
    m_pBus->Send(Message_Null, nullptr);
    EXPECT_TRUE(vJournal.empty());
    m_pBus->Send(made, nullptr);
    EXPECT_EQ(vJournal.size(), 1u);
}

} // namespace
