/*
 * Lays the children out as a strip of equal cells and scrolls it by pointer or wheel. During a
 * drag, OnInput only collects movement in m_fPendingMove; Layout, called from Process, adds it to
 * m_fOffset and moves the children. Snap turns offset into whole scroll positions, either in
 * Layout once a cell has been passed or in EndPress at release. What offset remains after a
 * release is halved at each layout until it is 0, which makes the strip glide into place.
 */
#include "game/kinds/scroll_container.h"

#include <algorithm>
#include <cmath>

#include "core/data/data_table.h"
#include "core/engine/zerova.h"
#include "core/log.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/script_event_queue.h"

zA_ScrollContainer::zA_ScrollContainer()
{
    Init();
}

zA_ScrollContainer::~zA_ScrollContainer() = default;

void zA_ScrollContainer::Load(const zR_DataTable& table)
{
    zR_Object::Load(table);
    table.ReadScriptFunction("begindragtrig", m_beginDragTrigger);
    table.ReadScriptFunction("enddragtrig", m_endDragTrigger);
    float fCellSize = 0.0f;
    if (table.ReadFloat("cellsize", fCellSize)) {
        // Every cell computation divides by it.
        if (fCellSize > 0.0f && std::isfinite(fCellSize))
            m_fCellSize = fCellSize;
        else
            LogPrintf("Error: scrollcontainer '%s' refuses cellsize %g", m_sName.c_str(), fCellSize);
    }
    table.ReadBool("horizontal", m_bHorizontal);
    table.ReadBool("dragenabled", m_bDragEnabled);
    // A loaded position also ends any press or drag, since leftover movement would shift the strip
    // away from it.
    if (table.ReadInt("scrollpos", m_nScrollPos)) {
        m_fOffset = 0.0f;
        m_fPendingMove = 0.0f;
        m_bPressed = false;
        m_bDragging = false;
    }
}

void zA_ScrollContainer::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    table.WriteScriptFunction("begindragtrig", m_beginDragTrigger);
    table.WriteScriptFunction("enddragtrig", m_endDragTrigger);
    table.WriteFloat("cellsize", m_fCellSize, 64.0f);
    table.WriteBool("horizontal", m_bHorizontal, true);
    table.WriteBool("dragenabled", m_bDragEnabled, true);
    if (bWithRuntime)
        table.WriteInt("scrollpos", m_nScrollPos);
}

std::string zA_ScrollContainer::GetTypeName() const
{
    return "scrollcontainer";
}

void zA_ScrollContainer::Init()
{
    zR_Object::Init();
    m_bHorizontal = true;
    m_fCellSize = 64.0f;
    m_nScrollPos = 0;
    m_fOffset = 0.0f;
    m_beginDragTrigger = zR_DataScriptFunction();
    m_endDragTrigger = zR_DataScriptFunction();
    m_fLastCoord = 0.0f;
    m_bPressed = false;
    m_bDragging = false;
    m_fPendingMove = 0.0f;
    m_bFirstLayout = true;
    m_bDragEnabled = true;
}

float zA_ScrollContainer::GetViewLength() const
{
    return m_bHorizontal ? m_cropRect.w : m_cropRect.h;
}

float zA_ScrollContainer::GetViewStart() const
{
    return m_bHorizontal ? m_cropRect.x : m_cropRect.y;
}

int32_t zA_ScrollContainer::GetMaxPos() const
{
    const int32_t nCount = static_cast<int32_t>(m_vChildren.size());
    // Never more cells than children, never fewer than none: a view or cell
    // size from data may be absurd, and the cast must not overflow.
    float fFit = GetViewLength() / m_fCellSize;
    // NaN passes through clamp unchanged, and casting it to an integer is undefined.
    if (std::isnan(fFit))
        fFit = 0.0f;
    fFit = std::clamp(fFit, 0.0f, static_cast<float>(nCount));
    // The cast drops a partly visible cell: 10 children in a view of 300 with cells of 64 give
    // 4.69, counted as 4, so the last position is 6.
    const int32_t nMax = nCount - static_cast<int32_t>(fFit);
    // When everything fits there is nowhere to scroll to.
    return nMax < 0 ? 0 : nMax;
}

void zA_ScrollContainer::Process(const zR_FrameTime& frameTime)
{
    zR_Object::Process(frameTime);
    Layout();
}

void zA_ScrollContainer::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    // A draw can come before the first Process, when the children have not been placed yet.
    if (m_bFirstLayout)
        Layout();
    zR_Object::DrawSelf(pRender, state);
}

