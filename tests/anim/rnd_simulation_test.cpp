// The curve-driven player frame by frame: warm-up, emission, loops, stops,
// links, snapshots, copies and the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "anim/particles/particle_limits.h"
#include "support/log_support.h"
#include "support/particle_support.h"

namespace {

using namespace particle_test;

// One emitter in the current format; lifetime and curves in the attributes'
// and elements' own text.
std::string Emit(const std::string& sAttributes, const std::string& sCurves, const std::string& sParticles)
{
    // The attributes land inside the opening tag, the emitter's own curves directly under it, and
    // whatever belongs to the particles, links included, inside the nested particles element.
    // Empty strings still give well-formed XML.
    return "<emit " + sAttributes + ">" + sCurves + "<particles>" + sParticles + "</particles></emit>";
}

std::string Effect(const std::string& sEmitters, const std::string& sRoot = "")
{
    return "<ps type=\"rnd\" ver=\"1.3\" " + sRoot + ">" + sEmitters + "</ps>";
}

// A spawned emitter is told from a definition by its m_pOrigin, which is null for the emitters
// read from XML. Both lists are walked because an instance can sit in either the active or the
// pending one.
std::size_t Instances(const zR_PartSysImpl_Rnd& system)
{
    std::size_t n = 0;
    for (const SEmitter* p : system.GetActive())
        n += p->m_pOrigin ? 1 : 0;
    for (const SEmitter* p : system.GetPending())
        n += p->m_pOrigin ? 1 : 0;
    return n;
}

// The step count is the warm-up time times 24, rounded up: 0.1 s gives 2.4 and so 3 steps, 0.05 s
// gives 1.2 and so 2, and zero runs none.
TEST(RndSimulation, WarmUpRunsInTwentyFourthsOfASecond)
{
    FixedRandom random;
    struct Case {
        const char* szTime;
        int nSteps;
    };
    for (const Case& c : std::vector<Case>{{"0.1", 3}, {"0.05", 2}, {"0", 0}}) {
        auto pSystem = LoadRnd(Effect(Emit(std::string("playing=\"1\" lifetime=\"1\" preprocess_time=\"") + c.szTime + "\"",
                                           Constant("part_count", 2.0f) + Constant("part_lifetime", 5.0f), "")));
        EXPECT_EQ(pSystem->GetPreprocessSteps(), c.nSteps) << c.szTime;
    }
    EXPECT_FLOAT_EQ(zR_PartSysImpl_Rnd::kPreprocessStep, 0.041666668f);
}

TEST(RndSimulation, ANonLoopingEmitterEmitsOnceAtOnceThenOverItsLifetime)
{
    FixedRandom random;
    auto pSystem = LoadRnd(Effect(Emit("playing=\"1\" lifetime=\"2\"", Constant("part_count", 5.0f) + Constant("part_lifetime", 10.0f),
                                       "")));
    const SEmitter& emitter = pSystem->GetEmitters()[0];
    RunFrames(*pSystem, 1);
    EXPECT_EQ(pSystem->GetParticleCount(), 1);
    // A particle's first update takes the emitter's phase (age / lifetime) as
    // its age in seconds.
    EXPECT_FLOAT_EQ(emitter.m_vParticles[0].fAge, (1.0f / 60.0f) / 2.0f);
    // Together with the first frame this makes 120 frames of 1/60 s, exactly the lifetime of 2 s.
    // Summed float steps can put the last birth on either side of that edge, so four or five
    // particles are both accepted.
    RunFrames(*pSystem, 119);
    EXPECT_GE(pSystem->GetParticleCount(), 4);
    EXPECT_LE(pSystem->GetParticleCount(), 5);
    // Two further frames push the age past the lifetime whatever the rounding did. The definition
    // stays in the emitter list when it goes inactive, so the reference can still be read.
    RunFrames(*pSystem, 2);
    EXPECT_FALSE(emitter.m_bActive);
    const int nAfter = pSystem->GetParticleCount();
    // Particles live 10 s here, so none can die during this second and an unchanged count really
    // means that nothing was born.
    RunFrames(*pSystem, 60);
    EXPECT_EQ(pSystem->GetParticleCount(), nAfter) << "no births once inactive; the particles live on";
}

TEST(RndSimulation, ALoopingEmitterRestartsItsCountEachCycle)
{
    FixedRandom random;
    auto pSystem = LoadRnd(Effect(Emit("playing=\"1\" loop=\"1\" lifetime=\"1\"", Constant("part_count", 3.0f) + Constant("part_lifetime", 100.0f),
                                       "")));
    const SEmitter& emitter = pSystem->GetEmitters()[0];
    int nWraps = 0;
    // 185 frames are about 3.08 s: three wraps of the one-second cycle, with a few spare frames to
    // absorb rounding. A particle life of 100 s means the count can only grow.
    for (int frame = 0; frame < 185; ++frame) {
        const float fLoopBefore = emitter.m_fLoopTimer;
        const int nBefore = pSystem->GetParticleCount();
        RunFrames(*pSystem, 1);
        // A wrap is seen from outside as the loop timer going backwards. Frame 0 is skipped
        // because the value before it does not come from a running frame.
        if (frame > 0 && emitter.m_fLoopTimer < fLoopBefore) {
            ++nWraps;
            EXPECT_EQ(pSystem->GetParticleCount(), nBefore + 1) << "an immediate particle after the wrap at frame "
                                                                << frame;
        }
    }
    EXPECT_EQ(nWraps, 3);
    // Three full cycles of three particles make nine, and the immediate birth after the third wrap
    // can add a tenth.
    EXPECT_GE(pSystem->GetParticleCount(), 9);
    EXPECT_LE(pSystem->GetParticleCount(), 10);
}

TEST(RndSimulation, StopKeepsOrDiscardsTheParticles)
{
    for (const bool bClear : {false, true}) {
        FixedRandom random;
        auto pSystem = LoadRnd(Effect(Emit("playing=\"1\" lifetime=\"1\"", Constant("part_count", 30.0f) + Constant("part_lifetime", 0.5f),
                                           Constant("speed_x", 60.0f))));
        RunFrames(*pSystem, 10);
        const int nLive = pSystem->GetParticleCount();
        ASSERT_GT(nLive, 1);
        // Taken by value before the stop, since clearing removes the particle. After the eleven
        // frames in total that precede the comparison the oldest particle is under 0.2 s old, well
        // short of its 0.5 s life, so index 0 is still the same one.
        const float fX = pSystem->GetEmitters()[0].m_vParticles[0].fX;
        pSystem->Stop(bClear);
        EXPECT_FALSE(pSystem->IsPlaying());
        if (bClear) {
            EXPECT_EQ(pSystem->GetParticleCount(), 0);
            // With the particles discarded there is no element 0 left to index below.
            continue;
        }
        RunFrames(*pSystem, 1);
        EXPECT_LE(pSystem->GetParticleCount(), nLive) << "no births while stopped";
        EXPECT_GT(pSystem->GetEmitters()[0].m_vParticles[0].fX, fX) << "the living particles keep moving";
        // 40 frames are about 0.67 s, longer than the 0.5 s a particle lives, so even the youngest
        // has to be gone.
        RunFrames(*pSystem, 40);
        EXPECT_EQ(pSystem->GetParticleCount(), 0) << "and die";
    }
}

TEST(RndSimulation, AnEffectWithoutPlayingEmittersShowsNothing)
{
    FixedRandom random;
    auto pSystem = LoadRnd(Effect(Emit("lifetime=\"1\"", Constant("part_count", 5.0f), "")));
    // Playing is a state of the system as a whole: it holds even though no emitter has the playing
    // attribute and the active list is empty.
    EXPECT_TRUE(pSystem->IsPlaying());
    EXPECT_TRUE(pSystem->GetActive().empty());
    RunFrames(*pSystem, 30);
    EXPECT_EQ(pSystem->GetParticleCount(), 0);
}

// A emits ten fast particles a second that live 0.25 s; B starts where
// linked ones die.
std::string LinkedEffect(const std::string& sLink, const std::string& sTarget)
{
    // 100 particles over 10 s are the ten a second. At speed 100 for 0.25 s each one dies near x =
    // 25, which the position checks of the tests rely on. The link goes into the particles of "a",
    // while the target settings extend the attributes of "b".
    return Effect(Emit("name=\"a\" playing=\"1\" lifetime=\"10\"", Constant("part_count", 100.0f) + Constant("part_lifetime", 0.25f),
                       sLink + Constant("speed_x", 100.0f)) +
                  Emit("name=\"b\" level=\"1\" lifetime=\"1\" " + sTarget, Constant("part_count", 1.0f) + Constant("part_lifetime", 5.0f),
                       ""));
}

TEST(RndSimulation, HalfTheParticlesStartTheTargetOnceWhereTheyDie)
{
    FixedRandom random;
    auto pSystem = LoadRnd(
        LinkedEffect("<emit_link name=\"b\" startup_mode=\"1\" fraction=\"0.5\"/>", "playing=\"1\" pos_mode=\"0\""));
    RunFrames(*pSystem, 60);
    // An estimate of the births so far: those still alive, plus two for each instance, because
    // with a fraction of 0.5 only every second dead particle leaves one behind. Particles of the
    // instances themselves are not in the count.
    const int nBorn = pSystem->GetParticleCount() + static_cast<int>(Instances(*pSystem)) * 2;
    pSystem->Stop(false);
    // Half a second is twice a particle's life, so after the stop every particle of "a" has died
    // and every start that a death can cause has happened. Only then is the number of instances
    // final.
    RunFrames(*pSystem, 30);
    ASSERT_EQ(pSystem->GetEmitters()[0].m_vParticles.size(), 0u);
    const std::size_t nInstances = Instances(*pSystem);
    // About ten births in the first second, halved by the fraction, give five; one either way is
    // left for rounding.
    EXPECT_GE(nInstances, 4u);
    EXPECT_LE(nInstances, 6u);
    EXPECT_LE(static_cast<int>(nInstances) * 2, nBorn + 2);
    for (const SEmitter* p : pSystem->GetPending()) {
        ASSERT_TRUE(p->m_pAnchor);
        // The expected point is 100 * 0.25 = 25. The lower bound rules out a start at the birth
        // point, x = 0.
        EXPECT_GT(p->m_pAnchor->fX, 15.0f) << "started where the particle died";
        EXPECT_LT(p->m_pAnchor->fX, 30.0f);
    }
    // "a" has no particles left, so an instance appearing now could only be a second start by a
    // particle that was already used.
    RunFrames(*pSystem, 30);
    EXPECT_EQ(Instances(*pSystem), nInstances) << "each linked particle starts the target once";
}

TEST(RndSimulation, ALinkToAStoppedTargetKeepsWaiting)
{
    FixedRandom random;
    auto pSystem = LoadRnd(LinkedEffect("<emit_link name=\"b\" fraction=\"1\"/>", "playing=\"0\""));
    RunFrames(*pSystem, 30);
    EXPECT_EQ(Instances(*pSystem), 0u);
    // About five particles are born in these 30 frames, yet none starts "b". The count above zero
    // shows that their requests are held by the link and not dropped.
    EXPECT_GT(pSystem->GetEmitters()[0].m_vLinks[0].m_nWaiting, 0);
}

TEST(RndSimulation, AFollowingEmitterOutlivesItsParticle)
{
    FixedRandom random;
    auto pSystem = LoadRnd(LinkedEffect("<emit_link name=\"b\" fraction=\"1\"/>", "playing=\"1\" pos_mode=\"1\""));
    RunFrames(*pSystem, 3);
    ASSERT_GE(Instances(*pSystem), 1u);
    RunFrames(*pSystem, 1);
    const SEmitter& a = pSystem->GetEmitters()[0];
    // This reference points into the particle vector and is good only until the next frame, when
    // births and deaths may move the storage. It must not be used after the long run below.
    const SParticle& first = a.m_vParticles[0];
    ASSERT_TRUE(first.pAnchor);
    EXPECT_EQ(first.pAnchor->fX, first.fX) << "the anchor follows the particle";
    // Many births and deaths move the particle storage; the followers keep
    // their last known point and never read freed memory.
    RunFrames(*pSystem, 120);
    // Some twenty particles are born in these two seconds, but at 0.25 s each only two or three
    // live at a time. More than ten instances therefore means that most have outlived the particle
    // they followed.
    EXPECT_GT(Instances(*pSystem), 10u);
    EXPECT_GT(pSystem->GetParticleCount(), 0);
    EXPECT_EQ(pSystem->GetParticleCount(), static_cast<int>(a.m_vParticles.size()))
        << "particles of started emitters are not counted";
}

// A curve of two keys, from v0 at 0 to v1 at 1.
std::string Ramp(const std::string& sName, float fV0, float fV1)
{
    // The first key's mf_v and the last key's mb_v repeat the value of their own key.
    // std::to_string writes six decimals, so 1.7 becomes 1.700000.
    return "<" + sName + "><p t=\"0\" v=\"" + std::to_string(fV0) + "\" mf_v=\"" + std::to_string(fV0) +
           "\"/><p t=\"1\" v=\"" + std::to_string(fV1) + "\" mb_v=\"" + std::to_string(fV1) + "\"/></" + sName +
           ">";
}

// Each particle of "a" starts "b" or "c" as it is born; both move, turn,
// grow, fade and change colour by curves of their own.
std::string TwoTargetEffect()
{
    // The factor f keeps the curves of the two targets apart: pos_x ends at 30 for "b" with f = 1
    // and at 51 for "c" with f = 1.7. An instance reading the wrong definition's curves would then
    // draw different vertices.
    auto target = [](const char* szName, float f) {
        return Emit(std::string("name=\"") + szName + "\" level=\"1\" playing=\"1\" lifetime=\"0.5\"",
                    Ramp("pos_x", 0.0f, 30.0f * f) + Ramp("part_count", 4.0f, 8.0f * f) +
                        Constant("part_lifetime", 0.4f) + Ramp("direction", 0.0f, f) + Constant("spread", 1.0f),
                    Ramp("speed_x", 10.0f, 90.0f * f) + Ramp("speed_y", 5.0f * f, 40.0f) + Ramp("scale_x", 1.0f, 3.0f * f) +
                        Ramp("scale_y", 2.0f * f, 1.0f) + Ramp("angle", 0.0f, f) + Ramp("alpha", 1.0f, 0.2f) +
                        Ramp("color_r", f * 0.5f, 1.0f) + Ramp("color_g", 1.0f, 0.0f) + Ramp("color_b", 0.3f, f * 0.4f));
    };
    return Effect(Emit("name=\"a\" playing=\"1\" loop=\"1\" lifetime=\"1\"",
                       Constant("part_count", 30.0f) + Constant("part_lifetime", 0.3f) + Constant("spread", 6.0f),
                       "<emit_link name=\"b\" fraction=\"1\"/><emit_link name=\"c\" fraction=\"1\"/>" +
                           Constant("speed_x", 50.0f) + Constant("scale_x", 1.0f) + Constant("scale_y", 1.0f) +
                           Constant("alpha", 1.0f)) +
                  target("b", 1.0f) + target("c", 1.7f));
}

// The vertices every frame draws: the instances read their definitions'
// curves; with copies of the curves they draw the same, and so do copies of
// the system made midway whose source is gone.
TEST(RndSimulation, SpawnedInstancesDrawAsWithCopiesOfTheirCurves)
{
    zR_RecordingDevice device(64, 64);
    const auto pTexture = std::make_shared<TestTexture>(device, 4.0f, 4.0f);
    auto draw = [&](bool bCopyCurves) {
        // Both runs must draw the same random sequence, otherwise their vertices could not be
        // compared.
        zR_ParticleRandom::Seed(77);
        auto pSystem = LoadRnd(TwoTargetEffect());
        for (SEmitter& definition : pSystem->GetEmitters())
            definition.m_pTexture = pTexture;
        std::vector<float> vDrawn;
        std::size_t nMostInstances = 0;
        for (int nFrame = 0; nFrame < 90; ++nFrame) {
            // The copy is built before the assignment destroys the source, so from this frame on a
            // pointer still aimed at the old system's emitters or curves would dangle. Both runs
            // make the swap at the same frame.
            if (nFrame == 45)
                pSystem = std::make_unique<zR_PartSysImpl_Rnd>(*pSystem);
            RunFrames(*pSystem, 1);
            for (SEmitter* pSpawned : pSystem->GetPending()) {
                if (bCopyCurves && pSpawned->m_pSharedCurves) {
                    // Copy first, then clear the pointer: it is the source of the copy, and with
                    // it null the instance depends on its own array.
                    std::copy(pSpawned->m_pSharedCurves, pSpawned->m_pSharedCurves + RndCurve_Count,
                              pSpawned->m_aCurves);
                    pSpawned->m_pSharedCurves = nullptr;
                }
            }
            nMostInstances = std::max(nMostInstances, Instances(*pSystem));
            TriangleRecorder render;
            pSystem->Draw(&render, zR_DrawState());
            for (const RecordedTriangles& call : render.m_vCalls)
                vDrawn.insert(vDrawn.end(), call.vValues.begin(), call.vValues.end());
        }
        // EXPECT and not ASSERT, because a fatal assertion returns void and would not compile in a
        // lambda that returns a value.
        EXPECT_GT(nMostInstances, 10u);
        return vDrawn;
    };
    const std::vector<float> vShared = draw(false);
    // Guards the comparison below, which two empty recordings would also pass. The floats are
    // compared exactly, without a tolerance.
    EXPECT_GT(vShared.size(), 10000u);
    EXPECT_TRUE(vShared == draw(true));
    // The generator's state outlives the test, so it is given a fresh seed for whatever runs next.
    zR_ParticleRandom::Seed(1);
}

TEST(RndSimulation, ARestartShowsTheWarmedUpParticlesAgain)
{
    FixedRandom random;
    auto pSystem = LoadRnd(Effect(Emit("playing=\"1\" lifetime=\"10\" preprocess_time=\"1\"",
                                       Constant("part_count", 100.0f) + Constant("part_lifetime", 10.0f),
                                       Constant("speed_x", 10.0f))));
    ASSERT_EQ(pSystem->GetSnapshots().size(), 1u);
    // A copy, not a reference, as the following frames change the emitter's vector.
    const std::vector<SParticle> vWarm = pSystem->GetEmitters()[0].m_vParticles;
    ASSERT_GT(vWarm.size(), 5u);
    RunFrames(*pSystem, 30);
    // Half a second at ten a second adds about five particles and none dies within 10 s, so the
    // restart has something to undo.
    EXPECT_NE(pSystem->GetEmitters()[0].m_vParticles.size(), vWarm.size());
    pSystem->Stop(true);
    pSystem->Start();
    const std::vector<SParticle>& vAgain = pSystem->GetEmitters()[0].m_vParticles;
    ASSERT_EQ(vAgain.size(), vWarm.size());
    for (std::size_t i = 0; i < vWarm.size(); ++i)
        EXPECT_EQ(vAgain[i].fX, vWarm[i].fX);
}

TEST(RndSimulation, ACopyRestartsFromTheStateItWasCopiedIn)
{
    FixedRandom random;
    auto pSystem = LoadRnd(Effect(Emit("name=\"a\" playing=\"1\" lifetime=\"10\"", Constant("part_count", 100.0f) + Constant("part_lifetime", 10.0f),
                                       Constant("speed_x", 10.0f))),
                           true);
    pSystem->Start();
    RunFrames(*pSystem, 30);
    zR_PartSysImpl_Rnd copy(*pSystem);
    const std::size_t nAtCopy = copy.GetEmitters()[0].m_vParticles.size();
    ASSERT_EQ(copy.GetActive().size(), 1u);
    // The copied active list has to point at the copy's own emitter, not at the one in the source.
    EXPECT_EQ(copy.GetActive().front(), &copy.GetEmitters()[0]);
    RunFrames(copy, 30);
    EXPECT_GT(copy.GetEmitters()[0].m_vParticles.size(), nAtCopy);
    copy.Stop(true);
    copy.Start();
    // No warm-up is configured, so a restart that ignored the moment of copying would not show
    // this count. The 30 frames run on the copy are undone as well.
    EXPECT_EQ(copy.GetEmitters()[0].m_vParticles.size(), nAtCopy);
    EXPECT_EQ(pSystem->GetParticleCount(), static_cast<int>(nAtCopy)) << "the source is untouched";
}

TEST(RndSimulation, BirthsStopAtTheParticleLimitWithOneWarning)
{
    FixedRandom random;
    LogCapture log;
    // A billion births a second are over 16 million in one frame, so the limit is hit at once and
    // again in each later frame, while the warning must come once. The capture is set up before
    // the load, and the root's name is what the message quotes.
    auto pSystem = LoadRnd(Effect(Emit("playing=\"1\" loop=\"1\" lifetime=\"1\"", Constant("part_count", 1.0e9f) + Constant("part_lifetime", 100.0f),
                                       ""),
                                  "name=\"flood\""));
    RunFrames(*pSystem, 3);
    EXPECT_EQ(pSystem->GetParticleCount(), zR_ParticleLimits::kMaxParticles);
    const auto nWarnings = std::count(log.Lines().begin(), log.Lines().end(),
                                      "Warning: particle system 'flood' reached its limit of 100000 particles");
    EXPECT_EQ(nWarnings, 1);
}

TEST(RndSimulation, AMaskWithoutSolidPixelsFallsBackToTheEmitterPoint)
{
    zR_RecordingDevice device(64, 64);
    struct Case {
        const char* szName;
        float fWidth, fHeight;
        bool bSolid;
        bool bMasked;
    };
    // A mask is used only if it has at least one whole solid pixel. A width of 0.5 or a height of
    // 0 leaves no pixel to pick, and taking a random number modulo zero would be undefined.
    const std::vector<Case> vCases = {
        {"solid", 20.0f, 10.0f, true, true},
        {"all transparent", 20.0f, 10.0f, false, false},
        {"narrower than a pixel", 0.5f, 10.0f, true, false},
        {"lower than a pixel", 20.0f, 0.0f, true, false},
    };
    for (const Case& c : vCases) {
        FixedRandom random;
        auto pSystem = LoadRnd(Effect(Emit("playing=\"1\" lifetime=\"1\"",
                                           "<delta/><mask res=\"m\"/>" + Constant("part_count", 2.0f) + Constant("part_lifetime", 5.0f),
                                           "")));
        SEmitter& emitter = pSystem->GetEmitters()[0];
        const bool bSolid = c.bSolid;
        // Set by hand before the first frame, which is when the emitter settles whether it is
        // masked.
        emitter.m_mask.m_pTexture =
            std::make_shared<TestTexture>(device, c.fWidth, c.fHeight, [bSolid](int, int) { return bSolid; });
        RunFrames(*pSystem, 1);
        ASSERT_EQ(pSystem->GetParticleCount(), 1) << c.szName;
        EXPECT_EQ(emitter.m_bMasked, c.bMasked) << c.szName;
        const SParticle& particle = emitter.m_vParticles[0];
        if (c.bMasked) {
            // r = 5000 picks the pixel (5000 mod 20, 5000 mod 10) from the corner.
            EXPECT_FLOAT_EQ(particle.fX, -10.0f) << c.szName;
            EXPECT_FLOAT_EQ(particle.fY, -5.0f) << c.szName;
        } else {
            // Without a usable mask the particle is still born, exactly at the emitter's own point
            // and with no random offset.
            EXPECT_EQ(particle.fX, 0.0f) << c.szName;
            EXPECT_EQ(particle.fY, 0.0f) << c.szName;
        }
    }
}

} // namespace
