/*
 * Ties each type string to a maker for its class, so the object factory can build the engine's
 * kinds by name.
 */
#include "scene/objects/object_kinds.h"

#include "scene/objects/grid.h"
#include "scene/objects/object.h"
#include "scene/objects/sprite.h"
#include "scene/objects/timer_object.h"
#include "scene/text/text.h"
#include "scene/video/video.h"

void RegisterEngineObjectKinds(const zR_ObjectMaker& particleSystem)
{
    // The strings "spr" and "timer" equal what GetTypeName answers in those classes, so change
    // both together.
    RegisterObjectType("obj", MakerOf<zR_Object>());
    RegisterObjectType("spr", MakerOf<zR_Sprite>());
    if (particleSystem)
        RegisterObjectType("partsys", particleSystem);
    RegisterObjectType("text", MakerOf<zR_Text>());
    RegisterObjectType("video", MakerOf<zR_Video>());
    RegisterObjectType("grid", MakerOf<zR_Grid>());
    RegisterObjectType("timer", MakerOf<zR_TimerObj>());
}
