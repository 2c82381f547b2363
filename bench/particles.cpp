// Frame time of the whole engine with N live particles: one "partsys"
// object under "zr_origin" (curve-driven or attribute-driven), one 8 x 8
// texture, the engine's own main loop on the OpenGL device in an offscreen
// window. The effect emits its N particles during the warm-up frames and
// keeps them alive and moving, so every measured frame updates and draws N.
// For each N it prints the median and 99th-percentile frame time, the draw
// calls per frame (a handful whatever N is) and the median time of two phases
// of the frame on the main thread: the player's update and its draw (the
// vertices handed to the renderer); the rest of the frame is the renderer's
// flush, the device and the present. The CPU time per frame of the main
// thread and of the other threads (the rasteriser's) shows whether the two
// overlap: a frame much longer than the main thread's time while the others
// are not busy either means one waits for the other. Then the largest N
// within a 60 Hz frame per kind.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "anim/particles/particle_system.h"
#include "bench/cpu_time.h"
#include "bench/engine_bench_support.h"
#include "core/data/data_table.h"
#include "core/engine/application.h"
#include "core/engine/zerova_impl.h"
#include "core/files/file_manager.h"
#include "core/log.h"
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
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr float kStep = 1.0f / 60.0f;

std::string Key(const char* szCurve, double fValue)
{
    return std::string("<") + szCurve + "><p t=\"0\" v=\"" + std::to_string(fValue) + "\"/></" + szCurve + ">";
}

// The emitter's lifetime: exactly the age it has after ten steps, as the
// player sums it. The frame in which the age reaches the lifetime still emits
// a whole step's share, so a lifetime written a hair longer than ten steps
// (std::to_string's six decimals round 1/6 up) runs an eleventh frame and
// births a tenth more particles than asked for.
std::string TenStepLifetime()
{
    float fAge = 0.0f;
    for (int i = 0; i < 10; ++i)
        fAge += kStep;
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%.9g", static_cast<double>(fAge));
    return szText;
}

// Ten frames of births spread over the window, particles that outlive the run
// and drift in every direction.
std::string CurveEffect(int nParticles)
{
    return std::string("<ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" lifetime=\"") + TenStepLifetime() +
           "\" res=\"dot\">" + Key("part_count", nParticles) + Key("part_lifetime", 1000.0) +
           Key("scope_x", kWidth / 2) + Key("scope_y", kHeight / 2) + Key("spread", 6.283) + "<particles>" +
           Key("speed_x", 20.0) + Key("speed_y", 20.0) + Key("scale_x", 1.0) + Key("scale_y", 1.0) +
           Key("alpha", 1.0) + Key("color_r", 1.0) + Key("color_g", 1.0) + Key("color_b", 1.0) +
           Key("rotate_speed", 1.0) + "</particles></emit></ps>";
}

std::string AttributeEffect(int nParticles)
{
    return "<ps type=\"vell\"><emit res=\"assets/bench/dot\" lifetime=\"100000\" delay=\"0\" born_count=\"" +
           std::to_string(nParticles / 10) +
           "\" autooff=\"10\" pos_x_delta=\"512\" pos_y_delta=\"384\" speed_x_delta=\"0.5\" speed_y_delta=\"0.5\" "
           "speed_xf=\"1\" speed_yf=\"1\" scale_x=\"1\" scale_y=\"1\" alpha=\"1\" color_r=\"255\" color_g=\"255\" "
           "color_b=\"255\" rotate_speed=\"1\" rotatef=\"1\"/></ps>";
}

struct CaseResult : FrameFigures {
    int nLive = 0;
    double dUpdateMs = 0.0;
    double dDrawMs = 0.0;
    double dMainCpuMs = 0.0;
    double dOtherCpuMs = 0.0;
};

// The "partsys" object with a stopwatch on its update and its draw.
class TimedParticleSystem : public zR_ParticleSystem {
public:
    using zR_ParticleSystem::zR_ParticleSystem;

