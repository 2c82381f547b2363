// What the particle tests share: a fixed random sequence, a renderer that
// keeps every triangle list it is handed, textures with a chosen size and
// solid area, and players made from XML text.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "anim/particles/part_sys_complex.h"
#include "anim/particles/part_sys_rnd.h"
#include "anim/particles/particle_random.h"
#include "platform/recording/recording_device.h"
#include "scene/render/render.h"
#include "scene/textures/texture.h"

namespace particle_test {

// While alive, the generator answers the values in turn (repeating the last
// one); 5000 makes every jitter exactly 0.
class FixedRandom {
public:
    explicit FixedRandom(std::vector<int> vValues = {5000}) : m_vValues(std::move(vValues))
    {
        zR_ParticleRandom::SetSource([this] {
            const int value = m_vValues[std::min(m_nNext, m_vValues.size() - 1)];
            ++m_nNext;
            return value;
        });
    }
    ~FixedRandom() { zR_ParticleRandom::SetSource(nullptr); }
    FixedRandom(const FixedRandom&) = delete;
    FixedRandom& operator=(const FixedRandom&) = delete;

    std::size_t Drawn() const { return m_nNext; }

private:
    std::vector<int> m_vValues;
    std::size_t m_nNext = 0;
};

struct RecordedTriangles {
    zR_TexturePtr pTexture;
    std::vector<float> vValues; // eight floats a vertex
    zR_BatchState state;

    std::size_t VertexCount() const { return vValues.size() / zR_VertexList::kFloatsPerVertex; }
    const float* Vertex(std::size_t n) const { return vValues.data() + n * zR_VertexList::kFloatsPerVertex; }
};

class TriangleRecorder : public zR_Render {
public:
    void DrawLine(float, float, float, float, float, float, const float[3], const zR_DrawState&) override {}
    void DrawBatch(const zR_TexturePtr&, const zR_VertexList&, const zR_IndexList&, const zR_BatchState&) override {}
    void AddTriangles(const zR_TexturePtr& pTexture, const zR_VertexList& vertices,
                      const zR_BatchState& state) override
    {
        m_vCalls.push_back({pTexture, vertices.GetValues(), state});
    }

    std::vector<RecordedTriangles> m_vCalls;
};

// A picture of the given size on a device texture of its own; solid where
// the predicate says so (everywhere by default).
class TestTexture : public zR_Texture {
public:
    TestTexture(zR_RecordingDevice& device, float fWidth, float fHeight,
                std::function<bool(int, int)> solid = nullptr)
        : m_solid(std::move(solid))
    {
        m_fWidth = m_fTexWidth = fWidth;
        m_fHeight = m_fTexHeight = fHeight;
        device.CreateTexture(16, 16, 1, 0, zR_DevFormat::A8R8G8B8, zR_DevPool::Managed, m_pDevice);
    }
    bool Load(const std::string&) override { return true; }
    zR_DevTexturePtr GetDeviceTexture(int) const override { return m_pDevice; }
    bool IsTransparentAt(int nX, int nY) const override { return m_solid && !m_solid(nX, nY); }

private:
    zR_DevTexturePtr m_pDevice;
    std::function<bool(int, int)> m_solid;
};

inline std::unique_ptr<zR_PartSysImpl_Rnd> LoadRnd(const std::string& sXml, bool bEmbedded = false)
{
    tinyxml2::XMLDocument document;
    EXPECT_EQ(document.Parse(sXml.c_str()), tinyxml2::XML_SUCCESS) << sXml;
    auto pSystem = std::make_unique<zR_PartSysImpl_Rnd>(bEmbedded);
    pSystem->LoadXml(document.FirstChildElement("ps"));
    return pSystem;
}

// A curve of one key.
inline std::string Constant(const std::string& sName, float fValue)
{
    return "<" + sName + "><p t=\"0\" v=\"" + std::to_string(fValue) + "\"/></" + sName + ">";
}

// What the scripts of script-driven players started meanwhile may spend.
class ScopedScriptLimits {
public:
    explicit ScopedScriptLimits(long long nInstructions)
    {
        zR_PartSysImpl_Complex::SScriptLimits limits;
        limits.nInstructions = nInstructions;
        zR_PartSysImpl_Complex::SetScriptLimits(limits);
    }
    ~ScopedScriptLimits() { zR_PartSysImpl_Complex::SetScriptLimits({}); }
    ScopedScriptLimits(const ScopedScriptLimits&) = delete;
    ScopedScriptLimits& operator=(const ScopedScriptLimits&) = delete;
};

inline void RunFrames(zR_PartSysImpl& system, int nFrames, float dt = 1.0f / 60.0f)
{
    const zR_FrameTime frameTime(dt, dt, 0.0f);
    for (int i = 0; i < nFrames; ++i)
        system.Update(frameTime);
}

} // namespace particle_test
