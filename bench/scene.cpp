// The scene tree's own cost, without a window:
//  (a) one update plus one draw of 10,000 sprites at the leaves of a tree
//      10 x 10 x 10 x 10 deep (1,110 plain objects above them), all sharing
//      one 16 x 16 texture, through the real renderer on the recording
//      device, and again on a renderer whose DrawBatch does nothing (the tree
//      walk, the world states and the quad building alone). The ten top
//      groups move every frame so their subtrees' matrices change.
//  (b) LoadModule of a module of 2,000 objects (XML, an event script on
//      every sprite, a Lua file), written at start into a temporary folder,
//      nested in groups and as long lists of siblings.
//  (c) LoadModule of 10,000, 100,000 and 1,000,000 plain sibling objects at
//      five depths, then deleting them: ten times the siblings should cost
//      about ten times the time.
// (a) and (b) print the median and the 99th percentile in milliseconds.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file_manager.h"
#include "core/engine/frame_time.h"
#include "core/log.h"
#include "core/messages/mediator.h"
#include "platform/recording/recording_device.h"
#include "scene/textures/generated_texture.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/object_kinds.h"
#include "scene/render/render.h"
#include "scene/render/render_impl.h"
#include "scene/objects/sprite.h"
#include "script/module_loader.h"
#include "script/script_hub.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Children per object. Three levels of groups give 10 + 100 + 1,000 = 1,110, and the fourth level
// holds the 10,000 sprites.
constexpr int kFanOut = 10;
// These frames run in full but are left out of the samples, so first-time allocations do not
// distort the median.
constexpr int kWarmUpFrames = 5;
constexpr int kFrames = 50;
constexpr int kModuleGroups = 20;
constexpr int kModuleSpritesPerGroup = 99; // 20 groups + 1,980 sprites
constexpr int kModuleLoads = 10;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Figures {
    double fMedian = 0.0;
    double fP99 = 0.0;
};

// Takes its samples by value because it sorts them. An empty list returns zeros before the rank
// arithmetic, where subtracting 1 from an unsigned 0 would wrap round.
Figures Summarise(std::vector<double> vSamples)
{
    std::sort(vSamples.begin(), vSamples.end());
    Figures figures;
    if (vSamples.empty())
        return figures;
    // With an even number of samples this is the upper of the two middle values: for 50 samples,
    // index 25, the 26th smallest.
    figures.fMedian = vSamples[vSamples.size() / 2];
    // Nearest rank.
    const std::size_t nRank = (vSamples.size() * 99 + 99) / 100;
    // The rank is 99% of the count rounded up. 200 samples give rank 198, but 50 give rank 50 and
    // 10 give rank 10, so in this program the p99 is the slowest sample.
    figures.fP99 = vSamples[std::min(vSamples.size(), nRank) - 1];
    return figures;
}

void Print(const char* szWhat, const Figures& figures, std::size_t nSamples)
{
    std::printf("%-44s median %8.3f ms   p99 %8.3f ms   (%zu samples)\n", szWhat, figures.fMedian, figures.fP99,
                nSamples);
}

// Only the renderer's base: batches are collected and dropped.
class NullRender : public zR_Render {
public:
    void DrawLine(float, float, float, float, float, float, const float*, const zR_DrawState&) override {}
    void DrawBatch(const zR_TexturePtr&, const zR_VertexList&, const zR_IndexList&, const zR_BatchState&) override
    {
        ++m_nBatches;
    }
    int m_nBatches = 0;
};

// Builds depth first, naming an object before its children. nSerial is shared by reference through
// the recursion, which keeps names unique across the tree: n0, n1 and n2 are the first groups
// going down, n3 to n12 the first ten sprites, and n13 the next group on the third level.
void AddSubtree(zR_Object* pParent, int nDepth, const zR_TexturePtr& pTexture, int& nSerial)
{
    for (int i = 0; i < kFanOut; ++i) {
        const std::string sName = "n" + std::to_string(nSerial++);
        // The spacing shrinks with depth: 90 units at the top, then 8, 4 and about 2.67. The test
        // for depth 0 also keeps the division from having a zero divisor.
        const float fStep = static_cast<float>(i) * (nDepth == 0 ? 90.0f : 8.0f / static_cast<float>(nDepth));
        // Depth counts from 0, so 3 is the fourth level; the recursion ends here with sprites as
        // leaves.
        if (nDepth == 3) {
            auto* pSprite = new zR_Sprite(sName);
            // The z values run through 0 to 3, so siblings 0, 4 and 8 share a depth and the scene
            // contains ties as well as differing depths.
            pSprite->SetPos(fStep, static_cast<float>(i % 3) * 2.0f, static_cast<float>(i % 4));
            pParent->Attach(pSprite);
            pSprite->SetTexture(pTexture);
        } else {
            auto* pGroup = new zR_Object(sName);
            pGroup->SetPos(fStep, static_cast<float>(nDepth) * 60.0f, 0.0f);
            pParent->Attach(pGroup);
            AddSubtree(pGroup, nDepth + 1, pTexture, nSerial);
        }
    }
}

