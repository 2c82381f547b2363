// What baking a group saves: a bake container holding 500 sprites drawn
// every frame as they are, then drawn as the one window-size texture it baked,
// on the OpenGL device in an offscreen window. Each case prints the median
// and 90th-percentile frame time (the renderer's frame and the swap) and the
// draw calls per frame; the last line is the ratio of the two medians.
//
// Run as: SDL_VIDEODRIVER=offscreen ./bench_bake
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "core/data/data_table.h"
#include "core/engine/display_mode.h"
#include "core/engine/engine_seams.h"
#include "core/engine/zerova.h"
#include "game/kinds/bake_container.h"
#include "platform/gl/gl_device.h"
#include "platform/sdl/sdl_platform.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/sprite.h"
#include "scene/render/render.h"
#include "scene/render/render_impl.h"
#include "scene/textures/generated_texture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 500;
constexpr int kTextures = 4;
// Frames drawn before timing begins, so first-use costs stay out of the 300 that are measured.
constexpr int kWarmUp = 30;
constexpr int kFrames = 300;

using Clock = std::chrono::steady_clock;

// An engine whose loop and render hooks do nothing: main hands it a finished renderer through
// UseRender, which takes ownership, and Measure calls Draw directly. The display mode is set at
// construction, before any renderer is attached.
class BenchEngine : public Zerova {
public:
    explicit BenchEngine(const zR_EngineSeams& seams) : Zerova(seams)
    {
        zR_DisplayMode mode;
        mode.width = kWidth;
        mode.height = kHeight;
        SetDisplayMode(mode);
    }
    void RunMainLoop() override {}
    void CreateRender() override {}
    void OnReleaseRender() override {}
    void UseRender(std::unique_ptr<zR_RenderSeam> pRender) { SetRenderSeam(std::move(pRender)); }
};

struct Figures {
    double dMedianMs = 0.0;
    double dP90Ms = 0.0;
    int nDrawCalls = 0;
};

// Draws the scene as it stands, with no hub update between frames, so the group and the baked
// picture are timed on drawing alone. The samples are sorted for the percentiles, which loses
// their order in time.
Figures Measure(BenchEngine& engine, zR_Device& device)
{
    std::vector<double> vMs;
    int nDrawCalls = 0;
    for (int i = 0; i < kWarmUp + kFrames; ++i) {
        const Clock::time_point start = Clock::now();
        engine.Draw();
        // Read straight after Draw, so it covers that frame's drawing; the value of the last frame
        // is the one reported.
        nDrawCalls = zR_Render::GetNumDrawCalls();
        device.Present();
        if (i >= kWarmUp)
            vMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(vMs.begin(), vMs.end());
    Figures figures;
    figures.dMedianMs = vMs[vMs.size() / 2];
    // With 300 samples this is index 270, which leaves 29 slower frames above it. Multiplying
    // before dividing matters in integer arithmetic, as 9 / 10 alone would be 0.
    figures.dP90Ms = vMs[vMs.size() * 9 / 10];
    figures.nDrawCalls = nDrawCalls;
    return figures;
}

void Print(const char* szName, const Figures& figures)
{
    std::printf("%-8s median %.3f ms  p90 %.3f ms  draw calls %d\n", szName, figures.dMedianMs, figures.dP90Ms,
                figures.nDrawCalls);
}

} // namespace

int main()
{
    // SDL reads this hint when its video part starts, so it has to be set before the platform is
    // created.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    zR_SdlPlatform platform;
    std::unique_ptr<zR_Window> pWindow = platform.CreateAppWindow(false, kWidth, kHeight, "bench bake");
    // Each step passes a null on to the next, so the single check of pRenderDevice covers a
    // missing window, a missing device and a missing render device.
    std::unique_ptr<zR_Device> pDevice = pWindow ? platform.CreateDevice(*pWindow, false, kWidth, kHeight) : nullptr;
    zR_RenderDevice* pRenderDevice = pDevice ? pDevice->GetRenderDevice() : nullptr;
    if (!pRenderDevice) {
        std::printf("no OpenGL device: %s\n", SDL_GetError());
        return 1;
    }
    zR_RenderDevice::SetCurrent(pRenderDevice);

    {
        // The block ends the lives of the hub, engine, renderer and textures while the render
        // device is still current and its owner still exists; only then is the current device
        // reset.
        zR_ObjectHub hub;
        zR_EngineSeams seams;
        seams.pScene = &hub;
        BenchEngine engine(seams);
        auto pRender = std::make_unique<zR_Render_Impl>(*pRenderDevice);
        pRender->Init(static_cast<float>(kWidth), static_cast<float>(kHeight));
        engine.UseRender(std::move(pRender));
        hub.GetOrigin()->LoadGraphicTree();

        std::vector<zR_TexturePtr> vTextures;
        for (int i = 0; i < kTextures; ++i) {
            std::shared_ptr<zR_GeneratedTexture> pTexture = zR_GeneratedTexture::Create();
            const float afColor[3] = {0.2f * static_cast<float>(i + 1), 0.5f, 1.0f - 0.2f * static_cast<float>(i)};
            pTexture->Create(32, 32, afColor);
            vTextures.push_back(pTexture);
        }

        // The container sits in the middle of the window; its content spreads
        // the sprites over the window, textures taken in turn as a scene mixes them.
        auto* pBox = new zA_BakeContainer();
        pBox->SetPos(kWidth / 2.0f, kHeight / 2.0f, 0.0f);
        hub.AttachToOrigin(pBox);
        auto* pGroup = new zR_Object();
        pBox->Attach(pGroup);
        for (int i = 0; i < kSprites; ++i) {
            auto* pSprite = new zR_Sprite();
            pSprite->SetTexture(vTextures[static_cast<size_t>(i % kTextures)]);
            // The multipliers scatter the sprites over the window without random numbers, so each
            // run draws the same scene. Sprite 100 gets x = 3700 % 1024 - 512 = 116, y = 5300 %
            // 768 - 384 = 308 and depth 100 % 7 = 2.
            pSprite->SetPos(static_cast<float>((i * 37) % kWidth - kWidth / 2),
                            static_cast<float>((i * 53) % kHeight - kHeight / 2), static_cast<float>(i % 7));
            // The factor turns degrees into radians; each sprite is turned one degree further than
            // the one before.
            pSprite->SetAngle(static_cast<float>(i % 360) * 0.0174533f);
            pGroup->Attach(pSprite);
        }
        const zR_FrameTime frame(1.0f / 60.0f, 1.0f / 60.0f, 0.0f);
        // Runs once before the first measurement, which itself only draws.
        hub.Update(frame);

        const Figures group = Measure(engine, *pDevice);
        Print("group", group);

        zR_DataTable bake;
        // The switch is loaded into the same container after the group has been timed, so both
        // cases show the same sprites.
        bake.WriteInt("bake", 1);
        pBox->Load(bake);
        hub.Update(frame);
        // This update and draw come before the state is checked and before the second measurement,
        // so the work of baking is in neither figure.
        engine.Draw();
        // Without a valid bake the second measurement would not time the baked texture, and the
        // ratio would mean nothing.
        if (!pBox->GetBakeState().m_bValid) {
            std::printf("the bake failed\n");
            return 1;
        }
        const Figures baked = Measure(engine, *pDevice);
        Print("baked", baked);
        std::printf("ratio    group / baked %.2f\n", group.dMedianMs / baked.dMedianMs);
        // Deletes the container with its sprites while the engine and its renderer still exist.
        hub.GetOrigin()->DeleteChildren();
    }
    zR_RenderDevice::SetCurrent(nullptr);
    return 0;
}
