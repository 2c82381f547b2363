// The renderer's CPU cost per sprite on the recording device: 10,000 sprites
// a frame from one atlas page (one draw call) and from eight textures taken
// in turn (a draw call per sprite), beside the bare cost of writing the same
// six vertices per sprite into a list. A batching regression shows as the
// atlas figure moving towards the alternating one, and in draw_calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/maths/draw_state.h"
#include "platform/recording/recording_device.h"
#include "scene/textures/generated_texture.h"
#include "scene/render/render_impl.h"
#include "scene/textures/texture.h"
#include "scene/render/vertex_list.h"

namespace {

constexpr int kSprites = 10000;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Sixteen 64 x 64 frames on one 256 x 256 page.
class AtlasTexture : public zR_Texture {
public:
    explicit AtlasTexture(zR_DevTexturePtr pPage) : m_pPage(std::move(pPage))
    {
        m_fWidth = m_fTexWidth = 256.0f;
        m_fHeight = m_fTexHeight = 256.0f;
    }
    bool Load(const std::string&) override { return true; }
    // The frame is centred on the sprite's origin, from -32 to 32 on both axes, which gives the
    // same corners as the bare vertex loop below.
    zR_Rect GetFrameRect(int) const override { return zR_Rect(-32.0f, -32.0f, 64.0f, 64.0f); }
    zR_Rect GetUVRect(int nFrame) const override
    {
        // The mask wraps any frame number onto the sixteen cells, so the sprite index can serve as
        // the frame. Frame 22 gives cell 6, column 2 and row 1, and so the UV origin (0.5, 0.25).
        const int nCell = nFrame & 15;
        return zR_Rect(static_cast<float>(nCell % 4) * 0.25f, static_cast<float>(nCell / 4) * 0.25f, 0.25f, 0.25f);
    }
    zR_DevTexturePtr GetDeviceTexture(int) const override { return m_pPage; }

private:
    zR_DevTexturePtr m_pPage;
};

// The states depend on the index alone, so the renderer benchmarks and the bare one work on
// identical input.
std::vector<zR_DrawState> MakeStates()
{
    std::vector<zR_DrawState> vStates(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        zR_DrawState& state = vStates[static_cast<size_t>(i)];
        state.m_nFrame = i;
        state.m_fAlpha = 0.5f + static_cast<float>(i % 5) * 0.1f;
        // Position and angle repeat with different periods, so neighbours differ in place and
        // rotation. Sprite 1000 lands at (1000, 232), turned by 280 degrees, which the factor
        // converts to radians.
        state.m_matWorld.SetTransform(static_cast<float>(i % kScreenWidth), static_cast<float>(i % kScreenHeight),
                                      static_cast<float>(i % 360) * 0.0174533f, 1.0f, 1.0f);
    }
    return vStates;
}

struct Scene {
    // Declared before pRender because the renderer is built on this device. Members are destroyed
    // in reverse order, so the device goes last.
    zR_RecordingDevice device{kScreenWidth, kScreenHeight};
    std::unique_ptr<zR_Render_Impl> pRender;
    std::vector<zR_DrawState> vStates = MakeStates();

    Scene()
    {
        zR_RenderDevice::SetCurrent(&device);
        pRender = std::make_unique<zR_Render_Impl>(device);
        pRender->Init(static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight));
    }
    ~Scene()
    {
        // The renderer is destroyed while its device is still the current one; only then is the
        // current pointer cleared.
        pRender.reset();
        zR_RenderDevice::SetCurrent(nullptr);
    }

    void Frame(const std::vector<zR_TexturePtr>& vTextures)
    {
        pRender->BeginFrame();
        pRender->BeginDraw();
        const size_t nTextures = vTextures.size();
        // The list must not be empty, since its size is the divisor. With one texture the index
        // stays 0; with eight, sprite 9 takes texture 1, so two sprites in a row do not share a
        // texture.
        for (size_t i = 0; i < vStates.size(); ++i)
            pRender->DrawSprite(vTextures[i % nTextures], vStates[i]);
        pRender->EndDraw();
        pRender->EndFrame();
    }
};

// The rate divides the sprite count by the measured time and the invert flag turns it over: 100
// iterations in 0.15 s are 1,000,000 sprites, or 150 ns for one.
void ReportPerSprite(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kSprites);
    // Printed as time per sprite (e.g. "150ns").
    state.counters["per_sprite"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSprites,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Kept apart from the per-sprite figure because the bare benchmark has no renderer whose draw
// calls could be counted.
void Report(benchmark::State& state)
{
    ReportPerSprite(state);
    state.counters["draw_calls"] = zR_Render::GetNumDrawCalls();
}

void Run(benchmark::State& state, Scene& scene, const std::vector<zR_TexturePtr>& vTextures)
{
    for (auto _ : state) {
        scene.Frame(vTextures);
        // The device's journal would otherwise grow without bound.
        state.PauseTiming();
        scene.device.ClearCalls();
        state.ResumeTiming();
    }
    Report(state);
}

void BM_SpritesOneAtlas(benchmark::State& state)
{
    // The scene is declared before the textures here and in the next benchmark, so the local
    // references to them are dropped while the device still exists.
    Scene scene;
    zR_DevTexturePtr pPage;
    scene.device.CreateTexture(256, 256, 1, 0, zR_DevFormat::A8R8G8B8, zR_DevPool::Managed, pPage);
    Run(state, scene, {std::make_shared<AtlasTexture>(pPage)});
}

void BM_SpritesEightTextures(benchmark::State& state)
{
    Scene scene;
    std::vector<zR_TexturePtr> vTextures;
    for (int i = 0; i < 8; ++i) {
        std::shared_ptr<zR_GeneratedTexture> pTexture = zR_GeneratedTexture::Create();
        const float afColor[3] = {static_cast<float>(i) / 8.0f, 0.5f, 1.0f};
        pTexture->Create(64, 64, afColor);
        vTextures.push_back(pTexture);
    }
    Run(state, scene, vTextures);
}

// The floor: the six vertices a sprite costs, written straight into a list.
void BM_BareVertexWrites(benchmark::State& state)
{
    const std::vector<zR_DrawState> vStates = MakeStates();
    zR_VertexList list;
    for (auto _ : state) {
        list.Clear();
        for (const zR_DrawState& sprite : vStates) {
            // The matrix is used with row vectors: a corner is multiplied into rows 0 and 1, and
            // the translation is added from row 3.
            const float(&m)[4][4] = sprite.m_matWorld.m;
            for (int nCorner = 0; nCorner < 6; ++nCorner) {
                // Corners 0, 1, 2 form one triangle and 3, 4, 5 the other. They run (-32,-32),
                // (32,-32), (-32,32), then (32,32), (-32,32), (32,-32), sharing the diagonal.
                const float fX = (nCorner == 1 || nCorner == 3 || nCorner == 5) ? 32.0f : -32.0f;
                const float fY = (nCorner == 2 || nCorner == 3 || nCorner == 4) ? 32.0f : -32.0f;
                list.AddVertex(fX * m[0][0] + fY * m[1][0] + m[3][0], fX * m[0][1] + fY * m[1][1] + m[3][1], 0.0f,
                               0.0f, 1.0f, 1.0f, 1.0f, sprite.m_fAlpha);
            }
        }
        // Passing the pointer on keeps the compiler from treating the written values as unused and
        // dropping the loop.
        benchmark::DoNotOptimize(list.GetValues().data());
    }
    ReportPerSprite(state);
}

} // namespace

BENCHMARK(BM_SpritesOneAtlas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpritesEightTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareVertexWrites)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
