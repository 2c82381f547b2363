/*
 * Registers both script groups on one hub, animations first, then particle systems.
 */
#include "anim/script_api/anim_script_api.h"

void RegisterAnimScriptFunctions(zR_ScriptHub& hub)
{
    RegisterAnimationScriptFunctions(hub);
    RegisterParticleScriptFunctions(hub);
}
