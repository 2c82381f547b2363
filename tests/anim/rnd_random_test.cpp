// The random side of the particle players at several random values, the
// extremes included: the jitter range, the built-in generator, where each
// spread goes, the script Random and the choice between links.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/particles/part_sys_complex.h"
#include "support/particle_support.h"

namespace {

using namespace particle_test;

// Raw values of the 15-bit source: both ends, the middle, the last value
// below 10000 and one that wraps past it.
const int kValues[] = {0, 1, 2500, 5000, 9999, 10000, 17321, 32767};

// The jitter of d at the raw value r: (r mod 10000) x 2d / 10000 - d.
float Expected(int r, float fDelta)
{
    return static_cast<float>(r % 10000) * (2.0f * fDelta) / 10000.0f - fDelta;
}

TEST(ParticleRandom, JitterStaysWithinItsRangeAtEveryValue)
{
    for (const int r : kValues) {
        FixedRandom random({r});
        for (const float fDelta : {0.0f, 1.0f, 3.5f, 1000.0f}) {
            const float fJitter = zR_ParticleRandom::Jitter(fDelta);
            EXPECT_FLOAT_EQ(fJitter, Expected(r, fDelta)) << r << " " << fDelta;
            EXPECT_GE(fJitter, -fDelta) << r;
            // The top of the range is excluded, except for a delta of 0, where bottom and top
            // coincide and the jitter must be exactly 0.
            EXPECT_TRUE(fDelta == 0.0f ? fJitter == 0.0f : fJitter < fDelta) << r;
        }
    }
    FixedRandom low({0});
    EXPECT_FLOAT_EQ(zR_ParticleRandom::Jitter(2.0f), -2.0f) << "0 is the bottom of the range";
    // Replaces the source set by low, although that object still exists: the one made last
    // supplies the values.
    FixedRandom high({9999});
    EXPECT_FLOAT_EQ(zR_ParticleRandom::Jitter(2.0f), 2.0f - 4.0f / 10000.0f) << "9999 just below the top";
    FixedRandom negative({-1});
    // The remainder must be the non-negative one: -1 becomes 32767, whereas the % of C++ would
    // give -1.
    EXPECT_EQ(zR_ParticleRandom::Next(), 32767) << "a source's values are taken modulo 32768";
}

TEST(ParticleRandom, TheBuiltInGeneratorRepeatsPerSeedAndSpansItsRange)
{
    // Seeds afresh at each call, so its result depends on the seed alone and not on values drawn
    // before.
    auto draw = [](std::uint32_t nSeed) {
        zR_ParticleRandom::Seed(nSeed);
        std::vector<int> vValues;
        for (int i = 0; i < 20000; ++i)
            vValues.push_back(zR_ParticleRandom::Next());
        return vValues;
    };
    const std::vector<int> vFirst = draw(7);
    EXPECT_EQ(draw(7), vFirst);
    EXPECT_NE(draw(8), vFirst);
    const auto [itMin, itMax] = std::minmax_element(vFirst.begin(), vFirst.end());
    EXPECT_GE(*itMin, 0);
    // In 20000 draws from 32768 values about 61 fall below 100, so the lowest and the highest
    // value seen must lie close to the ends.
    EXPECT_LT(*itMin, 100);
    EXPECT_LE(*itMax, zR_ParticleRandom::kMax);
    EXPECT_GT(*itMax, zR_ParticleRandom::kMax - 100);
    // Both halves of the range turn up about equally often.
    const auto nLow = std::count_if(vFirst.begin(), vFirst.end(), [](int v) { return v < 16384; });
    // Half of 20000 is 10000, and a tenth either way is allowed.
    EXPECT_GT(nLow, 9000);
    EXPECT_LT(nLow, 11000);
    // The first values of seed 1, from the generator's own arithmetic.
    zR_ParticleRandom::Seed(1);
    // Unsigned 32-bit arithmetic is needed here, since the product must wrap modulo 2^32. The
    // first step gives 1103515245 + 12345 = 1103527590, whose bits above the 16th make 16838.
    std::uint32_t nState = 1;
    for (int i = 0; i < 5; ++i) {
        nState = nState * 1103515245u + 12345u;
        EXPECT_EQ(zR_ParticleRandom::Next(), static_cast<int>((nState >> 16) & 0x7FFFu));
    }
}

// One emitter with a single spread set to 4 (the rest 0), born once.
struct SpreadCase {
    const char* szName;
    std::string sEmitter;   // inside <emit>
    std::string sParticles; // inside <particles>
    // The value the spread must land in, read from the one particle or the emitter.
    std::function<float(const SEmitter&)> read;
    // What it must be for a jitter j of the set spread.
    std::function<float(float)> expect;
};

// Writes a curve with a single key at time 0 and a delta of 4. With the default value of 0 the
// jitter is the whole result, so it can be read off directly.
std::string Delta(const char* szCurve, float fValue = 0.0f)
{
    return std::string("<") + szCurve + " delta=\"4\"><p t=\"0\" v=\"" + std::to_string(fValue) + "\"/></" + szCurve +
           ">";
}

// Index n is one of the RndPart_ constants. A missing particle makes at() throw, so callers check
// first that there is one.
float Spread(const SEmitter& e, int n)
{
    return e.m_vParticles.at(0).afSpread[n];
}

TEST(RndSpreads, EachSpreadReachesItsOwnQuantityAtEveryValue)
{
    const float dt = 1.0f / 60.0f;
    std::vector<SpreadCase> vCases;
    // Captures the index by value, because the returned function is stored in a case and called
    // long after this one has returned.
    auto spreadOf = [](int n) { return [n](const SEmitter& e) { return Spread(e, n); }; };
    auto same = [](float j) { return j; };
    const struct {
        const char* szCurve;
        int nSpread;
    } kParticleDeltas[] = {
        {"speed_x", RndPart_SpeedX},       {"speed_y", RndPart_SpeedY},       {"acceleration_x", RndPart_AccelerationX},
        {"acceleration_y", RndPart_AccelerationY}, {"gravity", RndPart_Gravity}, {"torsion", RndPart_Torsion},
        {"scale_x", RndPart_ScaleX},       {"scale_y", RndPart_ScaleY},       {"angle", RndPart_Angle},
        {"rotate_speed", RndPart_RotateSpeed}, {"alpha", RndPart_Alpha},      {"color_r", RndPart_ColorR},
        {"color_g", RndPart_ColorG},       {"color_b", RndPart_ColorB},
    };
    // Ties each curve name to the slot its delta must fill; a delta stored in a neighbour's slot
    // would leave the expected one at 0.
    for (const auto& d : kParticleDeltas) {
        // Torsion is an emitter curve whose delta the particle keeps.
        const bool bEmitterCurve = d.nSpread == RndPart_Torsion;
        // The markup goes either directly into the emitter or into its particles element; the
        // other string stays empty.
        vCases.push_back({d.szCurve, bEmitterCurve ? Delta(d.szCurve) : "", bEmitterCurve ? "" : Delta(d.szCurve),
                          spreadOf(d.nSpread), same});
    }
    // The shared spreads reach both axes of their group.
    const struct {
        const char* szSpread;
        int nX, nY;
    } kShared[] = {{"speed", RndPart_SpeedX, RndPart_SpeedY},
                   {"acceleration", RndPart_AccelerationX, RndPart_AccelerationY},
                   {"scale", RndPart_ScaleX, RndPart_ScaleY}};
    for (const auto& d : kShared) {
        const std::string sDelta = std::string("<delta ") + d.szSpread + "=\"4\"/>";
        // One attribute, two cases: the same markup is read once on the x and once on the y axis,
        // so a spread that reaches one axis alone is noticed.
        vCases.push_back({d.szSpread, sDelta, "", spreadOf(d.nX), same});
        vCases.push_back({d.szSpread, sDelta, "", spreadOf(d.nY), same});
    }
    auto first = [](const SEmitter& e) -> const SParticle& { return e.m_vParticles.at(0); };
    // Birth quantities: lifetime, direction (its curve's delta and half the
    // spread curve), position (its curves' deltas and the pos and scope
    // spreads, and the scope itself).
    vCases.push_back({"part_lifetime", Delta("part_lifetime", 50.0f), "",
                      [first](const SEmitter& e) { return first(e).fLifetime; }, [](float j) { return 50.0f + j; }});
    vCases.push_back({"direction", Delta("direction"), "",
                      [first](const SEmitter& e) { return first(e).fDirection; }, same});
    // A spread of 8 opens 4 to either side, so the direction is the same jitter as for a delta of
    // 4.
    vCases.push_back({"spread", "<spread><p t=\"0\" v=\"8\"/></spread>", "",
                      [first](const SEmitter& e) { return first(e).fDirection; }, same});
    // Nothing else moves the particle in these cases, so its place after one frame is still its
    // birth place.
    vCases.push_back({"pos_x", Delta("pos_x"), "", [first](const SEmitter& e) { return first(e).fX; }, same});
    vCases.push_back({"pos_y", Delta("pos_y"), "", [first](const SEmitter& e) { return first(e).fY; }, same});
    vCases.push_back({"pos spread x", "<delta pos=\"4\"/>", "", [first](const SEmitter& e) { return first(e).fX; }, same});
    vCases.push_back({"pos spread y", "<delta pos=\"4\"/>", "", [first](const SEmitter& e) { return first(e).fY; }, same});
    vCases.push_back({"scope spread", "<delta scope=\"4\"/>", "", [first](const SEmitter& e) { return first(e).fY; }, same});
    vCases.push_back({"scope_x", "<scope_x><p t=\"0\" v=\"4\"/></scope_x>", "",
                      [first](const SEmitter& e) { return first(e).fX; }, same});
    vCases.push_back({"scope_y delta", Delta("scope_y"), "", [first](const SEmitter& e) { return first(e).fY; }, same});
    // The emitter's own motion over its first frame.
    vCases.push_back({"emitter_speed_x", Delta("emitter_speed_x"), "",
                      [](const SEmitter& e) { return e.m_fOffsetX; }, [dt](float j) { return dt * j; }});
    vCases.push_back({"emitter speed spread", "<delta emitter_speed=\"4\"/>", "",
                      [](const SEmitter& e) { return e.m_fOffsetX; }, [dt](float j) { return dt * j; }});
    // Read from the speed rather than the offset, since after one frame an acceleration has added
    // dt times itself to the speed.
    vCases.push_back({"emitter_acceleration_x", Delta("emitter_acceleration_x"), "",
                      [](const SEmitter& e) { return e.m_fSpeedX; }, [dt](float j) { return dt * j; }});
    vCases.push_back({"emitter acceleration spread", "<delta emitter_acceleration=\"4\"/>", "",
                      [](const SEmitter& e) { return e.m_fSpeedY; }, [dt](float j) { return dt * j; }});

    for (const int r : kValues) {
        for (const SpreadCase& c : vCases) {
            // With a single value the source gives the same r at each draw, so all jitters of 4
            // are equal and the result does not depend on how many draws come before the one
            // examined.
            FixedRandom random({r});
            // The 50 s lifetime keeps the particle alive at any jitter. In the part_lifetime case
            // the element appears twice, and the expected 50 + j shows that its delta still takes
            // effect.
            auto pSystem = LoadRnd("<ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" lifetime=\"100\">" + c.sEmitter +
                                   Constant("part_count", 1.0f) + "<part_lifetime><p t=\"0\" v=\"50\"/></part_lifetime>" +
                                   "<particles>" + c.sParticles + "</particles></emit></ps>");
            RunFrames(*pSystem, 1);
            const SEmitter& emitter = pSystem->GetEmitters()[0];
            // Stops the test when no particle was born, before the readers ask for the first one.
            ASSERT_EQ(emitter.m_vParticles.size(), 1u) << c.szName << " at " << r;
            const float fJitter = Expected(r, 4.0f);
            // The tolerance covers float rounding, for example in 50 + j or in the product with
            // dt.
            EXPECT_NEAR(c.read(emitter), c.expect(fJitter), 1e-4f) << c.szName << " at " << r;
        }
    }
}

TEST(RndSpreads, WithoutSpreadsEveryValueGivesTheSameParticle)
{
    std::vector<float> vFirst;
    for (const int r : kValues) {
        FixedRandom random({r});
        auto pSystem = LoadRnd("<ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" lifetime=\"1\">" +
                               Constant("part_count", 1.0f) + Constant("part_lifetime", 5.0f) + "<particles>" +
                               Constant("speed_x", 3.0f) + "</particles></emit></ps>");
        RunFrames(*pSystem, 3);
        const SParticle& p = pSystem->GetEmitters()[0].m_vParticles.at(0);
        const std::vector<float> vNow = {p.fX, p.fY, p.fLifetime, p.fDirection, p.fAlpha, p.fScaleX};
        // The first raw value supplies the reference and the others are compared with it exactly.
        // The speed of 3 makes the particle move, so a stray jitter in its motion would show in
        // fX.
        if (vFirst.empty())
            vFirst = vNow;
        EXPECT_EQ(vNow, vFirst) << r;
    }
}

TEST(ComplexRandom, RandomMapsEveryValueIntoItsRange)
{
    for (const int r : kValues) {
        FixedRandom random({r});
        tinyxml2::XMLDocument document;
        // The names are assigned without local, which makes them globals that can be read from
        // outside. The second call has its bounds reversed.
        ASSERT_EQ(document.Parse("<ps><process>v = Random(10, 20) w = Random(5, -5)</process></ps>"),
                  tinyxml2::XML_SUCCESS);
        zR_PartSysImpl_Complex player;
        player.LoadXml(document.FirstChildElement("ps"));
        RunFrames(player, 1);
        lua_State* L = player.GetLuaState();
        lua_getglobal(L, "v");
        lua_getglobal(L, "w");
        // v was pushed first and so lies below w, at -2. For r = 2500 it is 10 + 2.5 = 12.5.
        EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(L, -2)), 10.0f + static_cast<float>(r % 10000) * 10.0f / 10000.0f)
            << r;
        // Reversed bounds count down from the first: 5 - 2.5 = 2.5 at r = 2500, and 5 itself at r
        // = 0.
        EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(L, -1)), 5.0f - static_cast<float>(r % 10000) * 10.0f / 10000.0f)
            << r;
        // Takes both values off again, so that the player's stack is left as it was found.
        lua_pop(L, 2);
    }
}

