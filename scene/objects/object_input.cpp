// zR_Object: its side of the pointer hit test.
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"

zR_Object* zR_Object::HandleInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& parentState)
{
    if (!m_bInput)
        return pCurrentHit;

    zR_DrawState state;
    ComputeDrawState(state, parentState, 0);

    // The subtree sees the clipped copy, so a point outside the crop
    // rectangle can hit nothing below it either.
    zR_InputEvent copy = event;
    if (m_bCropRectInit && !m_cropRect.ContainsPoint(copy.x, copy.y, &state.m_matWorld))
        copy.clipped = true;

    if (m_bInputChildren)
        pCurrentHit = HandleChildrenInput(copy, pCurrentHit, state);
    const bool bOwn = OnInput(copy, pCurrentHit, state);

    if (pCurrentHit)
        return pCurrentHit;
    return bOwn ? this : nullptr;
}

zR_Object* zR_Object::HandleChildrenInput(const zR_InputEvent& event, zR_Object* pCurrentHit,
                                          const zR_DrawState& state)
{
    if (m_vChildren.empty())
        return pCurrentHit;
    // A handler may change the list: walk a copy.
    const std::vector<zR_Object*> vChildren = m_vChildren;
    for (std::size_t i = vChildren.size(); i-- > 0;) {
        if (i >= kPrefetchAhead)
            PrefetchHotFields(vChildren[i - kPrefetchAhead]);
        pCurrentHit = vChildren[i]->HandleInput(event, pCurrentHit, state);
    }
    return pCurrentHit;
}

bool zR_Object::OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state)
{
    if (event.type == zR_Input_KeyDown || event.type == zR_Input_KeyUp || pCurrentHit || event.clipped)
        return false;
    if (!ContainsPoint(event.x, event.y, state))
        return false;
    // A dragged object never counts as hit: the one beneath it is found instead.
    if (IsDragged())
        return false;
    if (!zR_ObjectHub::GetDraggedObject()) {
        if (event.type == zR_Input_PointerDown)
            QueueEvent(zR_Event_MouseDown);
        else if (event.type == zR_Input_PointerUp)
            QueueEvent(zR_Event_MouseUp);
    }
    return true;
}

bool zR_Object::ContainsPoint(float fX, float fY, const zR_DrawState& state)
{
    return m_inputRect.ContainsPoint(fX, fY, &state.m_matWorld);
}
