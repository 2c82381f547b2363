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
    // Looked up by name again on each call and not kept, so a script that names another object, or
    // one made since, gets that object's player.
    const zR_Animation* pAnimation = ObjectOfKind<zR_Animation>(args, "anim");
    return pAnimation ? pAnimation->GetPlayer() : nullptr;
}

// Does its own lookup instead of calling PlayerOf, because the last step needs the animation
// object as well as its player.
void AnimPlay(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Animation* pAnimation = ObjectOfKind<zR_Animation>(args, "anim");
    zR_AnimImpl* pPlayer = pAnimation ? pAnimation->GetPlayer() : nullptr;
    // A player can only come from an animation that was found, so this one test covers both
    // pointers used below.
    if (!pPlayer)
        return;
    // Arguments count from 0 and the object's name is number 0, so the sequence is 1 and the end
    // callback 2.
    pPlayer->Play(String(args, 1), Function(args, 2));
    // Must follow Play, so that the tagged children are attached once the new sequence has been
    // asked for.
    pAnimation->ReattachTaggedChildren();
}

void AnimStop(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_AnimImpl* pPlayer = PlayerOf(args))
        pPlayer->Stop();
}

void AnimPause(zR_DataArray& args, void*, zR_DataArray&)
{
    // Any positive number pauses: 1 and 2 both give true, 0 and -1 give false and play on. The
    // particle group's pause treats 2 the other way.
    if (zR_AnimImpl* pPlayer = PlayerOf(args))
        pPlayer->Pause(Int(args, 1) > 0);
}

void AnimAttachChildToObj(zR_DataArray& args, void*, zR_DataArray&)
{
    // The child's name comes first, then the picture id. Both are strings, so the compiler would
    // not notice a swap.
    if (zR_AnimImpl* pPlayer = PlayerOf(args))
        pPlayer->AttachChildToObj(String(args, 1), String(args, 2));
}

// Each row joins a dotted and a flat name with a semicolon, then gives the handler and its help
// text. The handlers read arguments by position, so the order of the "|" entries has to match the
// indexes they use.
const zR_ScriptFunctionRow kAnimationFunctions[] = {
    {"zr.obj.anim.Play;AnimPlay", AnimPlay,
     "Plays a sequence of an animation object (kind `anim`) from its start, then attaches its children that carry "
     "an anim tag to the animation again. Nothing happens before the animation's file is loaded."
     "|name: object name, the animation"
     "|sequence: string, the name of the sequence (function) in the animation's file"
     "|on_end: function or string, called when a sequence that does not loop ends; a text is compiled into a "
     "script; none or an empty text calls nothing"
     "|-> nothing"},
    {"zr.obj.anim.Stop;AnimStop", AnimStop,
     "Stops an animation object (kind `anim`) where it is."
     "|name: object name, the animation"
     "|-> nothing"},
    {"zr.obj.anim.Pause;AnimPause", AnimPause,
     "Pauses an animation object (kind `anim`), or plays it on from where it is, without restarting it."
     "|name: object name, the animation"
     "|pause: integer, more than 0 pauses (true counts as 1); 0 or less plays on"
     "|-> nothing"},
    {"zr.obj.anim.AttachChildToObj;AnimAttachChildToObj", AnimAttachChildToObj,
     "Makes a child of a flash-style animation object (kind `anim`) move with the animation's pictures of one "
     "id; other kinds of animation change nothing."
     "|name: object name, the animation"
     "|child: string, the name of one of the animation's own children (not a grandchild)"
     "|id: string, the `id` of the pictures in the animation's file that the child follows"
     "|-> nothing"},
};

} // namespace

void RegisterAnimationScriptFunctions(zR_ScriptHub& hub)
{
    // The handlers work from their arguments alone and ignore the void* parameter, so there is no
    // state to hand over.
    hub.RegisterFunctions(kAnimationFunctions, nullptr);
}
