// Frame time of the whole engine with N instances of one complex animation:
// 20 textured objects, each with 10 keyframed lines (position, scale, angle,
// alpha, colour, frame), one looping function; N "anim" objects under
// "zr_origin" all play it, on the engine's own main loop with the OpenGL
// device in an offscreen window. Every measured frame updates and draws all
// N x 20 objects. For each N it prints the median and 99th-percentile frame
// time and the draw calls per frame, then the largest N within a 60 Hz frame.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "anim/animation/animation.h"
#include "anim/complex/anim_impl_complex.h"
#include "bench/engine_bench_support.h"
#include "core/data/data_table.h"
#include "core/engine/application.h"
#include "core/engine/zerova_impl.h"
#include "core/files/file_manager.h"
#include "core/res_hub.h"
#include "platform/sdl/sdl_platform.h"
#include "scene/objects/object_hub.h"
#include "scene/render/render.h"
#include "scene/render/render_impl.h"
#include "scene/textures/image_decode.h"
#include "scene/textures/texture_impl.h"
#include "tests/support/sandbox_platform_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kObjects = 20;
// About 16.67 ms, the limit that both the median and the 99th percentile are held against.
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr float kStep = 1.0f / 60.0f;

// Builds one track line with keys at 0, 1 and 2 seconds that go from fFrom to fTo and back. Since
// the last value equals the first, the loop restarts without a jump: 0, 6 gives 0, 6, 0.
std::string Line(const char* szParam, float fFrom, float fTo, int nInterpolation)
{
    char szKeys[256];
    std::snprintf(szKeys, sizeof szKeys,
                  "<anim tp=\"%s\"><fr t=\"0\" v=\"%g\" i=\"%d\"/><fr t=\"1\" v=\"%g\" i=\"%d\"/>"
                  "<fr t=\"2\" v=\"%g\" i=\"%d\"/></anim>",
                  szParam, fFrom, nInterpolation, fTo, nInterpolation, fFrom, nInterpolation);
    return szKeys;
}

// Twenty 16 x 16 pictures on a ring, each swinging, turning and fading over
// a 2 s loop; the interpolation codes take turns.
std::string Definition()
{
    std::string sObjects;
    std::string sTracks;
    for (int i = 0; i < kObjects; ++i) {
        const std::string sName = "o" + std::to_string(i);
        // Rest positions form a grid of five columns and four rows, 12 units apart and centred on
        // the origin. Object 7 is in column 2, row 1, which gives x = 24 - 24 = 0 and y = 12 - 18
        // = -6.
        const float fX = static_cast<float>((i % 5) * 12 - 24);
        const float fY = static_cast<float>((i / 5) * 12 - 18);
        sObjects += "<obj name=\"" + sName + "\" res=\"box\" pos_x=\"" + std::to_string(fX) + "\" pos_y=\"" +
                    std::to_string(fY) + "\" pos_z=\"" + std::to_string(i % 3) + "\"/>";
        // All ten lines of an object share one interpolation code, 0 to 4, so each code drives
        // four of the twenty objects.
        const int n = i % 5;
        sTracks += "<obj name=\"" + sName + "\">" + Line("pos_x", 0, 6, n) + Line("pos_y", 0, -6, n) +
                   Line("scale_x", 0.5f, 1.0f, n) + Line("scale_y", 0.5f, 1.0f, n) + Line("angle", 0, 3.14f, n) +
                   Line("alpha", 1, 0.5f, n) + Line("color_r", 1, 0.2f, n) + Line("color_g", 0.2f, 1, n) +
                   Line("color_b", 1, 1, n) + Line("frame", 0, 0.9f, n) + "</obj>";
    }
    return "<animation type=\"complex\"><objs>" + sObjects + "</objs><funcs><func name=\"loop\" loop=\"1\">" +
           sTracks + "</func></funcs></animation>";
}

// Adds to the frame figures the number of instances found playing after the run, which RunCase
// needs to accept the case.
struct CaseResult : FrameFigures {
    int nPlaying = 0;
};