void RunSceneBench()
{
    zR_RecordingDevice device(kWidth, kHeight);
    // The device stays current for the whole inner block. The hub, the texture and both renderers
    // are destroyed at its end, before the pointer is cleared.
    zR_RenderDevice::SetCurrent(&device);
    {
        // Object names are registered globally, so the registry is emptied before this hub exists
        // and again once it is gone, leaving nothing for the later benchmarks.
        zR_NameRegistry::Clear();
        zR_ObjectHub hub;
        std::shared_ptr<zR_GeneratedTexture> pTexture = zR_GeneratedTexture::Create();
        static const float kWhite[3] = {1.0f, 1.0f, 1.0f};
        pTexture->Create(16, 16, kWhite);

        const Clock::time_point buildStart = Clock::now();
        int nSerial = 0;
        AddSubtree(hub.GetOrigin(), 0, pTexture, nSerial);
        const double fBuild = Milliseconds(Clock::now() - buildStart);
        std::printf("scene: %zu objects below zr_origin, built in %.1f ms\n",
                    hub.GetOrigin()->GetChildCount(true), fBuild);

        zR_Render_Impl render(device);
        render.Init(static_cast<float>(kWidth), static_cast<float>(kHeight));
        NullRender nullRender;
        nullRender.Init(static_cast<float>(kWidth), static_cast<float>(kHeight));

        // A copy of the pointers to the ten top groups. The tree keeps its shape after the build,
        // so they stay valid through the frames.
        std::vector<zR_Object*> vTop(hub.GetOrigin()->GetChildren());
        float fTime = 0.0f;
        auto update = [&] {
            // Time moves on with each call, so the groups get a new position even when two updates
            // run in one pass. After two calls group 3 stands at about 270.032.
            fTime += 0.016f;
            for (std::size_t i = 0; i < vTop.size(); ++i)
                vTop[i]->SetPosX(static_cast<float>(i) * 90.0f + fTime);
            hub.Update(zR_FrameTime(0.016f, 0.016f, fTime));
        };
        // Takes the renderer's base class, so the real renderer and the null one go through the
        // same sequence of calls.
        auto draw = [&](zR_Render& target) {
            target.BeginFrame();
            target.BeginDraw();
            hub.DrawScene(&target);
            target.EndDraw();
            target.EndFrame();
        };

        std::vector<double> vUpdate;
        std::vector<double> vFrame;
        std::vector<double> vNullFrame;
        std::size_t nVertices = 0;
        int nDrawCalls = 0;
        for (int nFrame = 0; nFrame < kWarmUpFrames + kFrames; ++nFrame) {
            // Cleared at the start of a pass and not at its end, so the journal still holds the
            // last frame when the vertices are counted after the loop. It also keeps the clearing
            // out of the measured time.
            device.ClearCalls();
            const Clock::time_point start = Clock::now();
            update();
            const Clock::time_point updated = Clock::now();
            draw(render);
            const Clock::time_point drawn = Clock::now();
            // The counter is a static of the base that both renderers share, so it is read before
            // the null renderer begins its frame.
            nDrawCalls = zR_Render::GetNumDrawCalls();

            // A second, unmeasured move, so that the null renderer also draws a tree whose
            // matrices have just changed and does not profit from the draw before it.
            update();
            const Clock::time_point nullStart = Clock::now();
            draw(nullRender);
            const Clock::time_point nullDrawn = Clock::now();
            if (nFrame < kWarmUpFrames)
                continue;
            vUpdate.push_back(Milliseconds(updated - start));
            vFrame.push_back(Milliseconds(drawn - start));
            // The null draw is timed alone and the first update's time is added, so this figure
            // and the one above contain the same update cost and differ in the draw.
            vNullFrame.push_back(Milliseconds(nullDrawn - nullStart) + Milliseconds(updated - start));
        }
        // Counts the vertices of the last frame alone, since earlier passes were cleared from the
        // journal.
        for (const zR_RecordedCall* pDraw : device.FindCalls("DrawPrimitive"))
            nVertices += pDraw->vVertices.size();

        Print("update alone", Summarise(vUpdate), vUpdate.size());
        Print("update + draw, recording device", Summarise(vFrame), vFrame.size());
        Print("update + draw, renderer drawing nothing", Summarise(vNullFrame), vNullFrame.size());
        std::printf("  %d draw call(s) a frame, %zu vertices recorded\n", nDrawCalls, nVertices);
    }
    zR_NameRegistry::Clear();
    zR_RenderDevice::SetCurrent(nullptr);
}

