// Frame time of the whole engine with N moving sprites: one atlas page, the
// sprites under "zr_origin" moved every frame, the engine's own main loop on
// the OpenGL device in an offscreen window. For each N it prints the median
// and 99th-percentile frame time and the draw calls per frame, then the
// largest N that stays within a 60 Hz frame. The draw calls must stay at a
// handful whatever N is: growth with N means the batching broke.
//
// A frame is the time between two consecutive application updates, so it
// holds the update, the scene's pointer hit test, the drawing and the present.
// The sprites are 16 x 16 frames spread over a 1024 x 768 window.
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

#include "core/engine/application.h"
#include "core/files/file_manager.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "core/engine/zerova_impl.h"
#include "platform/sdl/sdl_platform.h"
#include "tests/support/sandbox_platform_support.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/image_decode.h"
#include "scene/objects/object_hub.h"
#include "scene/render/render.h"
#include "scene/render/render_impl.h"
#include "scene/objects/object.h"
#include "scene/objects/sprite.h"
#include "scene/textures/texture_impl.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kWarmUpFrames = 5;
constexpr int kMeasuredFrames = 60;
// A case stops early once its measured frames took this long.
constexpr double kCaseBudgetMs = 15000.0;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
// Sixteen 16 x 16 frames on one 64 x 64 page.
constexpr int kFrameSize = 16;
constexpr int kFramesPerRow = 4;
const char* const kAtlas = "assets/bench/atlas";
// The sprites go in layers under "zr_origin", as a scene groups them.
constexpr int kSpritesPerLayer = 1000;

struct Mover {
    zR_Sprite* pSprite;
    float fX;
    float fY;
    float fDx;
    float fDy;
};

// Moves every sprite each update and times the frames.
class BenchApplication : public zR_Application {
public:
    explicit BenchApplication(std::vector<Mover>& vMovers) : m_vMovers(vMovers) {}

    zR_DisplayMode GetStartDisplayMode() override
    {
        zR_DisplayMode mode;
        mode.fullscreen = false;
        mode.width = kWidth;
        mode.height = kHeight;
        mode.title = "sprites bench";
        return mode;
    }

    void PostProcess(const zR_FrameTime&) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_nUpdates > kWarmUpFrames) {
            const double dMs = std::chrono::duration<double, std::milli>(now - m_last).count();
            m_vFrameMs.push_back(dMs);
            m_dMeasuredMs += dMs;
            // Counted since the last frame began: the previous frame's batches.
            m_vDrawCalls.push_back(zR_Render::GetNumDrawCalls());
        }
        m_last = now;
        ++m_nUpdates;
        if (static_cast<int>(m_vFrameMs.size()) >= kMeasuredFrames || m_dMeasuredMs > kCaseBudgetMs) {
            Zerova::GetInstance()->Quit();
            return;
        }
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

    std::vector<double> m_vFrameMs;
    std::vector<int> m_vDrawCalls;

private:
    std::vector<Mover>& m_vMovers;
    std::chrono::steady_clock::time_point m_last;
    int m_nUpdates = 0;
    double m_dMeasuredMs = 0.0;
};

struct CaseResult {
    int nSprites = 0;
    int nFrames = 0;
    double dMedianMs = 0.0;
    double dP99Ms = 0.0;
    int nMinDrawCalls = 0;
    int nMaxDrawCalls = 0;
};

double Percentile(std::vector<double> vValues, double fFraction)
{
    if (vValues.empty())
        return 0.0;
    std::sort(vValues.begin(), vValues.end());
    const std::size_t nIndex = static_cast<std::size_t>(fFraction * static_cast<double>(vValues.size() - 1) + 0.5);
    return vValues[std::min(nIndex, vValues.size() - 1)];
}

// Deterministic spread: the same scene on every run.
std::uint32_t NextRandom(std::uint32_t& nState)
{
    nState = nState * 1664525u + 1013904223u;
    return nState >> 8;
}

