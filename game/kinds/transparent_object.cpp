/*
 * Lets the base object handle each input event but discards its answer, so no event counts as hit.
 */
#include "game/kinds/transparent_object.h"

zA_TransparentObject::~zA_TransparentObject() = default;

std::string zA_TransparentObject::GetTypeName() const
{
    return "transparentobject";
}

bool zA_TransparentObject::OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state)
{
    zR_Object::OnInput(event, pCurrentHit, state);
    return false;
}
