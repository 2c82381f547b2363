/*
 * Binds four kind names to makers of their classes, so it must run before such objects are made by
 * name.
 */
#include "scene/object_kinds.h"

#include "scene/grid.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "scene/sprite.h"
#include "scene/timer_object.h"

void RegisterEngineObjectKinds()
{
    RegisterObjectType("obj", MakerOf<zR_Object>());
    RegisterObjectType("spr", MakerOf<zR_Sprite>());
    RegisterObjectType("grid", MakerOf<zR_Grid>());
    RegisterObjectType("timer", MakerOf<zR_TimerObj>());
}
