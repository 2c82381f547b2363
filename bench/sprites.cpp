// Frame time of the whole engine with N moving sprites, on the OpenGL device
// in an offscreen window: the engine's own main loop, with the sprites under
// "zr_origin" moved every frame.
//
// The scene is the one a bunnymark-style peer draws: one 256 x 256 atlas of
// sixteen 64 x 64 cells, each an alpha disc, each sprite scaled to 8 px around
// the cell's centre, linear filtering, normal alpha blending, 1024 x 768.
//
// For each N it prints the median and 99th-percentile frame time, the draw
// calls per frame, the median split of a frame into update (process
// listeners, pointer test, scene update), draw (the renderer's frame) and
// present (swap, message pump and wait), and the CPU time per frame of the
// main thread and of the other threads (the rasteriser's). Then the largest N
// that stays within a 60 Hz frame. The draw calls must stay at a handful
// whatever N is: growth with N means the batching broke.
//
// "idle" runs an empty scene for 10 s at 60 Hz and prints the CPU share of one
// core and the mean and 99th-percentile error of the frame interval. Before it,
// 5 s of bare sleeps to a 60 Hz deadline on the platform's clock show how late
// this machine's timer wake-ups come: the frame wait spins only the last
// fraction of a millisecond, so a machine whose wake-ups come later than that
// (a virtual CPU that is slow to come back from halt) shows in the interval
// error, whatever the engine does.
//
// Run as the peer is run: SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=4 taskset -c 0-3.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/cpu_time.h"
#include "bench/engine_bench_support.h"
#include "core/engine/application.h"
#include "core/engine/zerova_impl.h"
#include "core/files/file_manager.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "platform/clock.h"
#include "platform/sdl/sdl_platform.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/sprite.h"
#include "scene/render/render.h"
#include "scene/render/render_impl.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/texture_impl.h"
#include "tests/support/sandbox_platform_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 300;
// A case stops early once its measured frames took this long.
constexpr double kCaseBudgetMs = 10000.0;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kIdleSeconds = 10.0;
constexpr double kWakeProbeSeconds = 5.0;
constexpr int kCellSize = 64;
constexpr int kCellsPerRow = 4;
constexpr float kSpriteSize = 8.0f;
const char* const kAtlas = "assets/bench/atlas";
// The sprites go in layers under "zr_origin", as a scene groups them.
constexpr int kSpritesPerLayer = 1000;

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Where the renderer's frame begins and ends.
struct FrameMarks {
    Clock::time_point drawBegin;
    Clock::time_point drawEnd;
};

class TimedRender : public zR_Render_Impl {
public:
    TimedRender(zR_RenderDevice& device, FrameMarks& marks) : zR_Render_Impl(device), m_marks(marks) {}
    void BeginFrame() override
    {
        m_marks.drawBegin = Clock::now();
        zR_Render_Impl::BeginFrame();
    }
    void EndFrame() override
    {
        zR_Render_Impl::EndFrame();
        m_marks.drawEnd = Clock::now();
    }

private:
    FrameMarks& m_marks;
};

class TimedRenderFactory : public zR_RenderFactorySeam {
public:
    explicit TimedRenderFactory(FrameMarks& marks) : m_marks(marks) {}
    std::unique_ptr<zR_RenderSeam> MakeRender(zR_Device& device) override
    {
        zR_RenderDevice* pDevice = device.GetRenderDevice();
        if (!pDevice)
            return nullptr;
        return std::make_unique<TimedRender>(*pDevice, m_marks);
    }

private:
    FrameMarks& m_marks;
};

struct Mover {
    zR_Sprite* pSprite;
    float fX;
    float fY;
    float fDx;
    float fDy;
};

// One frame, from one update's start to the next.
struct FrameSample {
    double dFrameMs = 0.0;
    double dUpdateMs = 0.0;
    double dDrawMs = 0.0;
    double dPresentMs = 0.0;
    double dMainCpuMs = 0.0;
    double dOtherCpuMs = 0.0;
    int nDrawCalls = 0;
};