// Three links waiting at a particle's death: the value picks one, the first
// and last half as likely as the middle one.
TEST(RndLinks, TheValueChoosesBetweenWaitingLinks)
{
    // The bounds agree with rounding 2r / 10000 to the nearest link: 2499 gives 0.4998 and so the
    // first, 2500 gives 0.5 and the second, 7500 gives 1.5 and the third. Values from 10000 wrap,
    // so 32767 acts as 2767 and picks c.
    const struct {
        int r;
        const char* szChosen;
    } kCases[] = {{0, "b"}, {2499, "b"}, {2500, "c"}, {5000, "c"}, {7499, "c"}, {7500, "d"}, {9999, "d"},
                  {10000, "b"}, {32767, "c"}};
    // A life of 0.01 s is shorter than a frame of 1/60 s, so the one particle is born and dies
    // within the single frame that is run.
    std::string sEffect = "<ps type=\"rnd\" ver=\"1.3\"><emit name=\"a\" playing=\"1\" lifetime=\"1\">" +
                          Constant("part_count", 1.0f) + Constant("part_lifetime", 0.01f) + "<particles>";
    for (const char* szName : {"b", "c", "d"})
        sEffect += std::string("<emit_link name=\"") + szName + "\" startup_mode=\"1\" fraction=\"1\"/>";
    sEffect += "</particles></emit>";
    for (const char* szName : {"b", "c", "d"})
        sEffect += std::string("<emit name=\"") + szName + "\" level=\"1\" playing=\"1\" lifetime=\"1\"/>";
    sEffect += "</ps>";
    for (const auto& c : kCases) {
        FixedRandom random({c.r});
        auto pSystem = LoadRnd(sEffect);
        RunFrames(*pSystem, 1);
        std::vector<std::string> vSpawned;
        // After that one frame the chosen emitter is still pending, so this list is the place to
        // find it.
        for (const SEmitter* p : pSystem->GetPending())
            vSpawned.push_back(p->m_sName);
        // Comparing the whole list also checks that one death starts a single emitter and not one
        // for each of the three links.
        EXPECT_EQ(vSpawned, std::vector<std::string>{c.szChosen}) << c.r;
    }
}

} // namespace
