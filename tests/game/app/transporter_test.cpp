// Flights of the transporter on a fixed time step: durations per kind and
// distance, the curves' landmarks, the end trigger (early, once, or for a
// flight that never started), landing in the inventory, moving targets, and
// objects deleted in mid-flight.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/app/interface.h"
#include "game/app/transporter.h"
#include "core/maths/curves.h"
#include "scene/cursor/cursor.h"
#include "support/interface_support.h"

namespace {

using namespace interface_test;

// A binary fraction: elapsed times add up exactly.
constexpr float kStep = 0.0625f;
const char* const kDone = "[str:done,{sender=str:za_interface_transporter}]";

class TransporterTest : public ::testing::Test {
protected:
    TransporterTest()
    {
        m_pInterface = new zA_Interface();
        // The interface is offset, so positions must be brought into its space.
        m_pInterface->SetPosXY(50.0f, 0.0f);
        m_world.Kinds().Hub().GetOrigin()->Attach(m_pInterface);
        m_pTransporter = m_pInterface->GetTransporter();
        // World (150, 100) is (100, 100) in the interface.
        m_pItem = m_world.MakeObject("item", nullptr, 150.0f, 100.0f);
        m_pSlot = m_world.MakeObject("slot", m_pInterface->GetInternal(), 550.0f, 100.0f);
    }

    void Move(int nType, zR_DataTable table = zR_DataTable(), const std::string& sObject = "item",
              const std::string& sTarget = "slot")
    {
        table.SetString("obj_name", sObject);
        table.SetString("toobj_name", sTarget);
        table.SetInt("type", nType);
        if (!table.HasKey("end_trig"))
            table.SetString("end_trig", "Capture('done', ...)");
        m_world.Send(zA_Msg::Command_Transporter_MoveObject, table);
    }
    // Frames until the flight list is empty; the count of frames run.
    int RunToEnd(int nMaxFrames = 200)
    {
        int nFrames = 0;
        while (!m_pTransporter->GetFlights().empty() && nFrames < nMaxFrames) {
            m_world.Frame(kStep);
            ++nFrames;
        }
        return nFrames;
    }
    float Duration() const
    {
        return m_pTransporter->GetFlights().empty() ? -1.0f : m_pTransporter->GetFlights().back().fDuration;
    }

