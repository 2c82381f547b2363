// The interface layer: its children and script globals, the input switch,
// texture rebuilds of its subtree and the transporter hidden while paused.
#include <gtest/gtest.h>

#include <string>

#include "game/app/interface.h"
#include "game/app/transporter.h"
#include "support/interface_support.h"

namespace {

using namespace interface_test;

// Counts the texture rebuilds that reach it.
class TextureCounter : public zR_Object {
public:
    explicit TextureCounter(const std::string& sName) : zR_Object(sName) {}
    // Counts first, then hands on to the base method, which carries the call to the children.
    // Without that base call a counter below this one would stay at zero.
    void UpdateTextures(bool bRecursive) override
    {
        ++m_nCalls;
        zR_Object::UpdateTextures(bRecursive);
    }
    int m_nCalls = 0;
};

class InterfaceTest : public ::testing::Test {
protected:
    // Builds the interface once the world exists and hangs it on the hub's origin, where messages
    // sent through m_world reach it.
    InterfaceTest()
    {
        m_pInterface = new zA_Interface();
        m_world.Kinds().Hub().GetOrigin()->Attach(m_pInterface);
    }

    InterfaceWorld m_world;
    zA_Interface* m_pInterface = nullptr;
};

TEST_F(InterfaceTest, HoldsItsInternalObjectBelowTheTransporterAndNamesItselfToScripts)
{
    EXPECT_EQ(m_pInterface->GetName(), "za_interface");
    // Stops the test here if the count is wrong, because the GetChild calls below index 0 and 1
    // without a check of their own.
    ASSERT_EQ(m_pInterface->GetChildCount(false), 2u);
    m_world.Frame();
    // Drawn in child order: the transporter last, above the scripts' objects.
    EXPECT_EQ(m_pInterface->GetChild(0)->GetName(), "za_interface_internal");
    EXPECT_EQ(m_pInterface->GetChild(0)->GetPosZ(), 0.0f);
    EXPECT_EQ(m_pInterface->GetChild(1)->GetName(), "za_interface_transporter");
    EXPECT_EQ(m_pInterface->GetChild(1)->GetPosZ(), 999999.0f);
    EXPECT_EQ(m_pInterface->GetChild(1), m_pInterface->GetTransporter());
    EXPECT_EQ(m_pInterface->GetChild(0), m_pInterface->GetInternal());
    EXPECT_EQ(m_world.Global("InterfaceName"), "str:za_interface");
    EXPECT_EQ(m_world.Global("Trans_SceneToInventory"), "int:0");
    EXPECT_EQ(m_world.Global("Trans_SceneToTaskPanel"), "int:1");
    EXPECT_EQ(m_world.Global("Trans_InventoryToCursor"), "int:2");
    EXPECT_EQ(m_world.Global("Trans_CursorToInventory"), "int:3");
    EXPECT_EQ(m_world.Global("Trans_HintFly"), "int:4");
}

TEST_F(InterfaceTest, OnlyInputOneSwitchesInputOn)
{
    struct Case {
        const char* szInput; // null: the key is absent
        bool bWant;
    };
    // A "1" comes before each value that must switch off, so every false shows a real change and
    // not a state left over from the round before. "2" also switches off: the value has to equal
    // 1, not just differ from zero.
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"1", true}, Case{"2", false}, Case{"1", true},
                          Case{nullptr, false}}) {
        // A fresh table each round keeps the key of an earlier round out of the absent case.
        zR_DataTable table;
        if (c.szInput)
            table.SetInt("input", std::stoi(c.szInput));
        m_world.Send(zA_Msg::Command_Interface_SetInput, table);
        EXPECT_EQ(m_pInterface->IsInputEnabled(), c.bWant) << (c.szInput ? c.szInput : "absent");
        EXPECT_EQ(m_pInterface->GetInternal()->IsInputEnabled(), c.bWant) << (c.szInput ? c.szInput : "absent");
    }
}

