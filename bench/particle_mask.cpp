// What a masked emitter costs per particle: a curve-driven effect whose one
// emitter places its particles on the solid pixels of a 256 x 256 PNG mask
// (a disc, about four pixels in five solid), updated frame by frame without
// drawing, beside the same emitter with its mask tested through an identity
// draw state (a matrix inverted for every particle, as masks were tested
// before) and without its mask. Each row is a rate of births and a particle
// lifetime; it prints the particles kept alive, the median processor time
// of a frame's update and that time per particle born in the frame. The
// three run in turns, five times each, and the fastest run of each is
// printed: the machine's noise only adds time.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "anim/particles/part_sys_rnd.h"
#include "bench/cpu_time.h"
#include "bench/engine_bench_support.h"
#include "bench/percentile.h"
#include "core/files/file_manager.h"
#include "platform/recording/recording_device.h"
#include "scene/textures/texture_impl.h"
#include "tools/fixtures/image_writer.h"

namespace {

constexpr int kMaskSide = 256;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 90;
constexpr int kMeasuredFrames = 60;
constexpr int kRuns = 5;

std::string Key(const char* szCurve, double fValue)
{
    return std::string("<") + szCurve + "><p t=\"0\" v=\"" + std::to_string(fValue) + "\"/></" + szCurve + ">";
}

// A looping emitter of a second's lifetime: fRate particles a second.
std::string Effect(double fRate, double fLifetime, bool bMasked)
{
    return std::string("<ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" loop=\"1\" lifetime=\"1\">") +
           (bMasked ? "<delta/><mask res=\"disc\"/>" : "") + Key("part_count", fRate) +
           Key("part_lifetime", fLifetime) + Key("scope_x", kMaskSide / 2) + Key("scope_y", kMaskSide / 2) +
           "<particles>" + Key("speed_x", 20.0) + Key("scale_x", 1.0) + Key("scale_y", 1.0) + Key("alpha", 1.0) +
           "</particles></emit></ps>";
}

bool WriteMask(const std::string& sPath)
{
    zR_FixtureImage image = zR_ImageWriter::MakeSolid(kMaskSide, kMaskSide, 0xFFFFFF);
    const int nCentre = kMaskSide / 2;
    for (int y = 0; y < kMaskSide; ++y) {
        for (int x = 0; x < kMaskSide; ++x) {
            const int dx = x - nCentre;
            const int dy = y - nCentre;
            image.At(x, y)[3] = dx * dx + dy * dy < nCentre * nCentre ? 255 : 0;
        }
    }
    return zR_ImageWriter::WriteFile(sPath, zR_ImageWriter::Png(image));
}

// The mask as hit tests through a draw state see it.
class DrawStateMask : public zR_Texture_Impl {
public:
    bool HitTestLocal(float fX, float fY, int nFrame) const override
    {
        zR_DrawState identity;
        identity.m_nFrame = nFrame;
        return HitTest(fX, fY, identity);
    }
};

struct Figures {
    int nAlive = 0;
    double dFrameMs = 0.0;
    double dBornPerFrame = 0.0;
};

Figures Run(double fRate, double fLifetime, const zR_TexturePtr& pMask)
{
    tinyxml2::XMLDocument document;
    document.Parse(Effect(fRate, fLifetime, pMask != nullptr).c_str());
    zR_PartSysImpl_Rnd system(false);
    system.LoadXml(document.FirstChildElement("ps"));
    if (pMask)
        system.GetEmitters()[0].m_mask.m_pTexture = pMask;
    const zR_FrameTime frameTime(kStep, kStep, 0.0f);
    for (int i = 0; i < kWarmUpFrames; ++i)
        system.Update(frameTime);
    std::vector<double> vMs;
    for (int i = 0; i < kMeasuredFrames; ++i) {
        const double dStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        system.Update(frameTime);
        vMs.push_back(CpuMs(CLOCK_THREAD_CPUTIME_ID) - dStart);
    }
    Figures figures;
    figures.nAlive = system.GetParticleCount();
    figures.dFrameMs = Percentile(vMs, 0.5);
    figures.dBornPerFrame = fRate * kStep;
    return figures;
}

} // namespace

int main()
{
    EngineBenchSandbox sandbox("particle_mask");
    if (!sandbox.IsReady() || !WriteMask((sandbox.Assets() / "disc.png").string())) {
        std::fprintf(stderr, "no temporary folder or no mask\n");
        return 1;
    }
    zR_FileManager files;
    files.Init();
    zR_RecordingDevice device(64, 48);
    zR_RenderDevice::SetCurrent(&device);
    auto pMask = std::make_shared<zR_Texture_Impl>();
    auto pDrawStateMask = std::make_shared<DrawStateMask>();
    if (!pMask->Load("assets/disc") || !pDrawStateMask->Load("assets/disc")) {
        std::fprintf(stderr, "the mask did not load\n");
        zR_RenderDevice::SetCurrent(nullptr);
        return 1;
    }
    struct Row {
        double fRate;
        double fLifetime;
    };
    std::printf("%10s %10s %16s %15s %20s %19s %18s %17s\n", "alive", "born/frame", "masked ms/frame",
                "masked ns/born", "draw state ms/frame", "draw state ns/born", "unmasked ms/frame",
                "unmasked ns/born");
    for (const Row& row : {Row{100000.0, 0.95}, Row{300000.0, 0.1}, Row{30000.0, 0.1}}) {
        const zR_TexturePtr aMasks[3] = {pMask, pDrawStateMask, nullptr};
        Figures best[3];
        for (int nRun = 0; nRun < kRuns; ++nRun) {
            for (int i = 0; i < 3; ++i) {
                const Figures figures = Run(row.fRate, row.fLifetime, aMasks[i]);
                if (nRun == 0 || figures.dFrameMs < best[i].dFrameMs)
                    best[i] = figures;
            }
        }
        auto perBorn = [](const Figures& f) { return f.dFrameMs * 1e6 / f.dBornPerFrame; };
        std::printf("%10d %10.0f %16.3f %15.1f %20.3f %19.1f %18.3f %17.1f\n", best[0].nAlive, best[0].dBornPerFrame,
                    best[0].dFrameMs, perBorn(best[0]), best[1].dFrameMs, perBorn(best[1]), best[2].dFrameMs,
                    perBorn(best[2]));
        std::fflush(stdout);
    }
    pMask.reset();
    pDrawStateMask.reset();
    zR_RenderDevice::SetCurrent(nullptr);
    return 0;
}