    InterfaceWorld m_world;
    zA_Interface* m_pInterface = nullptr;
    zA_Transporter* m_pTransporter = nullptr;
    zR_Object* m_pItem = nullptr;
    zR_Object* m_pSlot = nullptr;
};

TEST_F(TransporterTest, DurationsFollowKindAndDistance)
{
    struct Case {
        int nType;
        float fDistance;
        float fWant;
    };
    for (const Case& c : {Case{0, 450.0f, 1.2f}, Case{0, 0.0f, 0.7f}, Case{1, 450.0f, 1.85f}, Case{4, 1000.0f, 2.4f},
                          Case{2, 450.0f, 0.4f}, Case{3, 450.0f, 0.5f}, Case{3, 0.0f, 0.2f}, Case{7, 450.0f, 0.4f},
                          Case{-1, 0.0f, 0.4f}})
        EXPECT_FLOAT_EQ(zA_Transporter::GetDuration(c.nType, c.fDistance), c.fWant) << c.nType << " " << c.fDistance;

    // Measured in the interface's space: 450 from (100, 100) to (550, 100).
    Move(zA_Trans_SceneToInventory);
    EXPECT_FLOAT_EQ(Duration(), 1.2f);
    EXPECT_EQ(m_pItem->GetParent(), m_pTransporter);
    m_world.Send(zA_Msg::Command_Transporter_StopAnim);
    m_world.Kinds().Hub().GetOrigin()->Attach(m_pItem);
    Move(zA_Trans_SceneToTaskPanel);
    EXPECT_FLOAT_EQ(Duration(), 1.4f + 0.45f);
}

TEST_F(TransporterTest, SceneToInventorySwellsThenFadesAndTheTargetGrowsIn)
{
    Move(zA_Trans_SceneToInventory);
    ASSERT_FLOAT_EQ(Duration(), 1.2f);
    // u = t over the first 1.0 s; the largest size at u = 0.3.
    m_world.Frame(0.3f);
    EXPECT_NEAR(m_pItem->GetScaleX(), 1.5f, 1e-5f);
    EXPECT_NEAR(m_pItem->GetScaleY(), 1.5f, 1e-5f);
    EXPECT_EQ(m_pItem->GetDrawState().m_fAlpha, 1.0f);
    // The x axis eases twice, so the path curves.
    const float fU = EaseInOutSine(0.3f);
    EXPECT_NEAR(m_pItem->GetPosX(), 100.0f + 450.0f * EaseInOutSine(fU), 1e-3f);
    EXPECT_NEAR(m_pItem->GetPosY(), 100.0f, 1e-3f);
    // The target is tiny and invisible until 0.4 s before the end.
    EXPECT_EQ(m_pSlot->GetScaleX(), 0.0f);
    EXPECT_EQ(m_pSlot->GetDrawState().m_fAlpha, 0.0f);

    m_world.Frame(0.55f); // u = 0.85: w = 0.5
    const float fAlpha = m_pItem->GetDrawState().m_fAlpha;
    const float fScale = m_pItem->GetScaleX();
    EXPECT_NEAR(fAlpha, 0.5f, 1e-4f);
    EXPECT_NEAR(fScale, 0.5f * (1.0f + 0.5f * (1.0f - 0.55f / 0.7f)), 1e-4f);
    EXPECT_NEAR(m_pSlot->GetScaleX(), 1.0f - 0.35f / 0.4f, 1e-4f);

    // The last 0.2 s keep the object as it was; the target goes on growing.
    m_world.Frame(0.15f);
    m_world.Frame(0.1f);
    EXPECT_EQ(m_pItem->GetDrawState().m_fAlpha, fAlpha);
    EXPECT_EQ(m_pItem->GetScaleX(), fScale);
    EXPECT_NEAR(m_pSlot->GetScaleX(), 0.75f, 1e-4f);
    EXPECT_NEAR(m_pSlot->GetDrawState().m_fAlpha, 0.75f, 1e-4f);
    EXPECT_TRUE(m_world.TakeCaptured().empty());

    m_world.Frame(0.1f);
    EXPECT_TRUE(m_pTransporter->GetFlights().empty());
    EXPECT_EQ(m_pSlot->GetScaleX(), 1.0f);
    EXPECT_EQ(m_pSlot->GetDrawState().m_fAlpha, 1.0f);
    EXPECT_EQ(m_pItem->GetParent(), m_pTransporter);
    EXPECT_EQ(m_world.TakeCaptured(), std::vector<std::string>{kDone});
}

TEST_F(TransporterTest, SceneToInventoryNeverGrowsBeyondHalfAgainItsSize)
{
    Move(zA_Trans_SceneToInventory);
    float fLargest = 0.0f;
    float fLastAlpha = 1.0f;
    while (!m_pTransporter->GetFlights().empty()) {
        m_world.Frame(1.0f / 60.0f);
        fLargest = std::max(fLargest, m_pItem->GetScaleX());
        EXPECT_LE(m_pItem->GetDrawState().m_fAlpha, fLastAlpha);
        fLastAlpha = m_pItem->GetDrawState().m_fAlpha;
    }
    EXPECT_LE(fLargest, 1.5f);
    EXPECT_GT(fLargest, 1.49f);
    EXPECT_LT(fLastAlpha, 0.1f);
}

TEST_F(TransporterTest, WithoutShowTheTargetIsLeftAlone)
{
    zR_DataTable table;
    table.SetBool("show", false);
    Move(zA_Trans_SceneToInventory, table);
    RunToEnd();
    EXPECT_EQ(m_pSlot->GetScaleX(), 1.0f);
    EXPECT_EQ(m_pSlot->GetDrawState().m_fAlpha, 1.0f);
}

TEST_F(TransporterTest, RedTimeFiresTheTriggerEarlyAndOnlyOnce)
{
    struct Case {
        float fRedTime;
        int nFiredAfterFrames; // frames run when the capture first shows
    };
    // Kind 1 over 450 lasts 1.85 s: 30 frames, the last one short; 0.5 s
    // before the end is after 22 frames.
    for (const Case& c : {Case{5.0f, 1}, Case{0.5f, 22}, Case{0.0f, 30}}) {
        zR_DataTable table;
        table.SetFloat("red_time", c.fRedTime);
        m_pItem->SetPosXY(100.0f, 100.0f);
        m_pInterface->GetInternal()->Attach(m_pItem);
        m_pItem->SetPosXY(100.0f, 100.0f);
        Move(zA_Trans_SceneToTaskPanel, table);
        int nFired = 0;
        int nCaptures = 0;
        for (int nFrame = 1; nFrame <= 45; ++nFrame) {
            m_world.Frame(kStep);
            const size_t nNew = m_world.TakeCaptured().size();
            if (nNew && !nFired)
                nFired = nFrame;
            nCaptures += static_cast<int>(nNew);
        }
        EXPECT_EQ(nFired, c.nFiredAfterFrames) << c.fRedTime;
        EXPECT_EQ(nCaptures, 1) << c.fRedTime;
        EXPECT_TRUE(m_pTransporter->GetFlights().empty());
    }
}

TEST_F(TransporterTest, CursorToInventoryLandsInTheSlotAtItsEndScale)
{
    zR_Cursor cursor;
    cursor.SetPosition(100.0f, 100.0f);
    zR_DataTable table;
    table.SetFloat("scale", 0.5f);
    Move(zA_Trans_CursorToInventory, table);
    // From the cursor (50, 100 in the interface) to the slot: 500 away.
    EXPECT_FLOAT_EQ(Duration(), 500.0f / 1500.0f + 0.2f);
    m_world.Frame(kStep);
    EXPECT_LT(m_pItem->GetScaleX(), 1.0f);
    EXPECT_GT(m_pItem->GetScaleX(), 0.5f);
    EXPECT_GT(m_pItem->GetPosX(), 50.0f);
    EXPECT_LT(m_pItem->GetPosX(), 550.0f);
    RunToEnd();
    EXPECT_EQ(m_pItem->GetParent(), m_pSlot);
    EXPECT_EQ(m_pItem->GetPosX(), 0.0f);
    EXPECT_EQ(m_pItem->GetPosY(), 0.0f);
    EXPECT_FLOAT_EQ(m_pItem->GetScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(m_pItem->GetScaleY(), 0.5f);
    EXPECT_EQ(m_world.TakeCaptured(), std::vector<std::string>{kDone});
}

TEST_F(TransporterTest, InventoryToCursorLeadsTheDraggedObjectToTheCursor)
{
    // A scaled, offset window: the interface's space is not the world's, in
    // which the cursor and the drag position live.
    m_pInterface->SetScale(1.5f, 1.5f);
    zR_Cursor cursor;
    cursor.SetPosition(650.0f, 500.0f);
    // World (50 + 1.5 x 200, 1.5 x 300).
    zR_Object* pDragged = m_world.MakeObject("dragged", m_pInterface->GetInternal(), 200.0f, 300.0f);
    const float fStartX = 350.0f;
    const float fStartY = 450.0f;
    ASSERT_FLOAT_EQ(pDragged->GetWorldMatrix().m[3][0], fStartX);
    ASSERT_FLOAT_EQ(pDragged->GetWorldMatrix().m[3][1], fStartY);
    zR_ObjectHub::SetDraggedObject(pDragged);
    pDragged->SetDragged(true);
    m_pItem->SetScale(0.5f, 0.5f);
    Move(zA_Trans_InventoryToCursor);
    EXPECT_FLOAT_EQ(Duration(), 0.4f);
    EXPECT_TRUE(pDragged->IsDragged());
    // Where the object is seen along the way: its world position while dragged.
    const auto ExpectAt = [&](float fX, float fY, const char* szWhen) {
        const zR_Matrix4 world = pDragged->GetWorldMatrix();
        EXPECT_NEAR(world.m[3][0], fX, 1e-2f) << szWhen;
        EXPECT_NEAR(world.m[3][1], fY, 1e-2f) << szWhen;
    };
    // It does not move when the flight starts, nor in a frame of no time.
    ExpectAt(fStartX, fStartY, "at the start");
    m_world.Frame(0.0f);
    ExpectAt(fStartX, fStartY, "after a frame of no time");
    // A quarter of the time is a quarter of the eased way: (1 - cos(pi / 4)) / 2.
    const float fQuarter = (1.0f - std::cos(3.141592f / 4.0f)) / 2.0f;
    m_world.Frame(0.1f);
    ExpectAt(fStartX + (650.0f - fStartX) * fQuarter, fStartY + (500.0f - fStartY) * fQuarter, "at a quarter");
    EXPECT_NEAR(m_pItem->GetScaleX(), 0.625f, 1e-4f);
    m_world.Frame(0.1f);
    ExpectAt((fStartX + 650.0f) / 2.0f, (fStartY + 500.0f) / 2.0f, "at half");
    EXPECT_NEAR(m_pItem->GetScaleX(), 0.75f, 1e-4f);
    m_world.Frame(0.2f);
    ExpectAt(650.0f, 500.0f, "at the end");
    EXPECT_FLOAT_EQ(m_pItem->GetScaleX(), 1.0f);
    EXPECT_TRUE(m_pTransporter->GetFlights().empty());
    EXPECT_EQ(m_pItem->GetParent(), m_pTransporter);
    zR_ObjectHub::SetDraggedObject(nullptr);
}

TEST_F(TransporterTest, AMovingTargetIsFollowedToItsLastPosition)
{
    for (int nType : {zA_Trans_SceneToTaskPanel, zA_Trans_HintFly}) {
        m_pInterface->GetInternal()->Attach(m_pItem);
        m_pItem->SetPosXY(100.0f, 100.0f);
        m_pItem->SetAngle(0.0f);
        m_pSlot->SetPosXY(550.0f, 100.0f);
        Move(nType);
        float fX = 550.0f;
        while (!m_pTransporter->GetFlights().empty()) {
            fX += 10.0f;
            m_pSlot->SetPosXY(fX, 200.0f);
            m_world.Frame(kStep);
        }
        EXPECT_FLOAT_EQ(m_pItem->GetPosX(), fX) << nType;
        EXPECT_FLOAT_EQ(m_pItem->GetPosY(), 200.0f) << nType;
        // Shrunk and faded into the panel.
        EXPECT_NEAR(m_pItem->GetScaleX(), 0.0f, 1e-4f) << nType;
        EXPECT_NEAR(m_pItem->GetDrawState().m_fAlpha, 0.0f, 1e-4f) << nType;
        EXPECT_EQ(m_world.TakeCaptured(), std::vector<std::string>{kDone}) << nType;
    }
}

TEST_F(TransporterTest, TheHintTurnsTowardItsMotionAtMostOneStepAFrame)
{
    // Already where the flight starts, so the first step is along the path.
    m_pInterface->GetInternal()->Attach(m_pItem);
    m_pItem->SetPosXY(100.0f, 100.0f);
    Move(zA_Trans_HintFly);
    float fPrevious = 0.0f;
    for (int nFrame = 0; nFrame < 10; ++nFrame) {
        m_world.Frame(kStep);
        const float fAngle = m_pItem->GetAngle();
        EXPECT_LE(std::fabs(fAngle - fPrevious), 0.03f + 1e-6f) << nFrame;
        fPrevious = fAngle;
    }
    // Straight to the right: the wanted angle is -pi / 2.
    EXPECT_NEAR(fPrevious, -0.3f, 1e-4f);
    // Kind 1 never turns.
    m_world.Send(zA_Msg::Command_Transporter_StopAnim);
    m_pItem->SetAngle(0.0f);
    Move(zA_Trans_SceneToTaskPanel);
    m_world.Frame(kStep);
    EXPECT_EQ(m_pItem->GetAngle(), 0.0f);
}

TEST_F(TransporterTest, AMissingObjectOrTargetStartsNoFlightButStillRunsTheTrigger)
{
    for (const auto& names : {std::pair<std::string, std::string>{"nobody", "slot"}, {"item", "nowhere"}, {"", ""}}) {
        Move(zA_Trans_SceneToInventory, zR_DataTable(), names.first, names.second);
        EXPECT_TRUE(m_pTransporter->GetFlights().empty());
        // Deferred: it runs in the next pass of queued calls.
        EXPECT_TRUE(m_world.TakeCaptured().empty());
        m_world.Frame(kStep);
        EXPECT_EQ(m_world.TakeCaptured(), std::vector<std::string>{kDone}) << names.first << "/" << names.second;
    }
    EXPECT_EQ(m_pItem->GetParent(), m_world.Kinds().Hub().GetOrigin());
}

TEST_F(TransporterTest, AnEndTriggerOfAnotherKindIsLoggedAndLeftEmpty)
{
    zR_DataTable table;
    table.SetInt("end_trig", 5);
    m_world.Kinds().Log().Clear();
    Move(zA_Trans_SceneToTaskPanel, table);
    EXPECT_TRUE(m_world.Kinds().Log().Contains("Error: Can not convert a value of 'end_trig' (Data_Int) to Data_ScriptFunction"));
    RunToEnd();
    EXPECT_TRUE(m_world.TakeCaptured().empty());
}

TEST_F(TransporterTest, AnUnknownKindDoesNotMoveButFiresAtItsEnd)
{
    Move(9);
    EXPECT_FLOAT_EQ(Duration(), zA_Transporter::kUnknownKindDuration);
    const float fX = m_pItem->GetPosX();
    EXPECT_EQ(RunToEnd(), 7); // 0.4 s in steps of 0.0625
    EXPECT_EQ(m_pItem->GetPosX(), fX);
    EXPECT_EQ(m_world.TakeCaptured(), std::vector<std::string>{kDone});
}

TEST_F(TransporterTest, StopAnimDropsTheFirstFlightOfAnObjectOrAll)
{
    m_world.MakeObject("other", nullptr, 0.0f, 0.0f);
    Move(zA_Trans_SceneToTaskPanel);
    Move(zA_Trans_SceneToTaskPanel, zR_DataTable(), "other");
    Move(zA_Trans_SceneToInventory);
    ASSERT_EQ(m_pTransporter->GetFlights().size(), 3u);

    for (const char* szName : {"", "nobody"}) {
        zR_DataTable stop;
        stop.SetString("obj_name", szName);
        m_world.Send(zA_Msg::Command_Transporter_StopAnim, stop);
        EXPECT_EQ(m_pTransporter->GetFlights().size(), 3u) << szName;
    }
    zR_DataTable stop;
    stop.SetString("obj_name", "item");
    m_world.Send(zA_Msg::Command_Transporter_StopAnim, stop);
    ASSERT_EQ(m_pTransporter->GetFlights().size(), 2u);
    EXPECT_EQ(m_pTransporter->GetFlights()[0].object.Get()->GetName(), "other");
    EXPECT_EQ(m_pTransporter->GetFlights()[1].nType, zA_Trans_SceneToInventory);

    m_world.Send(zA_Msg::Command_Transporter_StopAnim);
    EXPECT_TRUE(m_pTransporter->GetFlights().empty());
    // Dropped flights call nothing and leave their objects where they are.
    m_world.Frame(kStep);
    EXPECT_TRUE(m_world.TakeCaptured().empty());
    EXPECT_EQ(m_pItem->GetParent(), m_pTransporter);
}

TEST_F(TransporterTest, AFlightWhoseObjectOrTargetIsDeletedIsDroppedButRunsItsTrigger)
{
    m_world.MakeObject("other", nullptr, 0.0f, 0.0f);
    Move(zA_Trans_SceneToInventory);
    Move(zA_Trans_SceneToTaskPanel, zR_DataTable(), "other");
    m_world.Frame(kStep);
    EXPECT_TRUE(m_world.TakeCaptured().empty());
    zR_ObjectHub& hub = m_world.Kinds().Hub();
    hub.DeleteObject(m_pItem);
    m_pItem = nullptr;
    m_world.Frame(kStep);
    ASSERT_EQ(m_pTransporter->GetFlights().size(), 1u);
    EXPECT_EQ(m_pTransporter->GetFlights()[0].object.Get()->GetName(), "other");
    // The script's continuation runs, as for a flight that never started.
    m_world.Frame(kStep);
    EXPECT_EQ(m_world.TakeCaptured(), std::vector<std::string>{kDone});

    // A deleted target drops the flight too; its object stays where it is.
    hub.DeleteObject(m_pSlot);
    m_world.Frame(kStep);
    EXPECT_TRUE(m_pTransporter->GetFlights().empty());
    EXPECT_EQ(hub.FindObject("other")->GetParent(), m_pTransporter);
    for (int i = 0; i < 50; ++i)
        m_world.Frame(kStep);
    // Once, not again in later frames.
    EXPECT_EQ(m_world.TakeCaptured(), std::vector<std::string>{kDone});
}

TEST_F(TransporterTest, TheFlightToTheCursorOutlivesItsTarget)
{
    Move(zA_Trans_InventoryToCursor);
    m_world.Frame(kStep);
    m_world.Kinds().Hub().DeleteObject(m_pSlot);
    m_world.Frame(kStep);
    ASSERT_EQ(m_pTransporter->GetFlights().size(), 1u);
    RunToEnd();
    EXPECT_FLOAT_EQ(m_pItem->GetScaleX(), 1.0f);
    EXPECT_EQ(m_world.TakeCaptured(), std::vector<std::string>{kDone});
}

TEST_F(TransporterTest, AnObjectDeletedByItsOwnEarlyTriggerIsNotTouchedAgain)
{
    zR_DataTable table;
    table.SetFloat("red_time", 1.0f);
    table.SetString("end_trig", "DeleteItem()");
    m_world.Host().RegisterFunction(
        "DeleteItem",
        [](zR_DataArray&, void* pUser, zR_DataArray&) {
            auto* pHub = static_cast<zR_ObjectHub*>(pUser);
            pHub->DeleteObject(pHub->FindObject("item"));
        },
        &m_world.Kinds().Hub());
    Move(zA_Trans_SceneToTaskPanel, table);
    RunToEnd();
    EXPECT_EQ(m_world.Kinds().Hub().FindObject("item"), nullptr);
    EXPECT_TRUE(m_pTransporter->GetFlights().empty());
}

} // namespace
