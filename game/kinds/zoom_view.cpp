/*
 * Pans and zooms one child, the content, within the window. Pointer and wheel events change a
 * working pan and scale, ClampPan keeps the pan inside the limits, and ApplyToContent writes both
 * to the content. A drag also yields a velocity, with which Process lets the content glide on
 * after the release until it has slowed to zero. While the velocity is zero, Process reads
 * position and scale back from the content instead, so a change made only in the members is lost
 * unless it is applied at once.
 */
#include "game/kinds/zoom_view.h"

#include <cmath>

#include "core/data/data_table.h"
#include "core/engine/zerova.h"
#include "core/log.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/script_event_queue.h"

namespace {

// The search in NearestSlot starts from this distance; a touch point this far off or farther is
// not found.
const float kFarAway = 100000.0f;
const float kWheelStep = 0.02f;

float WindowWidth()
{
    Zerova* pEngine = Zerova::GetInstance();
    return pEngine ? static_cast<float>(pEngine->GetWidth()) : 1024.0f;
}

float WindowHeight()
{
    Zerova* pEngine = Zerova::GetInstance();
    return pEngine ? static_cast<float>(pEngine->GetHeight()) : 768.0f;
}

float Dot(const zR_Vector2& a, const zR_Vector2& b)
{
    return a.x * b.x + a.y * b.y;
}

} // namespace

// Registers the view as an input listener by raw pointer, so the destructor has to take it off the
// list again.
zA_ZoomView::zA_ZoomView()
{
    Init();
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->AddInputListener(this);
}

zA_ZoomView::~zA_ZoomView()
{
    UnloadGraphic();
    zR_Object::UnloadResource();
    // The shutdown deletes the engine before the object tree.
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->RemoveInputListener(this);
}

void zA_ZoomView::Load(const zR_DataTable& table)
{
    zR_Object::Load(table);
    table.ReadBool("candrag", m_bCanDrag);
    table.ReadBool("canzoom", m_bCanZoom);
    m_fScale = 1.0f;
    m_pan = zR_Vector2();
    // Both limits are read before the scale, which is clamped to them: a scale of 3 with a maximum
    // of 2 becomes 2.
    table.ReadFloat("max_scale", m_fMaxScale);
    table.ReadFloat("min_scale", m_fMinScale);
    if (table.ReadFloat("scale", m_fScale)) {
        if (m_fScale < m_fMinScale) {
            m_fScale = m_fMinScale;
            LogPrintf("ScrollView error! scale < min_scale");
        }
        if (m_fScale > m_fMaxScale) {
            m_fScale = m_fMaxScale;
            LogPrintf("ScrollView error! scale > max_scale");
        }
        // The scale has to reach the content now, since a resting view takes its scale from the
        // content in the next Process. Held touches are dropped, so a drag does not carry on
        // across the change.
        if (m_pContent) {
            m_pContent->SetScale(m_fScale, m_fScale);
            m_bDragging = false;
            FreeSlots();
        }
    }
    table.ReadScriptFunction("begindragtrig", m_beginDragTrigger);
    table.ReadScriptFunction("enddragtrig", m_endDragTrigger);
    table.ReadScriptFunction("dragtrig", m_dragTrigger);
}

void zA_ZoomView::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    table.WriteBool("candrag", m_bCanDrag, true);
    table.WriteBool("canzoom", m_bCanZoom, true);
    table.WriteFloat("scale", m_fScale, 1.0f);
    table.WriteFloat("max_scale", m_fMaxScale, 2.0f);
    table.WriteFloat("min_scale", m_fMinScale, 1.0f);
    table.WriteScriptFunction("begindragtrig", m_beginDragTrigger);
    table.WriteScriptFunction("enddragtrig", m_endDragTrigger);
    table.WriteScriptFunction("dragtrig", m_dragTrigger);
}

void zA_ZoomView::Attach(zR_Object* pChild)
{
    zR_Object::Attach(pChild);
    // The content is the child attached last; one that did not end up under this view is not
    // taken.
    if (pChild && pChild->GetParent() == this)
        m_pContent = pChild;
}

zR_Object* zA_ZoomView::Detach(zR_Object* pChild, bool bRecursive)
{
    zR_Object* pDetached = zR_Object::Detach(pChild, bRecursive);
    // The view must not keep moving an object it no longer holds.
    if (pDetached && pDetached == m_pContent)
        m_pContent = nullptr;
    return pDetached;
}

std::string zA_ZoomView::GetTypeName() const
{
    return "zoomview";
}

void zA_ZoomView::Init()
{
    zR_Object::Init();
    m_bCanDrag = true;
    m_bCanZoom = true;
    m_bDragging = false;
    m_pan = zR_Vector2();
    m_fScale = 1.0f;
    m_fMinScale = 1.0f;
    m_fMaxScale = 2.0f;
    // The content's rectangle at scale 1 is the window size at this moment, with y from minus the
    // height up to 0. ClampPan compares it with the window size of the time it runs.
    m_fLeft = 0.0f;
    m_fTop = -WindowHeight();
    m_fRight = WindowWidth();
    m_fBottom = 0.0f;
    m_aTouch[0] = m_aTouch[1] = zR_Vector2();
    m_velocity = zR_Vector2();
    for (zR_Vector2& delta : m_aHistory)
        delta = zR_Vector2();
    m_press = zR_Vector2();
    FreeSlots();
    m_pContent = nullptr;
    m_beginDragTrigger = zR_DataScriptFunction();
    m_endDragTrigger = zR_DataScriptFunction();
    m_dragTrigger = zR_DataScriptFunction();
}

