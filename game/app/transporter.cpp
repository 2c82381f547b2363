/*
 * Moves objects along timed paths for scripts. OnMoveObject turns a command into a flight record
 * with a start point, a duration and handles, and attaches the object here; Process advances each
 * record once a frame, Fly picks the curve for its kind, and a finished record is erased.
 * Positions are in the space of the transporter's parent, except for the flight to the cursor,
 * which stays in world space. The end trigger is emptied as it is queued, so it runs at most once
 * per flight. OnStopAnim erases records without queuing their triggers.
 */
#include "game/app/transporter.h"

#include <algorithm>
#include <cmath>

#include "core/data/data_int.h"
#include "core/data/data_table.h"
#include "core/maths/curves.h"
#include "core/messages/message_names.h"
#include "scene/cursor/cursor.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object_hub.h"
#include "script/script_hub.h"

namespace {

const float kTwoPi = 6.283184f;
// Radians per frame, not scaled by the frame time: a turn of 0.3 takes about ten frames however
// long they are.
const float kTurnStep = 0.03f;
// Kind 0 stops moving this long before its end; kind 1 and 4 shrink into
// the panel during their last part; the target of kind 0 grows in its last part.
const float kInventoryHold = 0.2f;
// FlySceneToTaskPanel multiplies by 2.0, the inverse of this value, so the two change together.
const float kPanelShrink = 0.5f;
const float kTargetGrow = 0.4f;

struct FlightGlobal {
    const char* szName;
    int nValue;
};

// Init walks this table, so a new kind needs a row here before scripts can name it, besides its
// cases in GetDuration and Fly.
const FlightGlobal kFlightGlobals[] = {
    {"Trans_SceneToInventory", zA_Trans_SceneToInventory}, {"Trans_SceneToTaskPanel", zA_Trans_SceneToTaskPanel},
    {"Trans_InventoryToCursor", zA_Trans_InventoryToCursor}, {"Trans_CursorToInventory", zA_Trans_CursorToInventory},
    {"Trans_HintFly", zA_Trans_HintFly},
};

float Distance(const zR_Vector3& a, const zR_Vector3& b)
{
    const float fDx = b.x - a.x;
    const float fDy = b.y - a.y;
    return std::sqrt(fDx * fDx + fDy * fDy);
}

void SetAlpha(zR_Object& object, float fAlpha)
{
    object.GetDrawStateRef().m_fAlpha = fAlpha;
}

void QueueTrigger(const zR_DataScriptFunction& trigger, const std::string& sSender)
{
    if (zR_ScriptHub* pHub = zR_ScriptHub::GetInstance())
        pHub->CallEvent(trigger, sSender, true);
}

} // namespace

zA_Transporter::zA_Transporter(const std::string& sName)
{
    InitializeListener();
    SetName(sName);
    Init();
}

zA_Transporter::~zA_Transporter()
{
    DestroyListener();
}

void zA_Transporter::Init()
{
    zR_Object::Init();
    zR_ScriptHub* pHub = zR_ScriptHub::GetInstance();
    if (!pHub)
        return;
    for (const FlightGlobal& global : kFlightGlobals)
        pHub->SetGlobal(global.szName, zR_DataInt(global.nValue));
}

void zA_Transporter::OnMessage(const zR_MessageId& id, zR_DataTable* pTable)
{
    // A message without a table is handled as an empty one, so a stop command without a table
    // clears all flights.
    const zR_DataTable empty;
    if (HandlesMessage(id, zA_Msg::Command_Transporter_MoveObject))
        OnMoveObject(pTable ? *pTable : empty);
    if (HandlesMessage(id, zA_Msg::Command_Transporter_StopAnim))
        OnStopAnim(pTable ? *pTable : empty);
}

// A fixed part plus distance over speed, in the unit of frameTime.dt: kind 0 over 900 takes 1.0 +
// 0.7 = 1.7. The fixed parts also protect the curves: kind 0 divides by the duration less 0.2,
// kinds 1 and 4 by the duration less 0.5, and minimums of 0.7 and 1.4 keep both divisors above
// zero.
float zA_Transporter::GetDuration(int nType, float fDistance)
{
    switch (nType) {
    case zA_Trans_SceneToInventory:
        return fDistance / 900.0f + 0.7f;
    case zA_Trans_SceneToTaskPanel:
    case zA_Trans_HintFly:
        return fDistance / 1000.0f + 1.4f;
    case zA_Trans_InventoryToCursor:
        return 0.4f;
    case zA_Trans_CursorToInventory:
        return fDistance / 1500.0f + 0.2f;
    default:
        return kUnknownKindDuration;
    }
}