// Moves every sprite each update and times the frames.
class BenchApplication : public zR_Application {
public:
    BenchApplication(std::vector<Mover>& vMovers, const FrameMarks& marks, int nMeasured, double dBudgetMs)
        : m_vMovers(vMovers), m_marks(marks), m_nMeasured(nMeasured), m_dBudgetMs(dBudgetMs)
    {
    }

    zR_DisplayMode GetStartDisplayMode() override
    {
        zR_DisplayMode mode;
        mode.fullscreen = false;
        mode.width = kWidth;
        mode.height = kHeight;
        mode.title = "sprites bench";
        return mode;
    }

    bool PreProcess(const zR_FrameTime&) override
    {
        const Clock::time_point now = Clock::now();
        const double dMainCpu = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double dAllCpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        if (m_nUpdates == kWarmUpFrames) {
            m_firstMeasured = now;
            m_dFirstCpuMs = dAllCpu;
        }
        if (m_nUpdates > kWarmUpFrames) {
            FrameSample sample;
            sample.dFrameMs = MsBetween(m_last, now);
            sample.dUpdateMs = MsBetween(m_last, m_marks.drawBegin);
            sample.dDrawMs = MsBetween(m_marks.drawBegin, m_marks.drawEnd);
            sample.dPresentMs = MsBetween(m_marks.drawEnd, now);
            sample.dMainCpuMs = dMainCpu - m_dLastMainCpuMs;
            sample.dOtherCpuMs = (dAllCpu - m_dLastAllCpuMs) - sample.dMainCpuMs;
            // Counted since the last frame began: the previous frame's batches.
            sample.nDrawCalls = zR_Render::GetNumDrawCalls();
            m_vSamples.push_back(sample);
            m_dMeasuredMs += sample.dFrameMs;
            m_dWallMs = MsBetween(m_firstMeasured, now);
            m_dCpuMs = dAllCpu - m_dFirstCpuMs;
        }
        m_last = now;
        m_dLastMainCpuMs = dMainCpu;
        m_dLastAllCpuMs = dAllCpu;
        ++m_nUpdates;
        if (static_cast<int>(m_vSamples.size()) >= m_nMeasured || m_dMeasuredMs > m_dBudgetMs)
            Zerova::GetInstance()->Quit();
        return true;
    }

    void PostProcess(const zR_FrameTime&) override
    {
        for (Mover& mover : m_vMovers) {
            mover.fX += mover.fDx;
            mover.fY += mover.fDy;
            if (mover.fX < 0.0f || mover.fX > kWidth)
                mover.fDx = -mover.fDx;
            if (mover.fY < 0.0f || mover.fY > kHeight)
                mover.fDy = -mover.fDy;
            mover.pSprite->SetPosXY(mover.fX, mover.fY);
        }
    }

    std::vector<FrameSample> m_vSamples;
    // From the first measured frame's start to the last one's.
    double m_dWallMs = 0.0;
    double m_dCpuMs = 0.0;

private:
    std::vector<Mover>& m_vMovers;
    const FrameMarks& m_marks;
    const int m_nMeasured;
    const double m_dBudgetMs;
    Clock::time_point m_last;
    Clock::time_point m_firstMeasured;
    double m_dLastMainCpuMs = 0.0;
    double m_dLastAllCpuMs = 0.0;
    double m_dFirstCpuMs = 0.0;
    int m_nUpdates = 0;
    double m_dMeasuredMs = 0.0;
};

template <typename Field>
double MedianOf(const std::vector<FrameSample>& vSamples, Field field)
{
    std::vector<double> vValues;
    vValues.reserve(vSamples.size());
    for (const FrameSample& sample : vSamples)
        vValues.push_back(sample.*field);
    return Percentile(vValues, 0.5);
}

template <typename Field>
double MeanOf(const std::vector<FrameSample>& vSamples, Field field)
{
    double dSum = 0.0;
    for (const FrameSample& sample : vSamples)
        dSum += sample.*field;
    return vSamples.empty() ? 0.0 : dSum / static_cast<double>(vSamples.size());
}

// Deterministic spread: the same scene on every run.
std::uint32_t NextRandom(std::uint32_t& nState)
{
    nState = nState * 1664525u + 1013904223u;
    return nState >> 8;
}

