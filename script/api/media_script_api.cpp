// zr.snd, zr.obj.grid, zr.obj.vid: sounds and the scene's media objects. Each
// object function acts only on an object of its own kind. The animation and
// particle groups live with their kinds, in anim/script_api.
#include "script/api/engine_script_api.h"

#include <algorithm>
#include <optional>

#include "core/data/data_tree.h"
#include "scene/objects/grid.h"
#include "scene/objects/object.h"
#include "scene/sound/sound_hub.h"
#include "scene/video/video.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

// The five arguments go on by position: name, category, loop, flag and fade. Without a sound hub
// the call does nothing, as in the two handlers after it.
void SndPlay(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_SoundHub* pSounds = zR_SoundHub::GetInstance())
        pSounds->Play(String(args, 0), String(args, 1), Bool(args, 2), Bool(args, 3), Float(args, 4));
}

// Takes the same name that SndPlay was given, then the fade in seconds.
void SndStop(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_SoundHub* pSounds = zR_SoundHub::GetInstance())
        pSounds->Stop(String(args, 0), Float(args, 1));
}

void SndPauseAll(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_SoundHub* pSounds = zR_SoundHub::GetInstance())
        pSounds->PauseAll(Bool(args, 0));
}

// Argument 0 names the grid, 1 the frame and 2 the list. Without a grid or a list nothing is
// changed.
void GridSet(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Grid* pGrid = ObjectOfKind<zR_Grid>(args, "grid");
    const zR_DataArray* pList = Array(args, 2);
    if (!pGrid || !pList)
        return;
    const int nFrame = Int(args, 1);
    // Pairs of (vertex index, property table); an unpaired last element is ignored.
    for (size_t i = 0; i + 1 < pList->GetSize(); i += 2) {
        // The loop compares i + 1 with the size instead of taking 1 from the size, which would
        // wrap round for an empty list. Five elements give the pairs 0 with 1 and 2 with 3.
        const zR_Data* pVertex = pList->AtIndex(i);
        const zR_Data* pProperties = pList->AtIndex(i + 1);
        // A pair whose second element is not a table is passed over, and the pairs after it still
        // apply.
        if (pVertex && pProperties && pProperties->AsTable())
            pGrid->SetVertex(nFrame, pVertex->GetInt(), *pProperties->AsTable());
    }
}

void GridSetImage(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Grid* pGrid = ObjectOfKind<zR_Grid>(args, "grid");
    if (!pGrid)
        return;
    // An optional keeps a frame that was not given apart from frame 0, so a script can change the
    // texture alone.
    std::optional<int> frame;
    if (Has(args, 1)) {
        // Clamped as the grid's own Load clamps it: a script can name no frame
        // that the mesh does not have.
        const int nLast = std::max(static_cast<int>(pGrid->GetFrames().size()) - 1, 0);
        // With 4 frames nLast is 3, so 7 becomes 3 and -2 becomes 0. For a grid without frames
        // nLast is held at 0, because std::clamp needs a lower bound that is not above the upper
        // one.
        frame = std::clamp(Int(args, 1), 0, nLast);
    }
    // Left unset when the argument is missing, which is not the same as handing over an empty
    // path.
    std::optional<std::string> texture;
    if (Has(args, 2))
        texture = String(args, 2);
    pGrid->SetImage(frame, texture);
}

// Argument 1 is the callback for the end of the animation; Function turns it into what Play takes.
void GridPlay(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Grid* pGrid = ObjectOfKind<zR_Grid>(args, "grid"))
        pGrid->Play(Function(args, 1));
}

void GridStop(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Grid* pGrid = ObjectOfKind<zR_Grid>(args, "grid"))
        pGrid->Stop();
}

// The integer goes to the grid as it is, and the grid decides what it means; VidPause makes the
// decision here instead.
void GridPause(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Grid* pGrid = ObjectOfKind<zR_Grid>(args, "grid"))
        pGrid->Pause(Int(args, 1));
}

// Like GridPlay, but for a video: the kind passed to ObjectOfKind has to go with the class in the
// template argument.
void VidPlay(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Video* pVideo = ObjectOfKind<zR_Video>(args, "video"))
        pVideo->Play(Function(args, 1));
}

void VidStop(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Video* pVideo = ObjectOfKind<zR_Video>(args, "video"))
        pVideo->Stop();
}

void VidPause(zR_DataArray& args, void*, zR_DataArray&)
{
    // Reduced to a yes or no before the call: 1 or 2 pauses, while 0 or -1 lets the video play on.
    if (zR_Video* pVideo = ObjectOfKind<zR_Video>(args, "video"))
        pVideo->Pause(Int(args, 1) > 0);
}

