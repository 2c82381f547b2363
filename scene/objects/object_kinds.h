// The engine's own object kinds, registered by the bootstrap after the
// script API; the game adds its kinds later in its AfterInit.
#pragma once

#include "scene/objects/object_factory.h"

// "obj", "spr", "partsys", "text", "video", "grid", "timer", in that order.
// The particle system lives above the scene, so its maker comes from the
// caller (none: left out); "anim" follows them all, registered by
// RegisterAnimationObjectKinds (anim/animation/animation.h).
void RegisterEngineObjectKinds(const zR_ObjectMaker& particleSystem = {});