// Creates the parent folders first, because the temporary folder starts out empty. Truncating lets
// the sibling benchmark write the same path again for each size.
void WriteText(const fs::path& path, const std::string& sText)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << sText;
}

// Sprite 8 gets pos_x 24, pos_y 1 and pos_z 3. The name goes into the XML and the quoted script
// argument unescaped, so it must be plain; the callers use letters, digits and underscores.
std::string SpriteXml(const std::string& sName, int nIndex, const char* szIndent)
{
    return std::string(szIndent) + "<spr _name=\"" + sName + "\" res=\"assets/big/pic\" pos_x=\"" +
           std::to_string(nIndex * 3) + "\" pos_y=\"" + std::to_string(nIndex % 7) + "\" pos_z=\"" +
           std::to_string(nIndex % 5) + "\" alp=\"0.5\" event_mdown=\"big.Clicked('" + sName + "')\"/>\n";
}

// nGroups groups of nPerGroup sprites each; with no groups, nPerGroup
// sprites straight under the module root.
void WriteModule(const fs::path& path, int nGroups, int nPerGroup)
{
    std::string sXml = "<?xml version=\"1.0\"?>\n<module name=\"big\">\n  <objs>\n    <obj _name=\"big_root\">\n";
    // The flat shape puts the sprites directly below big_root; the group loop after it then has
    // nothing to do.
    if (nGroups == 0) {
        for (int s = 0; s < nPerGroup; ++s)
            sXml += SpriteXml("spr" + std::to_string(s), s, "      ");
    }
    for (int g = 0; g < nGroups; ++g) {
        sXml += "      <obj _name=\"grp" + std::to_string(g) + "\" pos_x=\"" + std::to_string(g * 40) +
                "\" pos_y=\"10\">\n";
        // The group number is part of the sprite's name, as in spr3_17, so names do not repeat
        // between groups.
        for (int s = 0; s < nPerGroup; ++s)
            sXml += SpriteXml("spr" + std::to_string(g) + "_" + std::to_string(s), s, "        ");
        sXml += "      </obj>\n";
    }
    sXml += "    </obj>\n  </objs>\n</module>\n";
    // The path comes without an extension. Both files share its stem, which is also what
    // LoadModule is given.
    WriteText(path.string() + ".xml", sXml);

    // The name big has to agree with the module name in the XML and with the big.Clicked calls in
    // the sprites' event scripts.
    std::string sLua = "-- name=big\nprivate.clicks = {}\n";
    // A hundred small functions give the script some bulk to compile at each load. Step5(2) would
    // return 7, and Step5() 5.
    for (int i = 0; i < 100; ++i)
        sLua += "function public.Step" + std::to_string(i) + "(n) return (n or 0) + " + std::to_string(i) + " end\n";
    sLua += "function public.Clicked(name) private.clicks[name] = (private.clicks[name] or 0) + 1 end\n";
    WriteText(path.string() + ".lua", sLua);
}

// One layout to write and load. szPath is relative: it is joined to the temporary folder for
// writing and passed to LoadModule as it stands, which works because that folder is the working
// directory. A layout has nGroups * (nPerGroup + 1) objects below the root, or nPerGroup when
// there are no groups: 20 * 100, 1 * 2,000 and 2,000.
struct ModuleShape {
    const char* szLabel;
    const char* szPath;
    int nGroups;
    int nPerGroup;
};

// The same 2,000 objects in three shapes: a flat list of siblings shows any
// per-attach cost that grows with the number of siblings.
const ModuleShape kShapes[] = {
    {"LoadModule, 20 groups x 99 sprites", "assets/big/nested", kModuleGroups, kModuleSpritesPerGroup},
    {"LoadModule, 1 group x 1,999 sprites", "assets/big/one_group", 1, 1999},
    {"LoadModule, 2,000 sprites at the top", "assets/big/top", 0, 2000},
};