    void Process(const zR_FrameTime& frameTime) override
    {
        // Once a frame: the CPU time since the last frame, the main thread's
        // and everybody else's.
        const double dMain = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double dAll = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        if (m_dLastAll > 0.0) {
            m_vMainCpuMs.push_back(dMain - m_dLastMain);
            m_vOtherCpuMs.push_back((dAll - m_dLastAll) - (dMain - m_dLastMain));
        }
        m_dLastMain = dMain;
        m_dLastAll = dAll;
        const auto start = std::chrono::steady_clock::now();
        zR_ParticleSystem::Process(frameTime);
        m_vUpdateMs.push_back(Since(start));
    }
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override
    {
        const auto start = std::chrono::steady_clock::now();
        zR_ParticleSystem::DrawSelf(pRender, state);
        m_vDrawMs.push_back(Since(start));
    }
    // Medians of the last frames, those the application measures.
    double UpdateMs() const { return LastMedian(m_vUpdateMs); }
    double DrawMs() const { return LastMedian(m_vDrawMs); }
    double MainCpuMs() const { return LastMedian(m_vMainCpuMs); }
    double OtherCpuMs() const { return LastMedian(m_vOtherCpuMs); }

private:
    static double Since(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    static double LastMedian(const std::vector<double>& vMs)
    {
        const std::size_t nTake = std::min<std::size_t>(vMs.size(), FrameTimeApplication::kMeasuredFrames);
        return Percentile(std::vector<double>(vMs.end() - static_cast<std::ptrdiff_t>(nTake), vMs.end()), 0.5);
    }

    std::vector<double> m_vUpdateMs;
    std::vector<double> m_vDrawMs;
    std::vector<double> m_vMainCpuMs;
    std::vector<double> m_vOtherCpuMs;
    double m_dLastMain = 0.0;
    double m_dLastAll = 0.0;
};

bool RunCase(zR_Platform& platform, const std::string& sDefinition, CaseResult& result)
{
    {
        std::ofstream xml("assets/bench/effect.xml");
        xml << sDefinition;
    }
    zR_ResHub resources;
    zR_Texture_Impl::RegisterKind(resources);
    zR_ObjectHub objects;
    zR_Render_Impl::Factory renderFactory;
    zR_EngineSeams seams;
    seams.pScene = &objects;
    seams.pRenderFactory = &renderFactory;
    FrameTimeApplication application("particles bench", kWidth, kHeight);
    bool bRan = false;
    TimedParticleSystem* pSystem = nullptr;
    {
        Zerova_Impl engine(platform, seams);
        engine.SetMaxFPS(100000.0f);
        engine.SetFixedDT(kStep);
        if (engine.Init(&application) && engine.GetRender()) {
            pSystem = new TimedParticleSystem("effect");
            zR_DataTable table;
            table.SetString("res", "assets/bench/effect");
            table.SetFloat("pos_x", kWidth / 2.0f);
            table.SetFloat("pos_y", kHeight / 2.0f);
            pSystem->Load(table);
            objects.AttachToOrigin(pSystem);
            pSystem->LoadGraphicTree();
            engine.RunMainLoop();
            bRan = pSystem->GetPlayer() != nullptr;
            if (bRan) {
                result.nLive = pSystem->GetPlayer()->GetParticleCount();
                result.dUpdateMs = pSystem->UpdateMs();
                result.dDrawMs = pSystem->DrawMs();
                result.dMainCpuMs = pSystem->MainCpuMs();
                result.dOtherCpuMs = pSystem->OtherCpuMs();
            }
        }
        engine.Done();
        engine.SetApplication(nullptr);
        objects.GetOrigin()->DeleteChildren();
        resources.ClearUsedRes(true);
    }
    return bRan && result.Take(application);
}

bool WriteTexture(const fs::path& folder)
{
    fs::create_directories(folder);
    std::vector<std::uint8_t> vPixels(8 * 8 * 4, 255);
    return zR_ImageHelper::WriteJpeg(vPixels.data(), 8, 8, (folder / "dot.jpg").string());
}

} // namespace

// Particle counts may be given as arguments in place of the standard list.
int main(int argc, char** argv)
{
    EngineBenchSandbox sandbox("particles");
    if (!sandbox.IsReady()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    int nExit = 0;
    {
        zR_SdlPlatform sdl;
        zR_FileManager files;
        files.Init();
        RegisterParticleObjectKinds();
        if (!sdl.IsVideoReady() || !WriteTexture(sandbox.Assets() / "bench")) {
            std::fprintf(stderr, "no video or no texture\n");
            nExit = 1;
        } else {
            SandboxPlatform platform(sdl);
            const std::vector<int> vCounts =
                CountsFromArguments(argc, argv, {1000, 2000, 5000, 10000, 20000, 50000, 100000});
            struct Kind {
                const char* szName;
                std::string (*make)(int);
            };
            for (const Kind& kind : {Kind{"curve-driven", &CurveEffect}, Kind{"attribute-driven", &AttributeEffect}}) {
                std::printf("%s\n%10s %7s %11s %11s %16s %10s %10s %13s %14s\n", kind.szName, "particles", "frames",
                            "median ms", "p99 ms", "draw calls/frame", "update ms", "draw ms", "main cpu ms",
                            "other cpu ms");
                int nLargestMedian = 0;
                int nLargestP99 = 0;
                for (int nCount : vCounts) {
                    CaseResult result;
                    if (!RunCase(platform, kind.make(nCount), result)) {
                        std::printf("%10d  the engine did not run\n", nCount);
                        nExit = 1;
                        break;
                    }
                    std::printf("%10d %7d %11.2f %11.2f %16s %10.2f %10.2f %13.2f %14.2f\n", result.nLive,
                                result.nFrames, result.dMedianMs, result.dP99Ms, result.DrawCalls().c_str(),
                                result.dUpdateMs, result.dDrawMs, result.dMainCpuMs, result.dOtherCpuMs);
                    std::fflush(stdout);
                    if (result.dMedianMs <= kFrameBudgetMs)
                        nLargestMedian = result.nLive;
                    if (result.dP99Ms <= kFrameBudgetMs)
                        nLargestP99 = result.nLive;
                }
                std::printf("largest count within %.1f ms: %d by the median, %d by the 99th percentile\n\n",
                            kFrameBudgetMs, nLargestMedian, nLargestP99);
            }
        }
    }
    return nExit;
}
