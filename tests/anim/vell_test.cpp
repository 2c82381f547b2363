// The attribute-driven player: its numbers, bursts, fades, warm-up, stops,
// drawing and the shared particle pool.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/particles/part_sys_vell.h"
#include "anim/particles/particle_pool.h"
#include "support/particle_support.h"

namespace {

using namespace particle_test;

// The document dies on return, so the player cannot keep pointers into it. The parse check is an
// EXPECT because the ASSERT macros need a function that returns void.
std::unique_ptr<zR_PartSysImpl_Vell> LoadVell(const std::string& sEmitters)
{
    tinyxml2::XMLDocument document;
    const std::string sXml = "<ps type=\"vell\">" + sEmitters + "</ps>";
    EXPECT_EQ(document.Parse(sXml.c_str()), tinyxml2::XML_SUCCESS) << sXml;
    auto pPlayer = std::make_unique<zR_PartSysImpl_Vell>();
    pPlayer->LoadXml(document.FirstChildElement("ps"));
    return pPlayer;
}

// Takes the attributes with their quotes already in place. Results can be joined to give a system
// several emitters, as the preproc row does.
std::string Emitter(const std::string& sAttributes)
{
    return "<emit " + sAttributes + "/>";
}

// A row loads sXml, runs nFrames updates of dt seconds and then calls check. With 0 frames the
// check sees the state that loading alone left.
struct VellCase {
    const char* szName;
    std::string sXml;
    int nFrames;
    float dt;
    std::function<void(const zR_PartSysImpl_Vell&)> check;
};

// Needs an emitter with at least one live particle, since front() on an empty list is undefined.
// The reference lasts no longer than the particle.
const SVellParticle& First(const zR_PartSysImpl_Vell& player)
{
    return *player.GetEmitters()[0].vParticles.front();
}

TEST(VellPlayer, TheNumbersOfItsAttributes)
{
    // Long lifetimes and delays isolate one effect per row: a delay of 600 frames is 10.2 s, so a
    // single burst falls into the run. In the alpha rows the life is 100 * 0.017 = 1.7 s; 50 steps
    // reach 0.85 s, the peak, and 99 steps reach 1.683 s, just before the end, so there is still a
    // particle to look at.
    const std::vector<VellCase> vCases = {
        {"lifetime in frames of 0.017 s", Emitter("lifetime=\"60\" grotate=\"180\" color_r=\"51\""), 0, 0.0f,
         [](const zR_PartSysImpl_Vell& p) {
             // 60 * 0.017 = 1.02 s, 180 degrees are 3.141592 radians, and 51 / 255 = 0.2. Without
             // an autooff attribute the burst limit is -1.
             const SVellEmitter& e = p.GetEmitters()[0];
             EXPECT_FLOAT_EQ(e.fLifetime, 1.02f);
             EXPECT_FLOAT_EQ(e.fDirection, 3.141592f);
             EXPECT_FLOAT_EQ(e.fRed, 0.2f);
             EXPECT_EQ(e.nBurstLimit, -1);
         }},
        {"delay_init 0 bursts in the first update", Emitter("lifetime=\"600\" delay=\"600\""), 1, 0.01f,
         [](const zR_PartSysImpl_Vell& p) { EXPECT_EQ(p.GetParticleCount(), 1); }},
        {"born_count 0.3 gives one", Emitter("lifetime=\"600\" delay=\"600\" born_count=\"0.3\""), 1, 0.01f,
         [](const zR_PartSysImpl_Vell& p) { EXPECT_EQ(p.GetParticleCount(), 1); }},
        {"born_count 2.9 gives two", Emitter("lifetime=\"600\" delay=\"600\" born_count=\"2.9\""), 1, 0.01f,
         [](const zR_PartSysImpl_Vell& p) { EXPECT_EQ(p.GetParticleCount(), 2); }},
        {"autooff 3: three bursts, then stopped with live particles",
         Emitter("lifetime=\"600\" delay=\"1\" autooff=\"3\""), 10, 0.02f,
         [](const zR_PartSysImpl_Vell& p) {
             // A delay of 1 frame is 0.017 s, shorter than the 0.02 s step, so each update bursts
             // until the third. The particles live 10.2 s, so all three outlast the 0.2 s run, and
             // playing ends while they are still alive.
             EXPECT_EQ(p.GetParticleCount(), 3);
             EXPECT_FALSE(p.IsPlaying());
         }},
        {"autooff 0: bursts never end", Emitter("lifetime=\"600\" delay=\"1\" autooff=\"0\""), 10, 0.02f,
         [](const zR_PartSysImpl_Vell& p) {
             // Ten updates give ten bursts: 0 means no limit, not a limit of no bursts.
             EXPECT_EQ(p.GetParticleCount(), 10);
             EXPECT_TRUE(p.IsPlaying());
         }},
        {"alpha_peak 50: opaque at half the life", Emitter("lifetime=\"100\" delay=\"1000\" alpha=\"1\" alpha_peak=\"50\""),
         50, 0.017f,
         [](const zR_PartSysImpl_Vell& p) { EXPECT_NEAR(First(p).fAlpha, 1.0f, 0.03f); }},
        {"alpha_peak 50: transparent at the end",
         Emitter("lifetime=\"100\" delay=\"1000\" alpha=\"1\" alpha_peak=\"50\""), 99, 0.017f,
         [](const zR_PartSysImpl_Vell& p) { EXPECT_NEAR(First(p).fAlpha, 0.0f, 0.05f); }},
        {"scale_mode 1 keeps particles square",
         Emitter("lifetime=\"100\" delay=\"1000\" scale_mode=\"1\" scale_x=\"2\" scale_y=\"5\" scale_x_speed=\"0.1\" "
                 "scale_y_speed=\"0.7\" scale_xf=\"0.9\" scale_yf=\"0.1\""),
         10, 0.01667f,
         [](const zR_PartSysImpl_Vell& p) {
             // The y attributes differ from the x ones on purpose; equal results show that y takes
             // over the x values.
             EXPECT_FLOAT_EQ(First(p).fScaleY, First(p).fScaleX);
             EXPECT_FLOAT_EQ(First(p).fScaleSpeedY, First(p).fScaleSpeedX);
         }},
        {"course 1 with gflag 1 faces the direction of travel",
         Emitter("lifetime=\"100\" delay=\"1000\" gflag=\"1\" course=\"1\" grotate=\"90\" speed_x=\"2\" speed_y=\"2\" "
                 "speed_xf=\"1\" speed_yf=\"1\""),
         1, 0.01667f,
         [](const zR_PartSysImpl_Vell& p) {
             // A speed of 2 moves 2 units in a step of 1/60 s, and 90 degrees points along x. The
             // drawn rotation is the direction less half a turn: 1.570796 - 3.141592 = -1.570796.
             EXPECT_NEAR(First(p).fX, 2.0f, 1e-3f);
             EXPECT_NEAR(First(p).fY, 0.0f, 1e-3f);
             EXPECT_NEAR(First(p).fDrawnRotation, 1.570796f - 3.141592f, 1e-5f);
         }},
        {"preproc 10 warms up by ten steps of 0.17 s; only the first emitter's counts",
         Emitter("lifetime=\"6000\" preproc=\"10\"") + Emitter("lifetime=\"6000\" preproc=\"50\""), 0, 0.0f,
         [](const zR_PartSysImpl_Vell& p) {
             // Both emitters hold 10 particles, one for each warm-up step, although the second
             // asks for 50. The oldest has aged 10 * 0.17 = 1.7 s, so a particle also ages in the
             // step that makes it.
             EXPECT_EQ(p.GetEmitters()[0].vParticles.size(), 10u);
             EXPECT_EQ(p.GetEmitters()[1].vParticles.size(), 10u);
             EXPECT_FLOAT_EQ(First(p).fAge, 1.7f);
         }},
    };
    for (const VellCase& c : vCases) {
        SCOPED_TRACE(c.szName);
        // Declared before the load, because a warm-up already makes particles inside LoadXml.
        FixedRandom random;
        auto pPlayer = LoadVell(c.sXml);
        // Binds the rows with 0 frames, where loading alone must leave the player running. The
        // others may have stopped by now, as with autooff 3.
        EXPECT_TRUE(pPlayer->IsPlaying() || c.nFrames > 0);
        RunFrames(*pPlayer, c.nFrames, c.dt);
        c.check(*pPlayer);
    }
}

TEST(VellPlayer, StopKeepsOrReturnsTheParticles)
{
    FixedRandom random;
    // A delay of 0 gives one burst an update, so the count equals the frames run until the first
    // particle dies.
    auto pPlayer = LoadVell(Emitter("lifetime=\"10\" delay=\"0\""));
    RunFrames(*pPlayer, 5);
    ASSERT_EQ(pPlayer->GetParticleCount(), 5);
    pPlayer->Stop(false);
    RunFrames(*pPlayer, 1);
    // One more burst would have made this 6.
    EXPECT_EQ(pPlayer->GetParticleCount(), 5) << "no bursts, still alive";
    RunFrames(*pPlayer, 10);
    EXPECT_EQ(pPlayer->GetParticleCount(), 0);
    pPlayer->Start();
    RunFrames(*pPlayer, 3);
    // No frame follows, so the particles must go within the call itself.
    pPlayer->Stop(true);
    EXPECT_EQ(pPlayer->GetParticleCount(), 0);
}

TEST(VellPlayer, PausingFreezesEverything)
{
    FixedRandom random;
    auto pPlayer = LoadVell(Emitter("lifetime=\"100\" delay=\"0\" speed_x=\"1\" speed_xf=\"1\""));
    RunFrames(*pPlayer, 2);
    pPlayer->SetPause(true);
    // Read after pausing, so whatever changes from here on happened while paused.
    const float fX = First(*pPlayer).fX;
    RunFrames(*pPlayer, 5);
    // Five more bursts would give 7; a pause holds back new particles as well as movement.
    EXPECT_EQ(pPlayer->GetParticleCount(), 2);
    EXPECT_EQ(First(*pPlayer).fX, fX);
}

TEST(VellPool, NodesComeBackAndAreReused)
{
    FixedRandom random;
    // The pool is shared by all players in the process, so earlier tests may already have grown
    // it.
    const std::size_t nChunks = zR_ParticlePool::GetChunkCount();
    {
        // 700 particles do not fit into one chunk of 630 nodes, so the burst has to span two.
        auto pPlayer = LoadVell(Emitter("lifetime=\"1\" delay=\"1\" born_count=\"700\""));
        RunFrames(*pPlayer, 1);
        EXPECT_EQ(pPlayer->GetParticleCount(), 700);
        EXPECT_GE(zR_ParticlePool::GetChunkCount(), std::max<std::size_t>(nChunks, 2)) << "630 nodes a chunk";
    }
    const std::size_t nAfter = zR_ParticlePool::GetChunkCount();
    // Read after the scope has deleted the player. The equality below holds as long as no other
    // player is alive and holding nodes.
    const std::size_t nFree = zR_ParticlePool::GetFreeCount();
    EXPECT_EQ(nFree, nAfter * zR_ParticlePool::kNodesPerChunk) << "a deleted player returns its nodes";
    // The same 700 nodes are needed again, and at least 1260 are free, so no chunk may be added.
    auto pAgain = LoadVell(Emitter("lifetime=\"1\" delay=\"1\" born_count=\"700\""));
    RunFrames(*pAgain, 1);
    EXPECT_EQ(zR_ParticlePool::GetChunkCount(), nAfter) << "returned nodes are reused";
    EXPECT_EQ(zR_ParticlePool::kNodesPerChunk, 630u);
}

TEST(VellDraw, OneCallPerEmitterWithTexturesFromZero)
{
    FixedRandom random;
    zR_RecordingDevice device(64, 64);
    // One burst of one particle at x 10, with every colour channel at 255 / 255 = 1, so the
    // expected vertices follow from the texture size and the draw state.
    auto pPlayer = LoadVell(Emitter("lifetime=\"100\" delay=\"1000\" pos_x=\"10\" scale_x=\"1\" scale_y=\"1\" "
                                    "alpha=\"1\" color_r=\"255\" color_g=\"255\" color_b=\"255\" blend=\"2\""));
    RunFrames(*pPlayer, 1);
    auto pTexture = std::make_shared<TestTexture>(device, 20.0f, 10.0f);
    // The player hands out its emitters as const. Setting the texture directly gives a known size
    // of 20 by 10 without loading an image.
    const_cast<SVellEmitter&>(pPlayer->GetEmitters()[0]).pTexture = pTexture;
    TriangleRecorder render;
    zR_DrawState state;
    state.m_matWorld.Translate(100.0f, 0.0f);
    state.m_fColorG = 0.5f;
    pPlayer->Draw(&render, state);
    ASSERT_EQ(render.m_vCalls.size(), 1u);
    const RecordedTriangles& call = render.m_vCalls[0];
    EXPECT_EQ(call.state.m_nBlendMode, 2);
    // Two triangles form the quad; vertices 0 and 5 are opposite corners.
    ASSERT_EQ(call.VertexCount(), 6u);
    // World offset 100 plus particle position 10 less half the texture width of 20 gives 100. The
    // far edge lies at 100 + 10 + 10 = 120, and y runs from -5 to 5.
    EXPECT_FLOAT_EQ(call.Vertex(0)[0], 100.0f + 10.0f - 10.0f);
    EXPECT_FLOAT_EQ(call.Vertex(0)[1], -5.0f);
    EXPECT_FLOAT_EQ(call.Vertex(5)[0], 120.0f);
    EXPECT_FLOAT_EQ(call.Vertex(5)[1], 5.0f);
    // The texture coordinates run from 0 to the UV rectangle's far edge.
    EXPECT_FLOAT_EQ(call.Vertex(0)[2], 0.0f);
    EXPECT_FLOAT_EQ(call.Vertex(5)[2], 1.0f);
    EXPECT_FLOAT_EQ(call.Vertex(5)[3], 1.0f);
    // Index 5 holds green: the emitter's 1.0 times the 0.5 set in the state.
    EXPECT_FLOAT_EQ(call.Vertex(0)[5], 0.5f) << "green times the state's";
}

} // namespace