void zA_ZoomView::UnloadGraphic()
{
    FreeSlots();
    zR_Object::UnloadGraphic();
}

void zA_ZoomView::OnDeactivate()
{
    FreeSlots();
}

// A slot left active would hold back the glide in Process and be missing for the next press. The
// touch points stay as they were, which is why DragStep asks for active slots only.
void zA_ZoomView::FreeSlots()
{
    m_abSlotActive[0] = m_abSlotActive[1] = false;
}

void zA_ZoomView::Process(const zR_FrameTime& frameTime)
{
    zR_Object::Process(frameTime);
    const float fSpeed = m_velocity.Length();
    // Scripts may have moved the content.
    if (m_pContent && fSpeed == 0.0f) {
        m_pan = zR_Vector2(m_pContent->GetPosX(), m_pContent->GetPosY());
        m_fScale = m_pContent->GetScaleX();
    }
    // The glide waits until both touches are released. The test for a speed above 0 also guards
    // the division below.
    if (!m_abSlotActive[0] && !m_abSlotActive[1] && fSpeed > 0.0f) {
        m_pan = m_pan + m_velocity;
        ClampPan();
        // The braking per second is speed * fK, that is speed² / 100 + 25: strong at high speed,
        // and never below 25, so the glide comes to an end. At speed 10 and dt 0.1 the speed falls
        // by 2.6 to 7.4.
        const float fK = fSpeed / 100.0f + 25.0f / fSpeed;
        const zR_Vector2 slowed = m_velocity - m_velocity * fK * frameTime.dt;
        // A step that would turn the direction round ends the glide. Speed 2 with dt 0.1 would
        // give about -0.5 and becomes exactly 0, which lets Process follow the content again.
        m_velocity = Dot(slowed, m_velocity) < 0.0f ? zR_Vector2() : slowed;
    }
    ApplyToContent();
}

void zA_ZoomView::ApplyToContent()
{
    if (!m_pContent)
        return;
    m_pContent->SetPosXY(m_pan.x, m_pan.y);
    m_pContent->SetScale(m_fScale, m_fScale);
}

bool zA_ZoomView::OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state)
{
    // The event concerns this view when nothing was hit, or when the hit object is the view itself
    // or lies anywhere below it in the tree.
    bool bOurs = !pCurrentHit;
    for (zR_Object* pUp = pCurrentHit; pUp && !bOurs; pUp = pUp->GetParent())
        bOurs = pUp == this;
    if (bOurs) {
        switch (event.type) {
        case zR_Input_PointerDown:
            OnPointerDown(event.x, event.y);
            break;
        case zR_Input_PointerMove:
            OnPointerMove(event.x, event.y);
            break;
        case zR_Input_PointerUp:
        case zR_Input_PointerLeave:
            OnPointerUp(event.x, event.y);
            break;
        case zR_Input_Wheel:
            if (!m_bCanZoom)
                return false;
            OnWheel(event.value > 0);
            break;
        default:
            break;
        }
    }
    return zR_Object::OnInput(event, pCurrentHit, state);
}

void zA_ZoomView::OnPointerDown(float fX, float fY)
{
    m_bDragging = false;
    if (zR_ObjectHub::GetDraggedObject())
        return;
    // The second slot is used only when zooming is allowed. A press that finds no free slot is
    // ignored.
    const int nSlots = m_bCanZoom ? 2 : 1;
    for (int i = 0; i < nSlots; ++i) {
        if (m_abSlotActive[i])
            continue;
        m_abSlotActive[i] = true;
        m_aTouch[i] = zR_Vector2(fX, fY);
        m_press = zR_Vector2(fX, fY);
        if (m_pContent) {
            // Starts from where the content stands now, as it may have been moved since the last
            // Process.
            m_pan = zR_Vector2(m_pContent->GetPosX(), m_pContent->GetPosY());
            m_fScale = m_pContent->GetScaleX();
        }
        return;
    }
}

void zA_ZoomView::OnPointerMove(float fX, float fY)
{
    if (m_bCanDrag)
        DragStep(fX, fY);
}

// Returns the slot whose touch point is closest, or -1 if none qualifies. On equal distances slot
// 0 wins.
int zA_ZoomView::NearestSlot(const zR_Vector2& point, bool bActiveOnly) const
{
    int nNearest = -1;
    float fBest = kFarAway;
    for (int i = 0; i < 2; ++i) {
        if (bActiveOnly && !m_abSlotActive[i])
            continue;
        const float fDistance = (point - m_aTouch[i]).Length();
        if (fDistance < fBest) {
            fBest = fDistance;
            nNearest = i;
        }
    }
    return nNearest;
}