bool RunCase(zR_Platform& platform, int nSprites, CaseResult& result)
{
    zR_ResHub resources;
    zR_Texture_Impl::RegisterKind(resources);
    zR_FrameTexture::RegisterKind(resources);
    zR_ObjectHub objects;
    zR_Render_Impl::Factory renderFactory;
    zR_EngineSeams seams;
    seams.pScene = &objects;
    seams.pRenderFactory = &renderFactory;

    std::vector<Mover> vMovers;
    BenchApplication application(vMovers);
    bool bRan = false;
    {
        Zerova_Impl engine(platform, seams);
        engine.SetMaxFPS(100000.0f);
        if (engine.Init(&application) && engine.GetRender()) {
            std::uint32_t nRandom = 12345u;
            vMovers.reserve(static_cast<std::size_t>(nSprites));
            zR_Object* pLayer = nullptr;
            for (int i = 0; i < nSprites; ++i) {
                if (i % kSpritesPerLayer == 0) {
                    pLayer = new zR_Object("layer_" + std::to_string(i / kSpritesPerLayer));
                    objects.AttachToOrigin(pLayer);
                }
                auto* pSprite = new zR_Sprite("sprite_" + std::to_string(i));
                pSprite->SetRes(kAtlas);
                pSprite->SetFrame(i % (kFramesPerRow * kFramesPerRow));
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
    if (!bRan || application.m_vFrameMs.empty())
        return false;
    result.nSprites = nSprites;
    result.nFrames = static_cast<int>(application.m_vFrameMs.size());
    result.dMedianMs = Percentile(application.m_vFrameMs, 0.5);
    result.dP99Ms = Percentile(application.m_vFrameMs, 0.99);
    const auto range = std::minmax_element(application.m_vDrawCalls.begin(), application.m_vDrawCalls.end());
    result.nMinDrawCalls = *range.first;
    result.nMaxDrawCalls = *range.second;
    return true;
}

// The atlas page as a JPEG (the scene library writes those), its frames in a grid.
bool WriteAtlas(const fs::path& folder)
{
    fs::create_directories(folder);
    const int nPage = kFrameSize * kFramesPerRow;
    std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(nPage) * nPage * 4);
    for (int y = 0; y < nPage; ++y) {
        for (int x = 0; x < nPage; ++x) {
            std::uint8_t* p = vPixels.data() + (static_cast<std::size_t>(y) * nPage + x) * 4;
            const int nCell = (y / kFrameSize) * kFramesPerRow + x / kFrameSize;
            p[0] = static_cast<std::uint8_t>(nCell * 16);
            p[1] = static_cast<std::uint8_t>(255 - nCell * 16);
            p[2] = static_cast<std::uint8_t>(128 + (x % kFrameSize) * 8);
            p[3] = 255;
        }
    }
    if (!zR_ImageHelper::WriteJpeg(vPixels.data(), nPage, nPage, (folder / "page.jpg").string()))
        return false;
    std::ofstream xml(folder / "atlas.xml");
    xml << "<?xml version=\"1.0\"?>\n<frametexture>\n";
    for (int i = 0; i < kFramesPerRow * kFramesPerRow; ++i) {
        xml << "  <frame texture=\"page\" left=\"" << (i % kFramesPerRow) * kFrameSize << "\" top=\""
            << (i / kFramesPerRow) * kFrameSize << "\" widht=\"" << kFrameSize << "\" height=\"" << kFrameSize
            << "\" x=\"" << kFrameSize / 2 << "\" y=\"" << kFrameSize / 2 << "\"/>\n";
    }
    xml << "</frametexture>\n";
    return static_cast<bool>(xml);
}

} // namespace

// Sprite counts may be given as arguments in place of the standard list.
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
            std::printf("%8s %7s %11s %11s %16s\n", "sprites", "frames", "median ms", "p99 ms", "draw calls/frame");
            int nLargestMedian = 0;
            int nLargestP99 = 0;
            std::vector<int> vCounts = {1000, 2000, 5000, 10000, 20000, 50000, 100000};
            if (argc > 1) {
                vCounts.clear();
                for (int i = 1; i < argc; ++i)
                    vCounts.push_back(std::atoi(argv[i]));
            }
            for (int nSprites : vCounts) {
                CaseResult result;
                if (!RunCase(platform, nSprites, result)) {
                    std::printf("%8d  the engine did not run\n", nSprites);
                    nExit = 1;
                    break;
                }
                char szCalls[32];
                if (result.nMinDrawCalls == result.nMaxDrawCalls)
                    std::snprintf(szCalls, sizeof szCalls, "%d", result.nMinDrawCalls);
                else
                    std::snprintf(szCalls, sizeof szCalls, "%d..%d", result.nMinDrawCalls, result.nMaxDrawCalls);
                std::printf("%8d %7d %11.2f %11.2f %16s\n", result.nSprites, result.nFrames, result.dMedianMs,
                            result.dP99Ms, szCalls);
                std::fflush(stdout);
                if (result.dMedianMs <= kFrameBudgetMs)
                    nLargestMedian = nSprites;
                if (result.dP99Ms <= kFrameBudgetMs)
                    nLargestP99 = nSprites;
            }
            std::printf("largest N within %.1f ms: %d by the median, %d by the 99th percentile\n", kFrameBudgetMs,
                        nLargestMedian, nLargestP99);
        }
    }
    fs::current_path(previous);
    std::error_code error;
    fs::remove_all(root, error);
    return nExit;
}
