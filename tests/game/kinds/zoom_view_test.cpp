// The zoom view and the transparent object in the live scene: the pan's
// clamps, the wheel's limits, the inertia after a flick, and the presses
// that the object hub's own drag keeps from the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/kinds/transparent_object.h"
#include "game/kinds/zoom_view.h"
#include "support/game_kinds_support.h"

namespace {

using namespace kinds_test;

const int kWheelAway = 120 << 16;
const int kWheelTowardUser = -(120 << 16);

class ZoomTest : public ::testing::Test {
protected:
    zA_ZoomView* MakeView(zR_DataTable table = zR_DataTable())
    {
        table.SetString("begindragtrig", "begin");
        table.SetString("enddragtrig", "end");
        auto* pView = m_world.Make<zA_ZoomView>("zoomview", "view", table);
        m_pContent = m_world.Make<zR_Object>("obj", "content", {}, pView);
        return pView;
    }
    // Puts the content at a scale and position; the view reads them back.
    void Place(float fScale, float fX, float fY)
    {
        m_pContent->SetScale(fScale, fScale);
        m_pContent->SetPosXY(fX, fY);
        m_world.Frame();
    }
    void Send(int nType, float fX, float fY, int nValue = 0)
    {
        m_world.Input(zR_InputEvent(nType, 0, nValue, fX, fY));
    }