void zA_ZoomView::DragStep(float fX, float fY)
{
    if (!m_bCanDrag)
        return;
    const zR_Vector2 point(fX, fY);
    // A drag begins only once the pointer is farther than the threshold from the latest press with
    // a touch held, so a small tremble during a click does not move the content.
    if (!m_bDragging && (point - m_press).Length() > kDragThreshold && (m_abSlotActive[0] || m_abSlotActive[1])) {
        m_bDragging = true;
        QueueScriptEvent(m_beginDragTrigger, m_sName);
    }
    if (!m_bDragging)
        return;
    // A free slot keeps its last touch point; moving by it would make the pan jump.
    const int nSlot = NearestSlot(point, true);
    if (nSlot < 0)
        return;
    const zR_Vector2 oldPan = m_pan;
    // While another object is being dragged the pan stands still, but the touch point below still
    // follows, so the content does not jump afterwards.
    if (!zR_ObjectHub::GetDraggedObject()) {
        m_pan = m_pan + point - m_aTouch[nSlot];
        ClampPan();
    }
    m_aTouch[nSlot] = point;
    for (int i = 0; i + 1 < kHistory; ++i)
        m_aHistory[i] = m_aHistory[i + 1];
    // Records the step left after clamping: pushing against an edge counts as 0 and builds up no
    // glide.
    m_aHistory[kHistory - 1] = m_pan - oldPan;
    // Weighted mean of the last five steps, the middle one counting most; the weights 1, 2, 3, 2,
    // 1 add up to 9. Steps of 0, 0, 0, 9, 9 give (18 + 9) / 9 = 3.
    m_velocity = (m_aHistory[0] + m_aHistory[1] * 2.0f + m_aHistory[2] * 3.0f + m_aHistory[3] * 2.0f + m_aHistory[4]) /
                 9.0f;
}

void zA_ZoomView::OnPointerUp(float fX, float fY)
{
    // Searches free slots too. If the nearest one is already free, the release must belong to the
    // other touch, and that one is freed.
    const int nSlot = NearestSlot(zR_Vector2(fX, fY), false);
    if (nSlot == 0 || nSlot == 1) {
        if (m_abSlotActive[nSlot])
            m_abSlotActive[nSlot] = false;
        else
            m_abSlotActive[1 - nSlot] = false;
    }
    m_bDragging = false;
    QueueScriptEvent(m_endDragTrigger, m_sName);
}

void zA_ZoomView::OnWheel(bool bForward)
{
    if (!m_pContent)
        return;
    // Forward makes the content smaller: 1.5 becomes 1.48.
    const float fNewScale = m_pContent->GetScaleX() + (bForward ? -kWheelStep : kWheelStep);
    const float fOldScale = m_fScale;
    const zR_Vector2 oldPan = m_pan;
    // ClampPan works with m_fScale, so the new scale is set before the call. If the pan cannot be
    // fitted or the scale leaves its limits, pan and scale both go back.
    m_fScale = fNewScale;
    if (ClampPan() && fNewScale >= m_fMinScale && fNewScale <= m_fMaxScale) {
        m_pContent->SetScaleX(fNewScale);
    } else {
        m_pan = oldPan;
        m_fScale = fOldScale;
    }
    ApplyToContent();
}

// Fits the pan to the current scale and tells whether the content covers the window. The pan
// counts in units of a 1024 x 768 screen, and fSx and fSy turn it into window pixels. In a 2048 x
// 1536 window, a rectangle of that size at scale 1.5 allows x from -512 to 0 and y from -384 to 0.
// The pan may already be altered when false is returned, so a caller that refuses the result has
// to restore it.
bool zA_ZoomView::ClampPan()
{
    const float fWidth = WindowWidth();
    const float fHeight = WindowHeight();
    const float fSx = fWidth / 1024.0f;
    const float fSy = fHeight / 768.0f;
    if (fSx <= 0.0f || fSy <= 0.0f)
        return false;
    const float s = m_fScale;
    if (m_pan.x * fSx + m_fLeft * s > 0.0f)
        m_pan.x = -m_fLeft * s / fSx;
    const float fExtent = (m_fRight - m_fLeft) * s;
    if (fWidth > m_pan.x * fSx + fExtent)
        m_pan.x = (fWidth - fExtent) / fSx;
    // Still true only if the content is narrower than the window: closing the gap on the right has
    // then opened one on the left.
    if (m_pan.x * fSx + m_fLeft * s > 0.0f)
        return false;
    if (fHeight > m_pan.y * fSy - m_fTop * s)
        m_pan.y = (fHeight + m_fTop * s) / fSy;
    if (m_pan.y * fSy + m_fBottom * s > 0.0f)
        m_pan.y = -m_fBottom * s / fSy;
    if (fHeight > m_pan.y * fSy - m_fTop * s)
        return false;
    // Queued after each successful fit, so gliding and zooming call "dragtrig" as well as
    // dragging.
    QueueScriptEvent(m_dragTrigger, m_sName);
    return true;
}
