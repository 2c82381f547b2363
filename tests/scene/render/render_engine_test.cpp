#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine/application.h"
#include "core/engine/engine_seams.h"
#include "core/engine/zerova_impl.h"
#include "platform/platform.h"
#include "platform/recording/recording_device.h"
#include "support/render_support.h"
#include "scene/render/render_impl.h"
#include "support/log_support.h"

namespace {

// Every reading is one frame period and a bit later than the last.
class SteppingClock : public zR_Clock {
public:
    uint64_t GetMicroseconds() override { return m_nNowUs += 20000; }
    void SleepUntil(uint64_t nMicroseconds) override { m_nNowUs = nMicroseconds; }

private:
    uint64_t m_nNowUs = 1000000;
};

// Runs the loop for a fixed number of pumps, then reports the quit.
class CountedWindow : public zR_Window {
public:
    explicit CountedWindow(int nPumps) : m_nPumpsLeft(nPumps) {}
    bool PumpMessages() override { return m_nPumpsLeft-- > 0; }
    bool IsForeground() override { return true; }
    void ApplyMode(bool, int32_t, int32_t) override {}
    void Close() override { m_nPumpsLeft = 0; }

private:
    int m_nPumpsLeft;
};

class RecordingPlatform : public zR_Platform {
public:
    zR_Clock& GetClock() override { return m_clock; }
    std::unique_ptr<zR_Window> CreateAppWindow(bool, int32_t, int32_t, const std::string&) override
    {
        return std::make_unique<CountedWindow>(m_nPumps);
    }
    std::unique_ptr<zR_Device> CreateDevice(zR_Window&, bool, int32_t nWidth, int32_t nHeight) override
    {
        auto pDevice = std::make_unique<zR_RecordingDevice>(nWidth, nHeight);
        m_pDevice = pDevice.get();
        zR_RenderDevice::SetCurrent(pDevice.get());
        return pDevice;
    }

    SteppingClock m_clock;
    int m_nPumps = 6;
    zR_RecordingDevice* m_pDevice = nullptr;
};

class WindowedApplication : public zR_Application {
public:
    zR_DisplayMode GetStartDisplayMode() override { return GetDisplayMode(false); }
    void PostProcess(const zR_FrameTime&) override {}
};

// The scene keeps a render target across frames, as baked containers do,
// and loses the device in its second frame.
TEST(RenderEngineTest, EngineDrawsThroughTheRendererAndResetsTheDevice)
{
    RecordingPlatform platform;
    render_test::SceneStandIn scene;
    zR_Render_Impl::Factory factory;
    zR_EngineSeams seams;
    seams.pScene = &scene;
    seams.pRenderFactory = &factory;

    zR_TexturePtr pKept;
    std::vector<int> vSceneDepths;
    std::vector<bool> vKeptAlive;
    int nResets = 0;
    scene.m_fnDraw = [&](zR_Render* pRender) {
        vSceneDepths.push_back(platform.m_pDevice->GetSceneDepth());
        vKeptAlive.push_back(pKept && pKept->GetDeviceTexture(0));
        for (const zR_RecordedCall* pCall : platform.m_pDevice->FindCalls("Reset"))
            nResets += DevSucceeded(pCall->result) ? 1 : -100;
        platform.m_pDevice->ClearCalls();
        if (!pKept || !pKept->GetDeviceTexture(0)) {
            pRender->BeginRenderTarget(64, 64);
            pKept = pRender->EndRenderTarget();
        }
        if (scene.m_nDraws == 2)
            platform.m_pDevice->LoseDevice(1);
    };

    LogCapture log;
    WindowedApplication application;
    {
        Zerova_Impl engine(platform, seams);
        ASSERT_TRUE(engine.Run(&application));
        EXPECT_EQ(engine.GetRender(), nullptr);
    }
    zR_RenderDevice::SetCurrent(nullptr);

    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    // Of six frames the one that finds the device lost is skipped; the next
    // finds it ready for a reset, resets it and draws.
    EXPECT_EQ(scene.m_nDraws, 5);
    EXPECT_EQ(vSceneDepths, std::vector<int>(5, 1));
    EXPECT_EQ(nResets, 1);
    // The reset took the kept target's device texture; the scene made it again.
    EXPECT_EQ(vKeptAlive, (std::vector<bool>{false, true, false, true, true}));
}

} // namespace
