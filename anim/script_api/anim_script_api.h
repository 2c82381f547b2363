// zr.obj.anim and zr.obj.ps: the script functions of the animation and
// particle objects. Their kinds live above the script library, so this layer
// registers them, right after RegisterEngineScriptFunctions.
#pragma once

class zR_ScriptHub;

// Both groups below.
void RegisterAnimScriptFunctions(zR_ScriptHub& hub);

// zr.obj.anim: animations.
void RegisterAnimationScriptFunctions(zR_ScriptHub& hub);
// zr.obj.ps: particle systems.
void RegisterParticleScriptFunctions(zR_ScriptHub& hub);