// The translation sits in row 3, so the parent's inverse is multiplied on the right. With a parent
// merely shifted by (100, 50), a world position of (300, 200) becomes (200, 150). Without a parent
// the world position is returned as it is, and z is dropped either way.
zR_Vector3 zA_Transporter::ToInterfaceSpace(const zR_Matrix4& world)
{
    zR_Matrix4 local = world;
    if (zR_Object* pParent = GetParent())
        local = world * pParent->GetWorldMatrix().Inverse();
    return zR_Vector3(local.m[3][0], local.m[3][1], 0.0f);
}

zR_Vector3 zA_Transporter::PointToInterfaceSpace(const zR_Vector3& point)
{
    zR_Matrix4 world;
    world.Translate(point.x, point.y);
    return ToInterfaceSpace(world);
}

zR_Vector3 zA_Transporter::CursorPosition() const
{
    const zR_Cursor* pCursor = zR_Cursor::GetInstance();
    return pCursor ? pCursor->GetPosition() : zR_Vector3();
}

void zA_Transporter::OnMoveObject(const zR_DataTable& table)
{
    std::string sObject;
    std::string sTarget;
    table.ReadString("obj_name", sObject);
    table.ReadString("toobj_name", sTarget);
    zR_Object* pObject = zR_NameRegistry::Find(sObject);
    zR_Object* pTarget = zR_NameRegistry::Find(sTarget);

    zA_Flight flight;
    // Read before the names are checked, because the early return below has to queue it.
    table.ReadScriptFunction("end_trig", flight.endTrigger);
    // Both objects must exist at the start whatever the kind, since the duration line reads the
    // target's matrix; only later does Fly let some kinds go on without a target.
    if (!pObject || !pTarget) {
        // The script's continuation still runs.
        QueueTrigger(flight.endTrigger, GetName());
        return;
    }
    table.ReadInt("type", flight.nType);
    table.ReadBool("show", flight.bShow);
    table.ReadFloat("red_time", flight.fRedTime);
    flight.object = zA_ObjectHandle<zR_Object>(pObject);
    flight.target = zA_ObjectHandle<zR_Object>(pTarget);
    // Start position and scale are taken before Attach, which gives the object a new parent and so
    // a different world matrix.
    flight.start = ToInterfaceSpace(pObject->GetWorldMatrix());
    flight.fStartScale = pObject->GetScaleX();

    if (flight.nType == zA_Trans_InventoryToCursor) {
        if (zR_Object* pDragged = zR_ObjectHub::GetDraggedObject()) {
            // Where the dragged object sits without its drag offset. The drag
            // position is a world position, like the cursor's: this flight
            // starts and stays in world space.
            pDragged->SetDragged(false);
            const zR_Matrix4 world = pDragged->GetWorldMatrix();
            pDragged->SetDragged(true);
            flight.start = zR_Vector3(world.m[3][0], world.m[3][1], 0.0f);
            pDragged->SetDragPos(flight.start.x, flight.start.y, flight.start.z);
        }
    } else if (flight.nType == zA_Trans_CursorToInventory) {
        flight.start = PointToInterfaceSpace(CursorPosition());
        table.ReadFloat("scale", flight.fEndScale);
    }
    // Computed last, since the cursor kinds replace the start above. It is fixed here for the
    // whole flight: a target that moves later changes the speed, not the arrival time.
    flight.fDuration = GetDuration(flight.nType, Distance(flight.start, ToInterfaceSpace(pTarget->GetWorldMatrix())));

    Attach(pObject);
    m_vFlights.push_back(std::move(flight));
}

void zA_Transporter::OnStopAnim(const zR_DataTable& table)
{
    // A missing key stops everything, but a key that is empty or names no known object stops
    // nothing.
    if (!table.HasKey("obj_name")) {
        m_vFlights.clear();
        return;
    }
    std::string sObject;
    table.ReadString("obj_name", sObject);
    zR_Object* pObject = sObject.empty() ? nullptr : zR_NameRegistry::Find(sObject);
    if (!pObject)
        return;
    const auto it = std::find_if(m_vFlights.begin(), m_vFlights.end(),
                                 [pObject](const zA_Flight& flight) { return flight.object.Get() == pObject; });
    if (it != m_vFlights.end())
        m_vFlights.erase(it);
}