TEST_F(InterfaceTest, UpdateTexturesReachesTheWholeSubtree)
{
    auto* pPanel = new TextureCounter("panel");
    auto* pSlot = new TextureCounter("slot");
    m_pInterface->GetInternal()->Attach(pPanel);
    pPanel->Attach(pSlot);
    auto* pOutside = new TextureCounter("outside");
    // Hangs beside the interface and not below it, so its count shows that the rebuild stays
    // inside the subtree.
    m_world.Kinds().Hub().GetOrigin()->Attach(pOutside);

    m_world.Send(zA_Msg::Command_Interface_UpdateTextures);
    // Exactly one call is wanted: a second would mean that an object is reached by two ways.
    EXPECT_EQ(pPanel->m_nCalls, 1);
    EXPECT_EQ(pSlot->m_nCalls, 1);
    EXPECT_EQ(pOutside->m_nCalls, 0);
}

TEST_F(InterfaceTest, PauseHidesTheTransporterWhileItsFlightsGoOn)
{
    // Item and slot share the same height and the slot lies to the right, so progress of the
    // flight shows as a growing x.
    zR_Object* pItem = m_world.MakeObject("item", nullptr, 100.0f, 100.0f);
    m_world.MakeObject("slot", m_pInterface->GetInternal(), 900.0f, 100.0f);
    zR_DataTable move;
    move.SetString("obj_name", "item");
    move.SetString("toobj_name", "slot");
    move.SetInt("type", zA_Trans_SceneToTaskPanel);
    m_world.Send(zA_Msg::Command_Transporter_MoveObject, move);

    m_world.Send(zA_Msg::Command_Pause_Show);
    EXPECT_FALSE(m_pInterface->GetTransporter()->IsVisible());
    // These frames must end before the flight does, or the list checked below would already be
    // empty.
    for (int i = 0; i < 30; ++i)
        m_world.Frame();
    EXPECT_GT(pItem->GetPosX(), 100.0f);
    EXPECT_EQ(m_pInterface->GetTransporter()->GetFlights().size(), 1u);

    m_world.Send(zA_Msg::Command_Pause_Hide);
    EXPECT_TRUE(m_pInterface->GetTransporter()->IsVisible());
}

TEST_F(InterfaceTest, ChildrenDeletedByAScriptAreNotTouchedAgain)
{
    zR_ObjectHub& hub = m_world.Kinds().Hub();
    // Deletes both children through the hub, behind the interface's back. The getters must then
    // give null, and the two messages below must get by without either child.
    hub.DeleteObject(hub.FindObject("za_interface_transporter"));
    hub.DeleteObject(hub.FindObject("za_interface_internal"));
    EXPECT_EQ(m_pInterface->GetTransporter(), nullptr);
    EXPECT_EQ(m_pInterface->GetInternal(), nullptr);
    zR_DataTable table;
    table.SetInt("input", 1);
    m_world.Send(zA_Msg::Command_Interface_SetInput, table);
    m_world.Send(zA_Msg::Command_Pause_Show);
    // The interface's own switch still follows the message although the internal object it
    // normally passes the state to is gone.
    EXPECT_TRUE(m_pInterface->IsInputEnabled());
}

TEST_F(InterfaceTest, ADeletedInterfaceHearsNoMore)
{
    // The pointer is cleared at once so that nothing in the fixture can use the dead object. The
    // messages that follow would reach freed memory if the interface were still registered as a
    // listener.
    delete m_pInterface;
    m_pInterface = nullptr;
    m_world.Send(zA_Msg::Command_Pause_Show);
    m_world.Send(zA_Msg::Command_Interface_SetInput);
    // The transporter goes with the interface that held it, so the hub no longer finds it by name.
    EXPECT_EQ(m_world.Kinds().Hub().FindObject("za_interface_transporter"), nullptr);
}

} // namespace
