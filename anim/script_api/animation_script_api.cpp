// zr.obj.anim: play, stop, pause an "anim" object through its player, and
// place a child at one of the player's animated objects.
#include "anim/script_api/anim_script_api.h"

#include "anim/animation/anim_impl.h"
#include "anim/animation/animation.h"
#include "core/data/data_tree.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

// Null unless the first argument names an "anim" whose resource gave a player.
zR_AnimImpl* PlayerOf(const zR_DataArray& args)
{
    const zR_Animation* pAnimation = ObjectOfKind<zR_Animation>(args, "anim");
    return pAnimation ? pAnimation->GetPlayer() : nullptr;
}

void AnimPlay(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Animation* pAnimation = ObjectOfKind<zR_Animation>(args, "anim");
    zR_AnimImpl* pPlayer = pAnimation ? pAnimation->GetPlayer() : nullptr;
    if (!pPlayer)
        return;
    pPlayer->Play(String(args, 1), Function(args, 2));
    pAnimation->ReattachTaggedChildren();
}

void AnimStop(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_AnimImpl* pPlayer = PlayerOf(args))
        pPlayer->Stop();
}

void AnimPause(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_AnimImpl* pPlayer = PlayerOf(args))
        pPlayer->Pause(Int(args, 1) > 0);
}

void AnimAttachChildToObj(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_AnimImpl* pPlayer = PlayerOf(args))
        pPlayer->AttachChildToObj(String(args, 1), String(args, 2));
}

const zR_ScriptFunctionRow kAnimationFunctions[] = {
    {"zr.obj.anim.Play;AnimPlay", AnimPlay},
    {"zr.obj.anim.Stop;AnimStop", AnimStop},
    {"zr.obj.anim.Pause;AnimPause", AnimPause},
    {"zr.obj.anim.AttachChildToObj;AnimAttachChildToObj", AnimAttachChildToObj},
};

} // namespace

void RegisterAnimationScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kAnimationFunctions, nullptr);
}