void zA_Transporter::Process(const zR_FrameTime& frameTime)
{
    zR_Object::Process(frameTime);
    // The index advances only when a flight is kept; after an erase the next flight already sits
    // at i. The reference below holds only while the vector is unchanged, so nothing in this loop
    // may add flights.
    for (size_t i = 0; i < m_vFlights.size();) {
        zA_Flight& flight = m_vFlights[i];
        // The clamp makes the last step land exactly on the end: 0.39 plus a frame of 0.016 with a
        // duration of 0.4 gives 0.4, and the curves never see a fraction above 1.
        flight.fElapsed = std::min(flight.fElapsed + frameTime.dt, flight.fDuration);
        if (!Fly(flight)) {
            m_vFlights.erase(m_vFlights.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // With a duration of 1.7 and a red time of 0.5 the trigger goes out on the first frame at
        // or past 1.2. Later calls, including the one at the end, then find it empty and do
        // nothing.
        if (flight.fRedTime > 0.0f && flight.fDuration - flight.fElapsed <= flight.fRedTime)
            FireTrigger(flight);
        if (flight.fElapsed < flight.fDuration) {
            ++i;
            continue;
        }
        // Only this kind hands the object over to its target; the others leave it under the
        // transporter. Fly has just returned true, which for this kind means that both handles
        // resolved. The hand-over comes before the trigger is queued.
        if (flight.nType == zA_Trans_CursorToInventory) {
            zR_Object* pObject = flight.object.Get();
            pObject->SetPosXY(0.0f, 0.0f);
            flight.target.Get()->Attach(pObject);
        }
        FireTrigger(flight);
        m_vFlights.erase(m_vFlights.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void zA_Transporter::FireTrigger(zA_Flight& flight)
{
    if (flight.endTrigger.IsEmpty())
        return;
    QueueTrigger(flight.endTrigger, GetName());
    flight.endTrigger = zR_DataScriptFunction();
}

bool zA_Transporter::Fly(zA_Flight& flight)
{
    zR_Object* pObject = flight.object.Get();
    zR_Object* pTarget = flight.target.Get();
    // The flight to the cursor, and one of an unknown kind, never look at
    // their target: they may outlive it.
    const bool bUsesTarget = flight.nType == zA_Trans_SceneToInventory || flight.nType == zA_Trans_SceneToTaskPanel ||
                             flight.nType == zA_Trans_CursorToInventory || flight.nType == zA_Trans_HintFly;
    if (!pObject || (bUsesTarget && !pTarget)) {
        // Dropped, but the script's continuation still runs, as for a flight
        // that could not start.
        FireTrigger(flight);
        return false;
    }
    // Taken anew every frame, so a moving target is followed.
    const zR_Vector3 to = pTarget ? ToInterfaceSpace(pTarget->GetWorldMatrix()) : zR_Vector3();
    const float fK = flight.fDuration > 0.0f ? flight.fElapsed / flight.fDuration : 1.0f;
    // A new kind that reads the target must also be listed in bUsesTarget, or it would dereference
    // null once the target is deleted.
    switch (flight.nType) {
    case zA_Trans_SceneToInventory:
        FlySceneToInventory(flight, *pObject, *pTarget, to);
        break;
    case zA_Trans_SceneToTaskPanel:
        FlySceneToTaskPanel(flight, *pObject, to, false);
        break;
    case zA_Trans_InventoryToCursor:
        FlyInventoryToCursor(flight, *pObject, fK);
        break;
    case zA_Trans_CursorToInventory:
        FlyCursorToInventory(flight, *pObject, to, fK);
        break;
    case zA_Trans_HintFly:
        FlySceneToTaskPanel(flight, *pObject, to, true);
        break;
    default:
        break;
    }
    return true;
}

void zA_Transporter::FlySceneToInventory(zA_Flight& flight, zR_Object& object, zR_Object& target, const zR_Vector3& to)
{
    const float fT = flight.fElapsed;
    const float fD = flight.fDuration;
    if (fT < fD - kInventoryHold) {
        const float fU = fT / (fD - kInventoryHold);
        // The axes ease differently, so the path curves.
        const float fX = flight.start.x + (to.x - flight.start.x) * EaseInOutSine(EaseInOutSine(fU));
        const float fY = flight.start.y + (to.y - flight.start.y) * EaseInOutSine(fU);
        // Scale rises from 1 to 1.5 at 30% of the move and falls back to 1, while the last 30%
        // also multiplies it by a fade. At fU 0.15 it is 1.25; at 0.85 it is about 1.107 times
        // 0.5, so 0.55, with alpha 0.5.
        float fS = fU < 0.3f ? 1.0f + 0.5f * fU / 0.3f : 1.0f + 0.5f * (1.0f - (fU - 0.3f) / 0.7f);
        if (fU > 0.7f) {
            const float fW = (1.0f - fU) / 0.3f;
            fS *= fW;
            SetAlpha(object, fW);
        }
        object.SetPosXY(fX, fY);
        object.SetScale(fS, fS);
    }
    if (flight.bShow) {
        // The target is held at scale and alpha 0 until 0.4 is left, then grows to full: with 0.1
        // left fA is 0.75, and at the end it is 1.
        const float fR = std::min(fD - fT, kTargetGrow);
        const float fA = 1.0f - fR / kTargetGrow;
        target.SetScale(fA, fA);
        SetAlpha(target, fA);
    }
}

void zA_Transporter::FlySceneToTaskPanel(zA_Flight& flight, zR_Object& object, const zR_Vector3& to, bool bTurn)
{
    const float fT = flight.fElapsed;
    const float fD = flight.fDuration;
    if (fT >= fD - kPanelShrink) {
        // Runs from 0 to 1 over the shrink: with 0.25 left it is 0.5, so the object is at half
        // scale and half alpha. The position is pinned to the target meanwhile.
        const float fG = (kPanelShrink - (fD - fT)) * 2.0f;
        object.SetPosXY(to.x, to.y);
        object.SetScale(1.0f - fG, 1.0f - fG);
        SetAlpha(object, 1.0f - fG);
        return;
    }
    const float fU = fT / (fD - kPanelShrink);
    // Where the previous frame left the object; read before SetPosXY, since the turn below needs
    // the step between the two.
    const float fX0 = object.GetPosX();
    const float fY0 = object.GetPosY();
    const float fX = flight.start.x + (to.x - flight.start.x) * EaseInOutSine(fU);
    const float fY = flight.start.y + (to.y - flight.start.y) * EaseInSine(fU);
    // Grows to 1.3 at 40% of the move and settles to 1.0 at its end, the scale at which the shrink
    // begins. At fU 0.7 it is 1.15.
    const float fS = fU < 0.4f ? Lerp(flight.fStartScale, 1.3f, fU / 0.4f) : Lerp(1.3f, 1.0f, (fU - 0.4f) / 0.6f);
    object.SetPosXY(fX, fY);
    object.SetScale(fS, fS);
    // A frame without movement has no direction, and its zero length would be divided by below.
    if (!bTurn || (fX == fX0 && fY == fY0))
        return;
    // Turns toward the direction of motion, at most one step per frame.
    const float fLength = std::sqrt((fX - fX0) * (fX - fX0) + (fY - fY0) * (fY - fY0));
    // Only the sideways share of the step counts: a step of (3, 4) gives asin(-0.6), about -0.64,
    // and a purely vertical one gives 0. The clamp keeps rounding from pushing the ratio past 1,
    // where asin returns NaN.
    const float fWanted = std::asin(std::clamp((fX0 - fX) / fLength, -1.0f, 1.0f));
    float fCurrent = object.GetAngle();
    if (fCurrent > kTwoPi)
        fCurrent -= kTwoPi;
    // Closer than one step the angle snaps to the wanted one; stepping on would swing back and
    // forth around it.
    if (std::fabs(fWanted - fCurrent) < kTurnStep)
        object.SetAngle(fWanted);
    else
        object.SetAngle(fCurrent + (fWanted > fCurrent ? kTurnStep : -kTurnStep));
}

void zA_Transporter::FlyInventoryToCursor(zA_Flight& flight, zR_Object& object, float fK)
{
    const zR_Vector3 cursor = CursorPosition();
    // The hub's dragged object is moved while the flight's own object is scaled. If the drag ends
    // early, only the scaling goes on. The cursor is read every frame, so the path bends after it.
    if (zR_Object* pDragged = zR_ObjectHub::GetDraggedObject())
        pDragged->SetDragPos(LerpEaseInOut(flight.start.x, cursor.x, fK), LerpEaseInOut(flight.start.y, cursor.y, fK),
                             0.0f);
    const float fS = Lerp(flight.fStartScale, 1.0f, fK);
    object.SetScale(fS, fS);
}

void zA_Transporter::FlyCursorToInventory(zA_Flight& flight, zR_Object& object, const zR_Vector3& to, float fK)
{
    const float fE = EaseInOutSine(fK);
    // x passes through LerpEaseInOut on top of fE while y is a plain Lerp, so the path is not a
    // straight line. The scale follows the uneased fK.
    object.SetPosXY(LerpEaseInOut(flight.start.x, to.x, fE), Lerp(flight.start.y, to.y, fE));
    const float fS = Lerp(1.0f, flight.fEndScale, fK);
    object.SetScale(fS, fS);
}
