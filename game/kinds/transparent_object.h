// The kind "transparentobject": a plain object that runs its own mouse-down
// and mouse-up scripts but never counts as hit, so clicks reach what lies
// below it.
#pragma once

#include "scene/objects/object.h"

class zA_TransparentObject : public zR_Object {
public:
    zA_TransparentObject() = default;
    ~zA_TransparentObject() override;

    std::string GetTypeName() const override;
    bool OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state) override;
};