struct CaseResult {
    std::vector<FrameSample> vSamples;
    double dWallMs = 0.0;
    double dCpuMs = 0.0;
};

// Runs the engine with nSprites moving sprites; a frame rate of 0 runs unthrottled.
bool RunCase(zR_Platform& platform, int nSprites, float fMaxFps, int nMeasured, double dBudgetMs,
             CaseResult& result)
{
    zR_ResHub resources;
    zR_Texture_Impl::RegisterKind(resources);
    zR_FrameTexture::RegisterKind(resources);
    zR_ObjectHub objects;
    FrameMarks marks;
    TimedRenderFactory renderFactory(marks);
    zR_EngineSeams seams;
    seams.pScene = &objects;
    seams.pRenderFactory = &renderFactory;

    std::vector<Mover> vMovers;
    BenchApplication application(vMovers, marks, nMeasured, dBudgetMs);
    bool bRan = false;
    {
        Zerova_Impl engine(platform, seams);
        engine.SetMaxFPS(fMaxFps > 0.0f ? fMaxFps : 100000.0f);
        if (engine.Init(&application) && engine.GetRender()) {
            std::uint32_t nRandom = 12345u;
            vMovers.reserve(static_cast<std::size_t>(nSprites));
            const float fScale = kSpriteSize / static_cast<float>(kCellSize);
            zR_Object* pLayer = nullptr;
            for (int i = 0; i < nSprites; ++i) {
                if (i % kSpritesPerLayer == 0) {
                    pLayer = new zR_Object("layer_" + std::to_string(i / kSpritesPerLayer));
                    objects.AttachToOrigin(pLayer);
                }
                auto* pSprite = new zR_Sprite("sprite_" + std::to_string(i));
                pSprite->SetRes(kAtlas);
                pSprite->SetFrame(i % (kCellsPerRow * kCellsPerRow));
                pSprite->SetScale(fScale, fScale);
                Mover mover{pSprite, static_cast<float>(NextRandom(nRandom) % kWidth),
                            static_cast<float>(NextRandom(nRandom) % kHeight),
                            static_cast<float>(NextRandom(nRandom) % 9) - 4.0f,
                            static_cast<float>(NextRandom(nRandom) % 9) - 4.0f};
                pSprite->SetPosXY(mover.fX, mover.fY);
                pLayer->Attach(pSprite);
                vMovers.push_back(mover);
            }
            engine.RunMainLoop();
            bRan = true;
        }
        engine.Done();
        engine.SetApplication(nullptr);
        // The sprites' textures belong to this engine's device.
        objects.GetOrigin()->DeleteChildren();
        resources.ClearUsedRes(true);
    }
    if (!bRan || application.m_vSamples.empty())
        return false;
    result.vSamples = std::move(application.m_vSamples);
    result.dWallMs = application.m_dWallMs;
    result.dCpuMs = application.m_dCpuMs;
    return true;
}

// The atlas page as a PNG with alpha: a disc in each cell, its edge smoothed
// over a pixel, each cell in a colour of its own.
bool WriteAtlas(const fs::path& folder)
{
    fs::create_directories(folder);
    const int nPage = kCellSize * kCellsPerRow;
    zR_FixtureImage image;
    image.nWidth = nPage;
    image.nHeight = nPage;
    image.vRgba.assign(static_cast<std::size_t>(nPage) * nPage * 4, 0);
    const float fRadius = kCellSize / 2.0f - 1.0f;
    for (int y = 0; y < nPage; ++y) {
        for (int x = 0; x < nPage; ++x) {
            const int nCell = (y / kCellSize) * kCellsPerRow + x / kCellSize;
            const float fDx = static_cast<float>(x % kCellSize) + 0.5f - kCellSize / 2.0f;
            const float fDy = static_cast<float>(y % kCellSize) + 0.5f - kCellSize / 2.0f;
            const float fCoverage = std::clamp(fRadius - std::sqrt(fDx * fDx + fDy * fDy) + 0.5f, 0.0f, 1.0f);
            std::uint8_t* p = image.At(x, y);
            p[0] = static_cast<std::uint8_t>(64 + nCell * 12);
            p[1] = static_cast<std::uint8_t>(255 - nCell * 12);
            p[2] = static_cast<std::uint8_t>(128 + (nCell % 4) * 32);
            p[3] = static_cast<std::uint8_t>(fCoverage * 255.0f + 0.5f);
        }
    }
    if (!zR_ImageWriter::WriteFile((folder / "page.png").string(), zR_ImageWriter::Png(image)))
        return false;
    std::ofstream xml(folder / "atlas.xml");
    xml << "<?xml version=\"1.0\"?>\n<frametexture>\n";
    for (int i = 0; i < kCellsPerRow * kCellsPerRow; ++i) {
        xml << "  <frame texture=\"page\" left=\"" << (i % kCellsPerRow) * kCellSize << "\" top=\""
            << (i / kCellsPerRow) * kCellSize << "\" widht=\"" << kCellSize << "\" height=\"" << kCellSize
            << "\" x=\"" << kCellSize / 2 << "\" y=\"" << kCellSize / 2 << "\"/>\n";
    }
    xml << "</frametexture>\n";
    return static_cast<bool>(xml);
}