void zA_ScrollContainer::Layout()
{
    if (!m_bDragEnabled)
        return;
    m_fOffset += m_fPendingMove;
    m_fPendingMove = 0.0f;

    const float fViewLength = GetViewLength();
    const float fTotal = static_cast<float>(m_vChildren.size()) * m_fCellSize;
    float fFirst = 0.0f;
    // Targets are cell centres. A strip too long for the view starts at the scroll position: with
    // view start 100, cell 64 and position 2, the first child goes to 4 and the third to 132, the
    // middle of the first visible cell. A shorter strip is centred: 3 such cells in a view of 300
    // from 0 begin at 86.
    if (fViewLength < fTotal)
        fFirst = GetViewStart() - static_cast<float>(m_nScrollPos) * m_fCellSize + m_fOffset + m_fCellSize / 2.0f;
    else
        fFirst = (fViewLength - fTotal) / 2.0f + GetViewStart() + m_fCellSize / 2.0f + m_fOffset;

    float fFactor = 1.0f;
    // The factor 0.5 makes the divisor below 1, so the children land on their targets at once
    // instead of covering half the distance.
    if (m_bFirstLayout) {
        fFactor = 0.5f;
        m_bFirstLayout = false;
    }
    for (size_t i = 0; i < m_vChildren.size(); ++i) {
        zR_Object* pChild = m_vChildren[i];
        const float fTarget = fFirst + static_cast<float>(i) * m_fCellSize;
        if (m_bHorizontal) {
            const float fPos = pChild->GetPosX();
            pChild->SetPosX(fPos + (fTarget - fPos) / (2.0f * fFactor));
        } else {
            const float fPos = pChild->GetPosY();
            pChild->SetPosY(fPos + (fTarget - fPos) / (2.0f * fFactor));
        }
    }

    if ((m_bDragging || m_bPressed) && std::fabs(m_fOffset) >= m_fCellSize) {
        const int32_t nMax = GetMaxPos();
        // At either end, a pull further outwards is not turned into cells, so the strip follows
        // the pointer past its end and returns after release.
        if (!((m_nScrollPos == nMax && m_fOffset < 0.0f) || (m_nScrollPos == 0 && m_fOffset > 0.0f))) {
            Snap();
            m_fOffset = 0.0f;
        }
    }
    if (!m_bDragging) {
        // Halving alone would only creep towards 0, so a small remainder is cleared.
        if (std::fabs(m_fOffset) > 0.01f)
            m_fOffset /= 2.0f;
        else
            m_fOffset = 0.0f;
    }
}

void zA_ScrollContainer::Snap()
{
    int32_t nCells = static_cast<int32_t>(std::lround(std::fabs(m_fOffset / m_fCellSize)));
    // EndPress calls this from a tenth of a cell on, where rounding can give 0; even such a short
    // drag moves on by one cell.
    if (nCells < 1)
        nCells = 1;
    // Position and offset change together so that nothing jumps: at offset -20 with cells of 64,
    // the position rises by 1 and the offset becomes 44, which leaves the targets where they were.
    // When the position is clamped at an end, the offset is kept and fades in Layout.
    if (m_fOffset < 0.0f) {
        m_nScrollPos += nCells;
        const int32_t nMax = GetMaxPos();
        if (m_nScrollPos > nMax)
            m_nScrollPos = nMax;
        else
            m_fOffset += static_cast<float>(nCells) * m_fCellSize;
    } else {
        m_nScrollPos -= nCells;
        if (m_nScrollPos >= 0)
            m_fOffset -= static_cast<float>(nCells) * m_fCellSize;
        else
            m_nScrollPos = 0;
    }
}

void zA_ScrollContainer::EndPress()
{
    if (m_bDragging || m_bPressed) {
        // A smaller offset counts as no scroll and simply fades back.
        if (std::fabs(m_fOffset) > 0.1f * m_fCellSize)
            Snap();
        QueueScriptEvent(m_endDragTrigger, m_sName);
    }
    m_bPressed = false;
    m_bDragging = false;
    m_bInputChildren = true;
}

bool zA_ScrollContainer::OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state)
{
    const bool bOwn = zR_Object::OnInput(event, pCurrentHit, state);
    // The pointer is inside when this object is hit or when the hit object is found by name among
    // its children.
    const bool bInside =
        !event.clipped && (bOwn || (pCurrentHit && FindChild(pCurrentHit->GetName(), true)));
    // Any event outside, not only a release, ends the press, so a drag does not survive leaving
    // the container.
    if (!bInside) {
        EndPress();
        return false;
    }

    Zerova* pEngine = Zerova::GetInstance();
    float fScale = 1.0f;
    if (pEngine) {
        const int nSide = m_bHorizontal ? pEngine->GetWidth() : pEngine->GetHeight();
        // Converts to a logical screen of 1024 by 768, the units of the drag threshold: on a
        // screen 2048 wide, a move of 20 counts as 10.
        if (nSide > 0)
            fScale = (m_bHorizontal ? 1024.0f : 768.0f) / static_cast<float>(nSide);
    }
    const float fCoord = (m_bHorizontal ? event.x : event.y) * fScale;

    switch (event.type) {
    case zR_Input_PointerDown:
        m_fLastCoord = fCoord;
        m_bPressed = true;
        break;
    case zR_Input_PointerUp:
        EndPress();
        break;
    case zR_Input_PointerMove:
        // m_fLastCoord stays at the press point until the drag starts, so small moves add up: a
        // press at 100 ignores 103, and 106 starts the drag with all 6 units pending.
        if (m_bPressed && std::fabs(m_fLastCoord - fCoord) > kDragThreshold) {
            m_bPressed = false;
            m_bDragging = true;
            m_bInputChildren = false;
            if (zR_ObjectHub* pHub = zR_ObjectHub::GetInstance())
                pHub->RunWaitForMouseUp();
            QueueScriptEvent(m_beginDragTrigger, m_sName);
        }
        if (m_bDragging) {
            m_fPendingMove += fCoord - m_fLastCoord;
            m_fLastCoord = fCoord;
        }
        break;
    case zR_Input_Wheel: {
        QueueScriptEvent(m_beginDragTrigger, m_sName);
        // A value of 0 or less scrolls forward, 1 or more back. Both triggers are queued even when
        // the position is already at its end.
        if (event.value < 1) {
            if (m_nScrollPos < GetMaxPos())
                ++m_nScrollPos;
        } else if (m_nScrollPos > 0) {
            --m_nScrollPos;
        }
        QueueScriptEvent(m_endDragTrigger, m_sName);
        break;
    }
    default:
        break;
    }
    return false;
}
