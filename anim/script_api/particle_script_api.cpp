// zr.obj.ps: start, pause, stop, restart and mask a "partsys" object through
// its player. Pause and stop test their flag for exactly 1 (true counts as 1),
// unlike the other media groups, which test for more than 0.
#include "anim/script_api/anim_script_api.h"

#include "anim/particles/part_sys_impl.h"
#include "anim/particles/particle_system.h"
#include "core/data/data_tree.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

// Null unless the first argument names a "partsys" whose resource gave a player.
zR_PartSysImpl* PlayerOf(const zR_DataArray& args)
{
    // The kind is checked along with the name: an object of another kind gives null here, and the
    // calling handler then does nothing.
    const zR_ParticleSystem* pSystem = ObjectOfKind<zR_ParticleSystem>(args, "partsys");
    return pSystem ? pSystem->GetPlayer() : nullptr;
}

void PartSysStart(zR_DataArray& args, void*, zR_DataArray&)
{
    // Only the player's existence is tested here; ignoring a start while the system already plays
    // is left to Start.
    if (zR_PartSysImpl* pPlayer = PlayerOf(args))
        pPlayer->Start();
}

void PartSysPause(zR_DataArray& args, void*, zR_DataArray&)
{
    // The comparison also decides what lifts a pause: with 2 the test 2 == 1 is false, so
    // SetPause(false) runs and a paused system moves again.
    if (zR_PartSysImpl* pPlayer = PlayerOf(args))
        pPlayer->SetPause(Int(args, 1) == 1);
}

void PartSysStop(zR_DataArray& args, void*, zR_DataArray&)
{
    // True removes the living particles at once, false only ends the emission. An argument of 2
    // therefore lets them live out.
    if (zR_PartSysImpl* pPlayer = PlayerOf(args))
        pPlayer->Stop(Int(args, 1) == 1);
}

void PartSysSetMaskObj(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_PartSysImpl* pPlayer = PlayerOf(args);
    // Any kind of object is accepted as a mask, while the first argument must name a particle
    // system.
    zR_Object* pMask = Object(args, 1);
    // Both must be found. Since a null mask is never passed on, this function can replace a mask
    // but cannot take one away.
    if (pPlayer && pMask)
        pPlayer->SetMaskObject(pMask);
}

void PartSysRestart(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_PartSysImpl* pPlayer = PlayerOf(args)) {
        // Stop has to come first, because Start does nothing while the system plays. Passing true
        // clears the old particles, so none of them mix with those of the new run.
        pPlayer->Stop(true);
        pPlayer->Start();
    }
}

// The help texts state the exact tests of the handlers, such as "exactly 1" for pause and clear,
// so a changed comparison needs its text changed too.
const zR_ScriptFunctionRow kParticleFunctions[] = {
    {"zr.obj.ps.Start;PartSysStart", PartSysStart,
     "Starts a particle-system object (kind `partsys`) emitting; nothing while it plays or before its file is "
     "loaded."
     "|name: object name, the particle system"
     "|-> nothing"},
    {"zr.obj.ps.Pause;PartSysPause", PartSysPause,
     "Pauses a particle-system object (kind `partsys`): its particles stay drawn but stop moving. The pause "
     "holds apart from starting and stopping."
     "|name: object name, the particle system"
     "|pause: integer, exactly 1 (or true) pauses; any other value, 2 included, lets it run"
     "|-> nothing"},
    {"zr.obj.ps.Stop;PartSysStop", PartSysStop,
     "Stops a particle-system object (kind `partsys`) emitting."
     "|name: object name, the particle system"
     "|clear: integer, exactly 1 (or true) also removes the particles alive; any other value lets them live out"
     "|-> nothing"},
    {"zr.obj.ps.SetMaskObj;PartSysSetMaskObj", PartSysSetMaskObj,
     "Gives a particle-system object (kind `partsys`) a mask: an object whose picture gives the shape its "
     "particles are emitted in, where its kind of system uses one. A mask that is deleted counts as none."
     "|name: object name, the particle system"
     "|mask: object name, the mask; a name no object has leaves the mask as it was"
     "|-> nothing"},
    {"zr.obj.ps.Restart;PartSysRestart", PartSysRestart,
     "Starts a particle-system object (kind `partsys`) afresh: stops it, removes its particles, starts it."
     "|name: object name, the particle system"
     "|-> nothing"},
};

} // namespace

void RegisterParticleScriptFunctions(zR_ScriptHub& hub)
{
    // The table lasts as long as the program, so its rows and texts stay valid after this call
    // returns.
    hub.RegisterFunctions(kParticleFunctions, nullptr);
}