bool RunSpriteCases(zR_Platform& platform, const std::vector<int>& vCounts)
{
    std::printf("%8s %6s %9s %8s %6s %9s %9s %9s %9s %9s\n", "sprites", "frames", "median", "p99", "calls",
                "update", "draw", "present", "main cpu", "other cpu");
    std::printf("%8s %6s %9s %8s %6s %9s %9s %9s %9s %9s\n", "", "", "ms", "ms", "/frame", "ms", "ms", "ms",
                "ms/frame", "ms/frame");
    int nLargestMedian = 0;
    int nLargestP99 = 0;
    for (int nSprites : vCounts) {
        CaseResult result;
        if (!RunCase(platform, nSprites, 0.0f, kMeasuredFrames, kCaseBudgetMs, result)) {
            std::printf("%8d  the engine did not run\n", nSprites);
            return false;
        }
        const std::vector<FrameSample>& v = result.vSamples;
        std::vector<double> vFrames;
        int nMinCalls = v.front().nDrawCalls;
        int nMaxCalls = nMinCalls;
        for (const FrameSample& sample : v) {
            vFrames.push_back(sample.dFrameMs);
            nMinCalls = std::min(nMinCalls, sample.nDrawCalls);
            nMaxCalls = std::max(nMaxCalls, sample.nDrawCalls);
        }
        const double dMedian = Percentile(vFrames, 0.5);
        const double dP99 = Percentile(vFrames, 0.99);
        char szCalls[32];
        if (nMinCalls == nMaxCalls)
            std::snprintf(szCalls, sizeof szCalls, "%d", nMinCalls);
        else
            std::snprintf(szCalls, sizeof szCalls, "%d..%d", nMinCalls, nMaxCalls);
        std::printf("%8d %6zu %9.2f %8.2f %6s %9.2f %9.2f %9.2f %9.2f %9.2f\n", nSprites, v.size(), dMedian, dP99,
                    szCalls, MedianOf(v, &FrameSample::dUpdateMs), MedianOf(v, &FrameSample::dDrawMs),
                    MedianOf(v, &FrameSample::dPresentMs), MeanOf(v, &FrameSample::dMainCpuMs),
                    MeanOf(v, &FrameSample::dOtherCpuMs));
        std::fflush(stdout);
        if (dMedian <= kFrameBudgetMs)
            nLargestMedian = nSprites;
        if (dP99 <= kFrameBudgetMs)
            nLargestP99 = nSprites;
    }
    std::printf("largest N within %.1f ms: %d by the median, %d by the 99th percentile\n", kFrameBudgetMs,
                nLargestMedian, nLargestP99);
    return true;
}