// Laid out as names parted by a semicolon, then the handler, then the help text. In the object
// groups the first argument is the object's name, read through ObjectOfKind, so the handlers' own
// arguments start at index 1; the sound functions have no object and start at 0. An argument added
// to a help text needs the matching index in its handler.
const zR_ScriptFunctionRow kMediaFunctions[] = {
    {"zr.snd.Play;SndPlay", SndPlay,
     "Plays the sound file `name` + `.ogg` in a category, at that category's volume. Nothing plays for an empty "
     "name or in test mode; a missing file logs an error. While sounds are paused (zr.snd.PauseAll), it starts "
     "paused."
     "|name: string, the file's path without `.ogg`, such as `assets/sounds/sfx/click`; zr.snd.Stop takes it too"
     "|category: string, the volume it follows: `sfx`, `env`, `soundtrack` or `voice` (the player's volume "
     "settings), or a name of the game's own, whose volume starts at 1 (SetSoundVolume sets it)"
     "|loop: boolean, true plays it again from the start each time it ends, until zr.snd.Stop"
     "|flag: boolean, kept with the sound (PlaySfx gives true, the other Play functions false); it changes "
     "nothing in how the sound plays"
     "|fade: number, seconds over which it fades in; 0 (the default) starts it at full volume"
     "|-> nothing"},
    {"zr.snd.Stop;SndStop", SndStop,
     "Stops every sound playing under that name."
     "|name: string, the name it was played with (without `.ogg`)"
     "|fade: number, seconds over which it fades out; 0 (the default) stops it at once"
     "|-> nothing"},
    {"zr.snd.PauseAll;SndPauseAll", SndPauseAll,
     "Pauses or resumes every sound; sounds that start while paused start paused."
     "|pause: boolean, true pauses, false resumes (each sound at its category's volume again)"
     "|-> nothing"},
    {"zr.obj.grid.Set;GridSet", GridSet,
     "Moves vertices of a frame of a grid object (kind `grid`)."
     "|name: object name, the grid"
     "|frame: integer, the frame, from 0; a frame or vertex the grid does not have changes nothing"
     "|vertices: list, pairs of a vertex index (from 0) and a table of the keys to set on it: `pos_x`, `pos_y` "
     "(its place) and `tu`, `tv` (its texture coordinates), such as `{3, {pos_x = 10}, 4, {tu = 0.5}}`; an "
     "unpaired last element is ignored"
     "|-> nothing"},
    {"zr.obj.grid.SetImage;GridSetImage", GridSetImage,
     "Shows another frame of a grid object (kind `grid`), or gives it another texture; a loaded grid reloads "
     "its graphic for the new texture."
     "|name: object name, the grid"
     "|frame: integer, the frame to show, from 0, held to the grid's frames; none (nil) keeps the current one"
     "|texture: string, the new texture's path; none (nil) keeps the texture"
     "|-> nothing"},
    {"zr.obj.grid.Play;GridPlay", GridPlay,
     "Plays the frame animation of a grid object (kind `grid`) from frame 0."
     "|name: object name, the grid"
     "|on_end: function or string, called when a grid that does not loop reaches its last frame; a text is "
     "compiled into a script; none or an empty text calls nothing"
     "|-> nothing"},
    {"zr.obj.grid.Stop;GridStop", GridStop,
     "Stops the frame animation of a grid object (kind `grid`) where it is."
     "|name: object name, the grid"
     "|-> nothing"},
    {"zr.obj.grid.Pause;GridPause", GridPause,
     "Holds or lets go the frame animation of a grid object (kind `grid`)."
     "|name: object name, the grid"
     "|pause: integer, 1 or more holds it where it is; 0 or less lets it play on from its current frame, also "
     "after zr.obj.grid.Stop (true counts as 1)"
     "|-> nothing"},
    {"zr.obj.vid.Play;VidPlay", VidPlay,
     "Plays a video object (kind `video`) from its first frame; nothing while it plays."
     "|name: object name, the video"
     "|on_end: function or string, called when the video ends; a text is compiled into a script; none or an "
     "empty text calls nothing"
     "|-> nothing"},
    {"zr.obj.vid.Stop;VidStop", VidStop,
     "Stops a video object (kind `video`) and shows its first frame."
     "|name: object name, the video"
     "|-> nothing"},
    {"zr.obj.vid.Pause;VidPause", VidPause,
     "Pauses a video object (kind `video`), or plays it on from where it is."
     "|name: object name, the video"
     "|pause: integer, more than 0 pauses (true counts as 1); 0 or less plays on, also a stopped video"
     "|-> nothing"},
};

} // namespace

// None of the handlers uses its void pointer, since they reach the sound hub or the object by
// themselves, so nullptr is passed.
void RegisterMediaScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kMediaFunctions, nullptr);
}
