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

void SndPlay(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_SoundHub* pSounds = zR_SoundHub::GetInstance())
        pSounds->Play(String(args, 0), String(args, 1), Bool(args, 2), Bool(args, 3), Float(args, 4));
}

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

void GridSet(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Grid* pGrid = ObjectOfKind<zR_Grid>(args, "grid");
    const zR_DataArray* pList = Array(args, 2);
    if (!pGrid || !pList)
        return;
    const int nFrame = Int(args, 1);
    // Pairs of (vertex index, property table); an unpaired last element is ignored.
    for (size_t i = 0; i + 1 < pList->GetSize(); i += 2) {
        const zR_Data* pVertex = pList->AtIndex(i);
        const zR_Data* pProperties = pList->AtIndex(i + 1);
        if (pVertex && pProperties && pProperties->AsTable())
            pGrid->SetVertex(nFrame, pVertex->GetInt(), *pProperties->AsTable());
    }
}

void GridSetImage(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Grid* pGrid = ObjectOfKind<zR_Grid>(args, "grid");
    if (!pGrid)
        return;
    std::optional<int> frame;
    if (Has(args, 1)) {
        // Clamped as the grid's own Load clamps it: a script can name no frame
        // that the mesh does not have.
        const int nLast = std::max(static_cast<int>(pGrid->GetFrames().size()) - 1, 0);
        frame = std::clamp(Int(args, 1), 0, nLast);
    }
    std::optional<std::string> texture;
    if (Has(args, 2))
        texture = String(args, 2);
    pGrid->SetImage(frame, texture);
}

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

void GridPause(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Grid* pGrid = ObjectOfKind<zR_Grid>(args, "grid"))
        pGrid->Pause(Int(args, 1));
}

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
    if (zR_Video* pVideo = ObjectOfKind<zR_Video>(args, "video"))
        pVideo->Pause(Int(args, 1) > 0);
}

const zR_ScriptFunctionRow kMediaFunctions[] = {
    {"zr.snd.Play;SndPlay", SndPlay},
    {"zr.snd.Stop;SndStop", SndStop},
    {"zr.snd.PauseAll;SndPauseAll", SndPauseAll},
    {"zr.obj.grid.Set;GridSet", GridSet},
    {"zr.obj.grid.SetImage;GridSetImage", GridSetImage},
    {"zr.obj.grid.Play;GridPlay", GridPlay},
    {"zr.obj.grid.Stop;GridStop", GridStop},
    {"zr.obj.grid.Pause;GridPause", GridPause},
    {"zr.obj.vid.Play;VidPlay", VidPlay},
    {"zr.obj.vid.Stop;VidStop", VidStop},
    {"zr.obj.vid.Pause;VidPause", VidPause},
};

} // namespace

void RegisterMediaScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kMediaFunctions, nullptr);
}