    KindsWorld m_world;
    zR_Object* m_pContent = nullptr;
};

TEST_F(ZoomTest, LoadedScaleIsKeptWithinItsLimits)
{
    struct Case {
        float fScale;
        float fWant;
        const char* szLine;
    };
    for (const Case& c : {Case{0.5f, 1.0f, "ScrollView error! scale < min_scale"},
                          Case{3.0f, 2.0f, "ScrollView error! scale > max_scale"}, Case{1.5f, 1.5f, nullptr}}) {
        zA_ZoomView* pView = MakeView();
        m_world.Log().Clear();
        zR_DataTable table;
        table.WriteFloat("min_scale", 1.0f);
        table.WriteFloat("scale", c.fScale);
        pView->Load(table);
        EXPECT_EQ(pView->GetScale(), c.fWant);
        EXPECT_EQ(m_pContent->GetScaleX(), c.fWant);
        EXPECT_EQ(m_world.Log().Lines().size(), c.szLine ? 1u : 0u);
        if (c.szLine) {
            EXPECT_TRUE(m_world.Log().Contains(c.szLine));
        }
        delete pView;
    }
}

TEST_F(ZoomTest, WheelZoomsWithinTheLimitsAndKeepsTheContentOverTheWindow)
{
    zA_ZoomView* pView = MakeView();
    Place(1.0f, 0.0f, 0.0f);
    // Turned away from the user: 0.98 is below min_scale, nothing changes.
    Send(zR_Input_Wheel, 500.0f, 400.0f, kWheelAway);
    EXPECT_FLOAT_EQ(m_pContent->GetScaleX(), 1.0f);
    Send(zR_Input_Wheel, 500.0f, 400.0f, kWheelTowardUser);
    EXPECT_FLOAT_EQ(m_pContent->GetScaleX(), 1.02f);
    EXPECT_FLOAT_EQ(m_pContent->GetScaleY(), 1.02f);
    EXPECT_EQ(pView->GetPan().x, 0.0f);
    EXPECT_EQ(pView->GetPan().y, 0.0f);

    // At 2 the next step would pass max_scale.
    Place(2.0f, -100.0f, -100.0f);
    Send(zR_Input_Wheel, 500.0f, 400.0f, kWheelTowardUser);
    EXPECT_FLOAT_EQ(m_pContent->GetScaleX(), 2.0f);
    EXPECT_EQ(m_pContent->GetPosX(), -100.0f);
}

TEST_F(ZoomTest, ClampKeepsThePanWithinTheScaledBounds)
{
    struct Case {
        float fX, fY, fWantX, fWantY;
    };
    // At scale 1.5 the pan stays within -512..0 and -384..0.
    for (const Case& c : {Case{20.0f, 20.0f, 0.0f, 0.0f}, Case{-600.0f, -400.0f, -512.0f, -384.0f},
                          Case{-100.0f, -50.0f, -100.0f, -50.0f}}) {
        zA_ZoomView* pView = MakeView();
        Place(1.5f, 0.0f, 0.0f);
        Send(zR_Input_PointerDown, 700.0f, 500.0f);
        Send(zR_Input_PointerMove, 700.0f + c.fX, 500.0f + c.fY);
        EXPECT_TRUE(pView->IsDragging());
        m_world.Frame();
        EXPECT_FLOAT_EQ(m_pContent->GetPosX(), c.fWantX);
        EXPECT_FLOAT_EQ(m_pContent->GetPosY(), c.fWantY);
        delete pView;
    }
}

TEST_F(ZoomTest, FlickSetsWeightedInertiaThatSlowsDown)
{
    zA_ZoomView* pView = MakeView();
    Place(2.0f, -1000.0f, -300.0f);
    Send(zR_Input_PointerDown, 100.0f, 400.0f);
    // Five moves of 50: the weights 1, 2, 3, 2, 1 over 9 give 50 per frame.
    for (int i = 1; i <= 5; ++i)
        Send(zR_Input_PointerMove, 100.0f + 50.0f * static_cast<float>(i), 400.0f);
    EXPECT_FLOAT_EQ(pView->GetVelocity().x, 50.0f);
    EXPECT_FLOAT_EQ(pView->GetPan().x, -750.0f);
    Send(zR_Input_PointerUp, 350.0f, 400.0f);

    // k = 50 / 100 + 25 / 50 = 1 per second.
    m_world.Frame(0.1f);
    EXPECT_FLOAT_EQ(m_pContent->GetPosX(), -700.0f);
    EXPECT_FLOAT_EQ(pView->GetVelocity().x, 45.0f);
    // A step that would reverse the velocity stops it.
    m_world.Frame(2.0f);
    EXPECT_EQ(pView->GetVelocity().x, 0.0f);
}

TEST_F(ZoomTest, PressAndReleaseWithoutMovingQueuesOnlyTheEndTrigger)
{
    zA_ZoomView* pView = MakeView();
    Place(2.0f, -100.0f, -100.0f);
    Send(zR_Input_PointerDown, 500.0f, 400.0f);
    Send(zR_Input_PointerMove, 510.0f, 400.0f);
    EXPECT_FALSE(pView->IsDragging());
    Send(zR_Input_PointerUp, 510.0f, 400.0f);
    EXPECT_EQ(m_world.Events().Take(), (std::vector<std::string>{"end@view"}));
    EXPECT_FALSE(pView->IsSlotActive(0));
}

TEST_F(ZoomTest, LevelViewIgnoresWheelAndDrags)
{
    zR_DataTable table;
    table.WriteBool("candrag", false);
    table.WriteBool("canzoom", false);
    zA_ZoomView* pView = MakeView(table);
    Place(1.5f, -100.0f, -100.0f);
    Send(zR_Input_Wheel, 500.0f, 400.0f, kWheelTowardUser);
    Send(zR_Input_PointerDown, 500.0f, 400.0f);
    Send(zR_Input_PointerMove, 600.0f, 450.0f);
    m_world.Frame();
    EXPECT_FALSE(pView->IsDragging());
    EXPECT_EQ(m_pContent->GetScaleX(), 1.5f);
    EXPECT_EQ(m_pContent->GetPosX(), -100.0f);
}

TEST_F(ZoomTest, ObjectDraggedByTheHubKeepsPressesAndMovesFromTheView)
{
    zA_ZoomView* pView = MakeView();
    Place(2.0f, -100.0f, -100.0f);
    zR_Object* pItem = m_world.Make<zR_Object>("obj", "item");
    zR_ObjectHub::SetDraggedObject(pItem);
    Send(zR_Input_PointerDown, 500.0f, 400.0f);
    EXPECT_FALSE(pView->IsSlotActive(0));
    zR_ObjectHub::SetDraggedObject(nullptr);

    // A drag that began before the hub took an item does not pan while it holds one.
    Send(zR_Input_PointerDown, 500.0f, 400.0f);
    Send(zR_Input_PointerMove, 530.0f, 400.0f);
    EXPECT_TRUE(pView->IsDragging());
    zR_ObjectHub::SetDraggedObject(pItem);
    Send(zR_Input_PointerMove, 600.0f, 400.0f);
    zR_ObjectHub::SetDraggedObject(nullptr);
    m_world.Frame();
    EXPECT_FLOAT_EQ(m_pContent->GetPosX(), -70.0f);
}

TEST_F(ZoomTest, LosingTheFocusFreesThePointerSlots)
{
    zA_ZoomView* pView = MakeView();
    Send(zR_Input_PointerDown, 500.0f, 400.0f);
    Send(zR_Input_PointerDown, 600.0f, 400.0f);
    EXPECT_TRUE(pView->IsSlotActive(0));
    EXPECT_TRUE(pView->IsSlotActive(1));
    m_world.Engine().OnDeactivate();
    EXPECT_FALSE(pView->IsSlotActive(0));
    EXPECT_FALSE(pView->IsSlotActive(1));
}

TEST_F(ZoomTest, ContentThatLeavesIsForgotten)
{
    zA_ZoomView* pView = MakeView();
    delete m_pContent;
    EXPECT_EQ(pView->GetContent(), nullptr);
    m_world.Frame();
    Send(zR_Input_Wheel, 500.0f, 400.0f, kWheelTowardUser);
}

TEST_F(ZoomTest, TransparentObjectRunsItsScriptAndLetsTheClickThrough)
{
    zR_DataTable rect = Props({{"inputrect_x", 0.0f}, {"inputrect_y", 0.0f}, {"inputrect_w", 100.0f},
                               {"inputrect_h", 100.0f}});
    rect.WriteBool("inputrect_init", true);
    zR_Object* pButton = m_world.Make<zR_Object>("obj", "button", rect);
    zR_Object* pGlass = m_world.Make<zR_Object>("transparentobject", "glass", rect);
    GiveEventScripts(*pButton);
    GiveEventScripts(*pGlass);
    Send(zR_Input_PointerDown, 50.0f, 50.0f);
    // The button's script runs only because nothing above it counted as hit.
    EXPECT_EQ(m_world.Events().Take(), (std::vector<std::string>{"glass.mdown@glass", "button.mdown@button"}));
    EXPECT_EQ(pGlass->GetTypeName(), "transparentobject");
}

} // namespace