// Runs body(root, hub) with a new temporary folder as the working directory
// and the hubs and file manager that LoadModule needs.
template <class Body> void WithModuleWorld(const char* szWhat, const Body& body)
{
    // A std::string that is not const, because mkdtemp writes the final name into its characters.
    std::string pattern = std::string("/tmp/zerova_bench_") + szWhat + "_XXXXXX";
    const char* szRoot = mkdtemp(pattern.data());
    // Leaves before the working directory or the registry has been touched, so there is nothing to
    // undo.
    if (!szRoot) {
        std::printf("%s: no temporary folder\n", szWhat);
        return;
    }
    const fs::path root = szRoot;
    const fs::path previous = fs::current_path();
    // Changed before the file manager is initialised, so relative asset paths refer to the new
    // folder from the start.
    fs::current_path(root);
    {
        zR_NameRegistry::Clear();
        // The kinds are registered before the body runs, because the module files create their
        // objects by tag, such as obj and spr.
        RegisterEngineObjectKinds();
        zR_Mediator mediator;
        zR_ScriptHub scripts;
        zR_ObjectHub hub;
        zR_FileManager files;
        files.Init();
        // The body runs while the mediator, the script hub, the object hub and the file manager
        // exist; the end of the block destroys them in reverse order.
        body(root, hub);
    }
    zR_NameRegistry::Clear();
    // The old working directory is restored before the temporary one is deleted. The removal takes
    // an error code, so a failure there does not throw.
    fs::current_path(previous);
    std::error_code error;
    fs::remove_all(root, error);
}

void RunModuleBench()
{
    WithModuleWorld("scene", [](const fs::path& root, zR_ObjectHub& hub) {
        for (const ModuleShape& shape : kShapes)
            WriteModule(root / shape.szPath, shape.nGroups, shape.nPerGroup);
        int nLogLines = 0;
        // The sink counts lines over all 33 loads and prints none, which keeps console output out
        // of the timings. It holds a reference to the local counter, so it has to be taken out
        // again before this function returns.
        SetLogSink([&nLogLines](std::string_view) { ++nLogLines; });
        for (const ModuleShape& shape : kShapes) {
            std::vector<double> vLoads;
            std::size_t nLoaded = 0;
            // One load more than the number of samples, because the first is thrown away: 11 loads
            // give 10 samples.
            for (int i = 0; i < kModuleLoads + 1; ++i) {
                const Clock::time_point start = Clock::now();
                LoadModule(shape.szPath);
                const double fLoad = Milliseconds(Clock::now() - start);
                // Counting and deleting come after the time is taken, so the figure covers
                // LoadModule alone.
                nLoaded = hub.GetStorage()->GetChildCount(true);
                // Empties the storage so that the next load starts from the same state and does
                // not meet its own object names again.
                hub.GetStorage()->DeleteChildren();
                if (i > 0) // the first load warms the file cache and the allocator
                    vLoads.push_back(fLoad);
            }
            Print(shape.szLabel, Summarise(vLoads), vLoads.size());
            std::printf("  %zu objects a load\n", nLoaded);
        }
        SetLogSink(nullptr);
        std::printf("module: %d log line(s) while loading\n", nLogLines);
    });
}

void RunSiblingBench()
{
    WithModuleWorld("siblings", [](const fs::path& root, zR_ObjectHub& hub) {
        // The sizes grow tenfold, so a cost that rises with the square of the sibling count would
        // show as about a hundredfold step in time.
        for (const int nSiblings : {10000, 100000, 1000000}) {
            std::string sXml = "<module name=\"flat\"><objs><obj _name=\"flat_root\">\n";
            for (int i = 0; i < nSiblings; ++i)
                sXml += "<obj _name=\"s" + std::to_string(i) + "\" pos_z=\"" + std::to_string(i % 5) + "\"/>\n";
            sXml += "</obj></objs></module>\n";
            WriteText(root / "assets" / "flat.xml", sXml);

            // Building and writing the XML is finished before the clock starts. Loading and
            // deleting have separate figures, so slow removal from a long sibling list shows up by
            // itself.
            const Clock::time_point start = Clock::now();
            LoadModule("assets/flat");
            const Clock::time_point loaded = Clock::now();
            const std::size_t nLoaded = hub.GetStorage()->GetChildCount(false);
            // Deletion is part of the measurement here, and it also clears the storage for the
            // next, larger size.
            hub.GetStorage()->DeleteChildren();
            const Clock::time_point deleted = Clock::now();
            std::printf("siblings %9d: load %10.1f ms   delete %10.1f ms   (%zu loaded)\n", nSiblings,
                        Milliseconds(loaded - start), Milliseconds(deleted - loaded), nLoaded);
        }
    });
}

} // namespace

int main()
{
    RunSceneBench();
    RunModuleBench();
    RunSiblingBench();
    return 0;
}
