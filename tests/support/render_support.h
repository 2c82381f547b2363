// What the renderer tests share: a recording device published as the
// current one, a renderer initialised on it, a texture whose frames map to
// chosen device textures, and an engine that answers the gamma and draws a
// stand-in scene.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/engine_seams.h"
#include "core/engine/scene_hub_seam.h"
#include "core/engine/zerova.h"
#include "platform/recording/recording_device.h"
#include "scene/render/render_impl.h"
#include "scene/textures/texture.h"

namespace render_test {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Frames are picture rectangles of a given size; each frame samples the
// device texture it is mapped to (frame 0's when unmapped).
class PagedTexture : public zR_Texture {
public:
    // The picture fills its device texture: the UV rectangle is (0, 0, 1, 1).
    PagedTexture(float fWidth, float fHeight)
    {
        m_fWidth = m_fTexWidth = fWidth;
        m_fHeight = m_fTexHeight = fHeight;
    }

    bool Load(const std::string&) override { return true; }
    zR_DevTexturePtr GetDeviceTexture(int nFrame) const override
    {
        const auto it = m_mPages.find(nFrame);
        if (it != m_mPages.end())
            return it->second;
        const auto first = m_mPages.find(0);
        return first == m_mPages.end() ? nullptr : first->second;
    }

    void SetPage(int nFrame, zR_DevTexturePtr pPage) { m_mPages[nFrame] = std::move(pPage); }

private:
    std::map<int, zR_DevTexturePtr> m_mPages;
};

// The engine's parts that the renderer reads: the gamma and the scene.
class SceneStandIn : public zR_SceneHubSeam {
public:
    void HandleInput(zR_InputEvent&) override {}
    void UpdateScene(const zR_FrameTime&) override {}
    void DrawScene(zR_Render* pRender) override
    {
        ++m_nDraws;
        if (m_fnDraw)
            m_fnDraw(pRender);
    }
    void UpdateSceneTextures() override {}

    std::function<void(zR_Render*)> m_fnDraw;
    int m_nDraws = 0;
};

class TestEngine : public Zerova {
public:
    explicit TestEngine(const zR_EngineSeams& seams) : Zerova(seams) {}
    void RunMainLoop() override {}
    void CreateRender() override {}
    void OnReleaseRender() override {}
};

class RenderFixture : public ::testing::Test {
protected:
    RenderFixture() : m_device(kScreenWidth, kScreenHeight)
    {
        zR_RenderDevice::SetCurrent(&m_device);
        zR_EngineSeams seams;
        seams.pScene = &m_scene;
        m_pEngine = std::make_unique<TestEngine>(seams);
        m_pRender = std::make_unique<zR_Render_Impl>(m_device);
        m_pRender->Init(static_cast<float>(kScreenWidth), static_cast<float>(kScreenHeight));
    }
    ~RenderFixture() override
    {
        m_pRender.reset();
        m_pEngine.reset();
        zR_RenderDevice::SetCurrent(nullptr);
    }

    zR_DevTexturePtr MakeDeviceTexture(std::uint32_t nSide = 64)
    {
        zR_DevTexturePtr pTexture;
        m_device.CreateTexture(nSide, nSide, 1, 0, zR_DevFormat::A8R8G8B8, zR_DevPool::Managed, pTexture);
        return pTexture;
    }

    // A 32 x 32 texture on a page of its own.
    std::shared_ptr<PagedTexture> MakeTexture()
    {
        auto pTexture = std::make_shared<PagedTexture>(32.0f, 32.0f);
        pTexture->SetPage(0, MakeDeviceTexture());
        return pTexture;
    }

    // The triangle-list draws the device got since the calls were last cleared.
    std::vector<const zR_RecordedCall*> Draws() const
    {
        std::vector<const zR_RecordedCall*> vDraws;
        for (const zR_RecordedCall& call : m_device.GetCalls()) {
            const bool bTriangles = !call.vArgs.empty() &&
                                    call.vArgs[0] == static_cast<std::int64_t>(zR_DevPrimitive::TriangleList);
            if ((call.sName == "DrawPrimitive" || call.sName == "DrawIndexedPrimitive") && bTriangles)
                vDraws.push_back(&call);
        }
        return vDraws;
    }

    zR_RecordingDevice m_device;
    SceneStandIn m_scene;
    std::unique_ptr<TestEngine> m_pEngine;
    std::unique_ptr<zR_Render_Impl> m_pRender;
};

} // namespace render_test