// How late absolute sleeps to a deadline that advances by the period wake up,
// in milliseconds, one sample per sleep.
std::vector<double> ProbeWakeUps(zR_Clock& clock, double dPeriodMs, int nSleeps)
{
    std::vector<double> vLate;
    vLate.reserve(static_cast<size_t>(nSleeps));
    double dDeadline = static_cast<double>(clock.GetMicroseconds()) / 1000.0 + dPeriodMs;
    for (int i = 0; i < nSleeps; ++i) {
        clock.SleepUntil(static_cast<uint64_t>(dDeadline * 1000.0));
        vLate.push_back(static_cast<double>(clock.GetMicroseconds()) / 1000.0 - dDeadline);
        dDeadline += dPeriodMs;
    }
    return vLate;
}

bool RunIdle(zR_Platform& platform)
{
    const double dPeriodMs = 1000.0 / 60.0;
    const int nFrames = static_cast<int>(kIdleSeconds * 60.0);
    const std::vector<double> vLate = ProbeWakeUps(platform.GetClock(), dPeriodMs, static_cast<int>(kWakeProbeSeconds * 60.0));
    std::printf("timer wake-ups of this machine, %zu bare sleeps at 60 Hz\n", vLate.size());
    std::printf("  late median          %8.3f ms\n", Percentile(vLate, 0.5));
    std::printf("  late p99             %8.3f ms\n", Percentile(vLate, 0.99));
    std::printf("  late max             %8.3f ms\n", Percentile(vLate, 1.0));

    CaseResult result;
    if (!RunCase(platform, 0, 60.0f, nFrames, kIdleSeconds * 2000.0, result)) {
        std::printf("idle: the engine did not run\n");
        return false;
    }
    std::vector<double> vErrors;
    double dSum = 0.0;
    double dIntervals = 0.0;
    for (const FrameSample& sample : result.vSamples) {
        vErrors.push_back(std::fabs(sample.dFrameMs - dPeriodMs));
        dSum += vErrors.back();
        dIntervals += sample.dFrameMs;
    }
    const double dCount = static_cast<double>(vErrors.size());
    std::printf("idle at 60 Hz, %zu frames over %.2f s\n", vErrors.size(), result.dWallMs / 1000.0);
    std::printf("  rate                 %8.3f Hz\n", dCount * 1000.0 / dIntervals);
    std::printf("  cpu                  %8.1f %% of one core\n", 100.0 * result.dCpuMs / result.dWallMs);
    std::printf("  interval error mean  %8.3f ms\n", dSum / dCount);
    std::printf("  interval error p99   %8.3f ms\n", Percentile(vErrors, 0.99));
    std::printf("  interval error max   %8.3f ms\n", Percentile(vErrors, 1.0));
    return true;
}

} // namespace

// Sprite counts may be given as arguments in place of the standard list;
// "idle" runs the pacing case instead.
int main(int argc, char** argv)
{
    // No display needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    char szPattern[] = "/tmp/zerova_bench_sprites_XXXXXX";
    const char* szRoot = mkdtemp(szPattern);
    if (!szRoot) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const fs::path root = szRoot;
    const fs::path previous = fs::current_path();
    fs::create_directories(root / "install" / "assets");
    fs::current_path(root / "install");
    // The engine's log goes into the sandbox, not the user's data folder.
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);

    // Errors show on the console; the log file goes with the sandbox.
    SetLogSink([](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });

    const bool bIdle = argc > 1 && std::string_view(argv[1]) == "idle";
    std::vector<int> vCounts = {1000, 2000, 5000, 10000, 15000, 20000, 30000, 50000};
    if (argc > 1 && !bIdle) {
        vCounts.clear();
        for (int i = 1; i < argc; ++i)
            vCounts.push_back(std::atoi(argv[i]));
    }

    int nExit = 0;
    {
        zR_SdlPlatform sdl;
        zR_FileManager files;
        files.Init();
        if (!sdl.IsVideoReady() || !WriteAtlas(root / "install" / "assets" / "bench")) {
            std::fprintf(stderr, "no video or no atlas\n");
            nExit = 1;
        } else {
            SandboxPlatform platform(sdl);
            const bool bRan = bIdle ? RunIdle(platform) : RunSpriteCases(platform, vCounts);
            nExit = bRan ? 0 : 1;
        }
    }
    fs::current_path(previous);
    std::error_code error;
    fs::remove_all(root, error);
    return nExit;
}
