// Drawing of curve-driven effects: six vertices a particle, one call an
// emitter, invisible particles left out, free mode in world space.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/particle_support.h"

namespace {

using namespace particle_test;

SParticle ParticleAt(float fX, float fY, float fAlpha)
{
    SParticle particle;
    particle.fX = fX;
    particle.fY = fY;
    particle.fAlpha = fAlpha;
    particle.fRed = 0.5f;
    return particle;
}

class RndDrawTest : public ::testing::Test {
protected:
    // Both emitters share one texture of 32 x 16, so an unscaled particle reaches 16 to the left
    // and right of its centre and 8 above and below. The tests' corner numbers follow from these
    // halves. The second emitter sets neither frame nor blend mode and starts without particles.
    RndDrawTest() : m_device(64, 64)
    {
        m_pSystem = LoadRnd(R"(<ps type="rnd" ver="1.3">
            <emit name="a" playing="1" lifetime="1" frame_index="2" blendmode="3"/>
            <emit name="b" playing="1" lifetime="1"/></ps>)");
        m_pTexture = std::make_shared<TestTexture>(m_device, 32.0f, 16.0f);
        for (SEmitter& emitter : m_pSystem->GetEmitters())
            emitter.m_pTexture = m_pTexture;
    }

    // Declared ahead of the texture, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the device outlives the fixture's own texture pointer.
    zR_RecordingDevice m_device;
    std::unique_ptr<zR_PartSysImpl_Rnd> m_pSystem;
    std::shared_ptr<TestTexture> m_pTexture;
    TriangleRecorder m_render;
};

TEST_F(RndDrawTest, SixVerticesAParticleInCornerOrder)
{
    SEmitter& a = m_pSystem->GetEmitters()[0];
    // The almost invisible particle stands in the middle on purpose: leaving it out must close the
    // gap, so the third particle takes vertices 6 to 11.
    a.m_vParticles = {ParticleAt(10.0f, 20.0f, 1.0f), ParticleAt(0.0f, 0.0f, 0.00005f), ParticleAt(-5.0f, 0.0f, 0.5f)};
    zR_DrawState state;
    state.m_matWorld.Translate(100.0f, 50.0f);
    state.m_fAlpha = 0.5f;
    m_pSystem->Draw(&m_render, state);

    ASSERT_EQ(m_render.m_vCalls.size(), 1u) << "emitter b has no particles";
    const RecordedTriangles& call = m_render.m_vCalls[0];
    EXPECT_EQ(call.pTexture, m_pTexture);
    EXPECT_EQ(call.state.m_nFrame, 2);
    EXPECT_EQ(call.state.m_nBlendMode, 3);
    ASSERT_EQ(call.VertexCount(), 12u) << "the particle of alpha 0.00005 is not drawn";
    // Worked for the first particle: its centre is 100 + 10 = 110 and 50 + 20 = 70, so x runs from
    // 110 - 16 = 94 to 126 and y from 70 - 8 = 62 to 78.
    struct Corner {
        float x, y, u, v;
    };
    // top-left, top-right, bottom-left, top-right, bottom-left, bottom-right
    const std::vector<Corner> vExpected = {{94, 62, 0, 0}, {126, 62, 1, 0}, {94, 78, 0, 1},
                                           {126, 62, 1, 0}, {94, 78, 0, 1}, {126, 78, 1, 1}};
    for (std::size_t i = 0; i < vExpected.size(); ++i) {
        // A vertex is a run of floats: position at 0 and 1, texture coordinates at 2 and 3, red at
        // 4, alpha at 7.
        const float* v = call.Vertex(i);
        EXPECT_FLOAT_EQ(v[0], vExpected[i].x) << i;
        EXPECT_FLOAT_EQ(v[1], vExpected[i].y) << i;
        EXPECT_FLOAT_EQ(v[2], vExpected[i].u) << i;
        EXPECT_FLOAT_EQ(v[3], vExpected[i].v) << i;
        EXPECT_FLOAT_EQ(v[4], 0.5f) << "red";
        EXPECT_FLOAT_EQ(v[7], 0.5f) << "alpha times the state's";
    }
    // Vertex 6 is the top-left corner of the particle at x -5, and its alpha is 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(call.Vertex(6)[0], 100.0f - 5.0f - 16.0f);
    EXPECT_FLOAT_EQ(call.Vertex(6)[7], 0.25f);
}

TEST_F(RndDrawTest, OneCallPerEmitterAndNoneWithoutATexture)
{
    m_pSystem->GetEmitters()[0].m_vParticles = {ParticleAt(0, 0, 1)};
    m_pSystem->GetEmitters()[1].m_vParticles = {ParticleAt(1, 1, 1), ParticleAt(2, 2, 1)};
    m_pSystem->Draw(&m_render, zR_DrawState());
    ASSERT_EQ(m_render.m_vCalls.size(), 2u);
    EXPECT_EQ(m_render.m_vCalls[1].VertexCount(), 12u);

    // The recorder adds to its list at each draw, so without clearing, the count below would
    // include the first two calls.
    m_render.m_vCalls.clear();
    m_pSystem->GetEmitters()[1].m_pTexture.reset();
    m_pSystem->Draw(&m_render, zR_DrawState());
    EXPECT_EQ(m_render.m_vCalls.size(), 1u);
}

TEST_F(RndDrawTest, ExtraStateAddsItsTransformAndColour)
{
    m_pSystem->GetEmitters()[0].m_vParticles = {ParticleAt(10, 0, 1)};
    zR_DrawState state;
    state.m_matWorld.Translate(100.0f, 0.0f);
    zR_DrawState extra;
    // The texture's half sizes double to 32 and 16, while the centre stays at 100 + 10 = 110.
    extra.m_matWorld.Scale(2.0f, 2.0f);
    extra.m_fAlpha = 0.5f;
    extra.m_fColorR = 0.5f;
    m_pSystem->DrawWith(&m_render, state, extra, true);
    ASSERT_EQ(m_render.m_vCalls.size(), 1u);
    const float* topLeft = m_render.m_vCalls[0].Vertex(0);
    // Scaled about the particle, which stays at its own point under the state.
    EXPECT_FLOAT_EQ(topLeft[0], 110.0f - 32.0f);
    EXPECT_FLOAT_EQ(topLeft[1], -16.0f);
    // The particle's red 0.5 times the extra state's 0.5; the alpha below is 1 x 0.5.
    EXPECT_FLOAT_EQ(topLeft[4], 0.25f);
    EXPECT_FLOAT_EQ(topLeft[7], 0.5f);
}

TEST(RndFreeMode, MovingTheObjectLeavesOlderParticlesInPlace)
{
    FixedRandom random;
    zR_RecordingDevice device(64, 64);
    auto pSystem = LoadRnd(std::string(R"(<ps type="rnd" ver="1.3" free="1"><emit playing="1" lifetime="10">)") +
                           Constant("part_count", 100.0f) + Constant("part_lifetime", 10.0f) +
                           "<particles>" + Constant("scale_x", 1.0f) + Constant("scale_y", 1.0f) +
                           Constant("alpha", 1.0f) + "</particles></emit></ps>");
    // A texture of 2 x 2 puts the left edge one unit from a particle's centre, hence 99 for an
    // object at 100 and 199 for one at 200.
    pSystem->GetEmitters()[0].m_pTexture = std::make_shared<TestTexture>(device, 2.0f, 2.0f);
    TriangleRecorder render;
    zR_DrawState at100;
    at100.m_matWorld.Translate(100.0f, 0.0f);
    RunFrames(*pSystem, 1);
    pSystem->Draw(&render, at100);
    ASSERT_EQ(render.m_vCalls.size(), 1u);
    EXPECT_FLOAT_EQ(render.m_vCalls[0].Vertex(0)[0], 99.0f) << "the first draw moves the particles to the object";

    zR_DrawState at200;
    at200.m_matWorld.Translate(200.0f, 0.0f);
    // Drawn at the new place before the frames run, so that particles born in those 12 frames can
    // start there.
    pSystem->Draw(&render, at200);
    RunFrames(*pSystem, 12);
    render.m_vCalls.clear();
    pSystem->Draw(&render, at200);
    ASSERT_EQ(render.m_vCalls.size(), 1u);
    const RecordedTriangles& call = render.m_vCalls[0];
    ASSERT_GE(call.VertexCount(), 12u);
    EXPECT_FLOAT_EQ(call.Vertex(0)[0], 99.0f) << "the old particle stays in world space";
    // Six vertices back from the end is the top-left corner of the last particle in the list, the
    // youngest one.
    EXPECT_FLOAT_EQ(call.Vertex(call.VertexCount() - 6)[0], 199.0f) << "new ones are born at the object";
}

} // namespace