// Runs one instance count on an engine of its own and returns true only if all instances were
// playing at the end and the figures could be taken. Nothing of the scene is carried over to the
// next case.
bool RunCase(zR_Platform& platform, int nInstances, CaseResult& result)
{
    zR_ResHub resources;
    zR_Texture_Impl::RegisterKind(resources);
    zR_ObjectHub objects;
    zR_Render_Impl::Factory renderFactory;
    zR_EngineSeams seams;
    // The seams hold plain pointers, so the hub and the factory are declared ahead of the engine
    // and outlive it.
    seams.pScene = &objects;
    seams.pRenderFactory = &renderFactory;
    FrameTimeApplication application("animation bench", kWidth, kHeight);
    std::vector<zR_Animation*> vAnimations;
    {
        Zerova_Impl engine(platform, seams);
        // A frame cap far above any reachable rate keeps the limiter out of the frame times, while
        // the fixed step advances the animations equally per frame on fast and slow machines.
        engine.SetMaxFPS(100000.0f);
        engine.SetFixedDT(kStep);
        if (engine.Init(&application) && engine.GetRender()) {
            // The factor 1.33 matches the window's 4:3 shape. 100 instances give 10 x 1.33 = 13
            // columns after the cut; the minimum of 1 protects the divisions below.
            const int nColumns = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(nInstances)) * 1.33));
            for (int i = 0; i < nInstances; ++i) {
                auto* pAnimation = new zR_Animation("anim" + std::to_string(i));
                zR_DataTable table;
                table.SetString("res", "assets/bench/anim");
                // Instances fill the window row by row inside a 40 pixel margin. With 13 columns,
                // instance 14 is in column 1, row 1: x = 40 + 944 / 13 = 112 and y = 100. Rows
                // past the bottom wrap to the top instead of leaving the window: row 12 gives 720
                // % 688 = 32, so y = 72.
                table.SetFloat("pos_x", 40.0f + static_cast<float>((i % nColumns) * (kWidth - 80) / nColumns));
                table.SetFloat("pos_y", 40.0f + static_cast<float>((i / nColumns) * 60 % (kHeight - 80)));
                table.SetString("animfunc", "loop");
                table.SetBool("playing", true);
                pAnimation->Load(table);
                objects.AttachToOrigin(pAnimation);
                pAnimation->LoadGraphicTree();
                vAnimations.push_back(pAnimation);
            }
            engine.RunMainLoop();
            // Counted while the objects still exist, since DeleteChildren below leaves these
            // pointers dangling. An instance without a player, or one that has stopped, makes the
            // case fail, so a time that covers less work is not printed as a result.
            for (zR_Animation* pAnimation : vAnimations)
                result.nPlaying += (pAnimation->GetPlayer() && pAnimation->GetPlayer()->IsPlaying()) ? 1 : 0;
        }
        // The engine is shut down and let go of the application first; then the scene objects are
        // deleted, and only after them the resources they used are cleared.
        engine.Done();
        engine.SetApplication(nullptr);
        objects.GetOrigin()->DeleteChildren();
        resources.ClearUsedRes(true);
    }
    // The application lives outside the engine's block, so its frame records can still be read
    // here.
    return result.nPlaying == nInstances && result.Take(application);
}

bool WriteAssets(const fs::path& folder)
{
    fs::create_directories(folder);
    // Every byte is 255, an opaque white picture, so the colour lines of the animation show as
    // they are.
    std::vector<std::uint8_t> vPixels(16 * 16 * 4, 255);
    if (!zR_ImageHelper::WriteJpeg(vPixels.data(), 16, 16, (folder / "box.jpg").string()))
        return false;
    std::ofstream xml(folder / "anim.xml");
    xml << Definition();
    // A file that could not be opened or written leaves the stream in a failed state, which
    // becomes false here.
    return static_cast<bool>(xml);
}

} // namespace

// Instance counts may be given as arguments in place of the standard list.
int main(int argc, char** argv)
{
    EngineBenchSandbox sandbox("animation");
    if (!sandbox.IsReady()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    int nExit = 0;
    {
        zR_SdlPlatform sdl;
        zR_FileManager files;
        files.Init();
        RegisterAnimationObjectKinds();
        zR_AnimImpl_Complex::Register();
        if (!sdl.IsVideoReady() || !WriteAssets(sandbox.Assets() / "bench")) {
            std::fprintf(stderr, "no video or no assets\n");
            return 1;
        }
        SandboxPlatform platform(sdl);
        const std::vector<int> vCounts = CountsFromArguments(argc, argv, {1, 10, 25, 50, 100, 200, 400});
        std::printf("complex animation: %d objects x 10 keyframed lines per instance\n", kObjects);
        std::printf("%10s %8s %7s %11s %11s %16s\n", "instances", "objects", "frames", "median ms", "p99 ms",
                    "draw calls/frame");
        int nLargestMedian = 0;
        int nLargestP99 = 0;
        for (int nCount : vCounts) {
            CaseResult result;
            if (!RunCase(platform, nCount, result)) {
                std::printf("%10d  the engine did not run or an animation did not play\n", nCount);
                // One failed case ends the series: the larger counts are skipped and the program
                // exits with 1, but the summary still covers the rows before it.
                nExit = 1;
                break;
            }
            std::printf("%10d %8d %7d %11.2f %11.2f %16s\n", nCount, nCount * kObjects, result.nFrames,
                        result.dMedianMs, result.dP99Ms, result.DrawCalls().c_str());
            // Pushes each row out at once, so finished cases stay visible in a pipe or log while a
            // slow one runs.
            std::fflush(stdout);
            // Each count that fits replaces the one before, so the counts have to ascend for this
            // to be the largest. It stays 0 if none fits.
            if (result.dMedianMs <= kFrameBudgetMs)
                nLargestMedian = nCount;
            if (result.dP99Ms <= kFrameBudgetMs)
                nLargestP99 = nCount;
        }
        std::printf("largest instance count within %.1f ms: %d by the median, %d by the 99th percentile\n",
                    kFrameBudgetMs, nLargestMedian, nLargestP99);
    }
    return nExit;
}
