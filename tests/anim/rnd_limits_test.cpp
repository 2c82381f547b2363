// The bounds of every particle player, read from files and reached while
// running, and the spawned emitters that finish and leave.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/particles/part_sys_complex.h"
#include "anim/particles/part_sys_vell.h"
#include "anim/particles/particle_system.h"
#include "anim/particles/particle_limits.h"
#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "support/heap_count.h"
#include "support/log_support.h"
#include "support/particle_support.h"
#include "tools/fixtures/prst_writer.h"

namespace {

using namespace particle_test;
namespace L = zR_ParticleLimits;

// Joins nTimes copies with nothing between them; zero or a negative count gives an empty string.
std::string Repeat(const std::string& sText, int nTimes)
{
    std::string sOut;
    for (int i = 0; i < nTimes; ++i)
        sOut += sText;
    return sOut;
}

// The keys stand at times 0, 1, 2 and so on, so no two share a time, and all have the value 1.
std::string Keys(int nKeys)
{
    std::string sOut;
    for (int i = 0; i < nKeys; ++i)
        sOut += "<p t=\"" + std::to_string(i) + "\" v=\"1\"/>";
    return sOut;
}

// Compares whole lines, so a warning with another name or number is not counted. A result of 1
// shows both that the warning came and that it was not repeated.
std::size_t CountLines(const LogCapture& log, const std::string& sLine)
{
    return static_cast<std::size_t>(std::count(log.Lines().begin(), log.Lines().end(), sLine));
}

TEST(ParticleDefinitionLimits, AnXmlEffectIsCutAtEachCountWithOneLine)
{
    // sXml is the content of an effect named 'big', sLine the one line its loading must log, and
    // check looks at what is left after the cut.
    struct Case {
        const char* szName;
        std::string sXml;
        std::string sLine;
        std::function<void(const zR_PartSysImpl_Rnd&)> check;
    };
    // In its case two curves of the same emitter are too long, by three keys and by one, and yet a
    // single line is expected for the definition.
    const std::string sKeysLine = "Error: particle definition 'big' has more than 1024 keys in one curve";
    const std::vector<Case> vCases = {
        {"emitters", Repeat("<emit lifetime=\"1\"/>", L::kMaxDefinitionEmitters + 5),
         "Error: particle definition 'big' has more than 256 emitters",
         [](const zR_PartSysImpl_Rnd& s) { EXPECT_EQ(s.GetEmitters().size(), 256u); }},
        {"links",
         "<emit lifetime=\"1\"><particles>" + Repeat("<emit_link name=\"x\"/>", L::kMaxEmitterLinks + 1) +
             "</particles></emit>",
         "Error: particle definition 'big' has more than 64 links in one emitter",
         [](const zR_PartSysImpl_Rnd& s) { EXPECT_EQ(s.GetEmitters()[0].m_vLinks.size(), 64u); }},
        {"keys of one curve",
         "<emit lifetime=\"1\"><part_count>" + Keys(L::kMaxCurveKeys + 3) + "</part_count><alpha>" +
             Keys(L::kMaxCurveKeys + 1) + "</alpha></emit>",
         sKeysLine,
         [](const zR_PartSysImpl_Rnd& s) {
             EXPECT_EQ(s.GetEmitters()[0].m_aCurves[RndCurve_PartCount].m_vPoints.size(), 1024u);
         }},
        {"keys of the whole effect",
         Repeat("<emit lifetime=\"1\"><part_count>" + Keys(1000) + "</part_count></emit>", 66),
         "Error: particle definition 'big' has more than 65536 keys",
         [](const zR_PartSysImpl_Rnd& s) {
             // 66 emitters of 1000 keys make 66000, which is 464 too many, while no curve passes
             // its own limit of 1024. Summing over the emitters shows that the effect keeps
             // exactly the 65536 it may have.
             std::size_t nKeys = 0;
             for (const SEmitter& e : s.GetEmitters())
                 nKeys += e.m_aCurves[RndCurve_PartCount].m_vPoints.size();
             EXPECT_EQ(nKeys, 65536u);
         }},
    };
    for (const Case& c : vCases) {
        LogCapture log;
        auto pSystem = LoadRnd("<ps type=\"rnd\" ver=\"1.3\" name=\"big\">" + c.sXml + "</ps>");
        // Comparing the whole log checks the text, that it came once, and that nothing else was
        // logged.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.sLine}) << c.szName;
        c.check(*pSystem);
    }
    // Within every limit nothing is said.
    LogCapture log;
    // Four emitters, each with a full curve of 1024 keys and 64 links. Together they have 4096
    // keys, far below 65536, but 256 links, so the link limit must count per emitter and not over
    // the effect.
    auto pSystem = LoadRnd("<ps type=\"rnd\" ver=\"1.3\" name=\"big\">" +
                           Repeat("<emit lifetime=\"1\"><part_count>" + Keys(L::kMaxCurveKeys) +
                                      "</part_count><particles>" +
                                      Repeat("<emit_link name=\"x\"/>", L::kMaxEmitterLinks) + "</particles></emit>",
                                  4) +
                           "</ps>");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(pSystem->GetEmitters()[3].m_vLinks.size(), 64u);
}

// Loads a player from the writer's bytes in memory and returns null when LoadBinary refuses them.
// The checks on the writer and the header do not stop the function; they mark the test as failed,
// so a badly written record is not mistaken for a refused one.
std::unique_ptr<zR_PartSysImpl_Rnd> ReadPrst(const prst_writer::PrstWriter& writer)
{
    EXPECT_EQ(writer.Errors(), "");
    zR_ByteBuffer buffer(writer.Bytes().data(), static_cast<int>(writer.Bytes().size()));
    zR_ByteReader reader(&buffer);
    std::string sType;
    // The header string stands in front of the data that LoadBinary reads, so it has to be taken
    // from the reader first.
    EXPECT_TRUE(reader.ReadHeaderString(&sType));
    auto pSystem = std::make_unique<zR_PartSysImpl_Rnd>(true);
    if (!pSystem->LoadBinary(&reader))
        return nullptr;
    return pSystem;
}

TEST(ParticleDefinitionLimits, APrstPastACountIsRefusedWithOneLine)
{
    using namespace prst_writer;
    // The links are the first emitter's; the first nKeyed emitters have
    // nKeys alpha keys each. The lines are those of the XML form.
    struct Case {
        const char* szName;
        int nEmitters, nLinks, nKeys, nKeyed;
        const char* szLine;
    };
    // The first three cases pass one limit by one, and the fourth has 66 x 1000 = 66000 keys in
    // curves that are each within bounds. The last one stands exactly on all limits: 65536 / 1024
    // = 64 emitters with full curves. Its null line means that loading must succeed silently.
    const std::vector<Case> vCases = {
        {"emitters", L::kMaxDefinitionEmitters + 1, 0, 1, 1,
         "Error: particle definition 'big' has more than 256 emitters"},
        {"links", 1, L::kMaxEmitterLinks + 1, 1, 1,
         "Error: particle definition 'big' has more than 64 links in one emitter"},
        {"keys of one curve", 1, 0, L::kMaxCurveKeys + 1, 1,
         "Error: particle definition 'big' has more than 1024 keys in one curve"},
        {"keys of the whole effect", 66, 0, 1000, 66, "Error: particle definition 'big' has more than 65536 keys"},
        {"all at their limits", L::kMaxDefinitionEmitters, L::kMaxEmitterLinks, L::kMaxCurveKeys,
         L::kMaxDefinitionKeys / L::kMaxCurveKeys, nullptr},
    };
    // An array field holds at most 255 elements; a record repeats the field
    // to hold more, each time adding to what is there.
    auto chunks = [](int nCount, const std::function<void(int)>& array, const std::function<void()>& element) {
        // Counts of 257 and 1025 are written as 200 + 57 and as five times 200 + 25. A count of
        // zero writes no array at all, which is how the cases without links leave the field out.
        for (int nDone = 0; nDone < nCount;) {
            // 200 is a chunk size below the 255 that one array field can hold; the last chunk
            // takes the remainder.
            const int nChunk = std::min(200, nCount - nDone);
            array(nChunk);
            for (int i = 0; i < nChunk; ++i)
                element();
            nDone += nChunk;
        }
    };
    for (const Case& c : vCases) {
        PrstWriter w;
        w.Text(SystemFields(), "name", "big").Text(SystemFields(), "version", "1.3");
        // Counts emitters across the chunks, since the element function is not told which element
        // it is writing.
        int nEmitter = 0;
        chunks(
            c.nEmitters, [&](int n) { w.Array(SystemFields(), "emitters", n); },
            [&] {
                w.Number(EmitterFields(), "lifetime", 1);
                // Has to be asked before the key condition below, which advances the counter.
                if (nEmitter == 0) {
                    chunks(
                        c.nLinks, [&](int n) { w.Array(EmitterFields(), "links", n); },
                        [&] { w.Number(LinkFields(), "fraction", 0.5).Close(); });
                }
                // The old value is compared and then raised, so emitters 0 to nKeyed - 1 get a
                // curve. The counter also moves on for an emitter without keys.
                if (nEmitter++ < c.nKeyed) {
                    w.Open(EmitterFields(), "alpha");
                    chunks(
                        c.nKeys, [&](int n) { w.Array(CurveFields(), "points", n); },
                        [&] { w.Number(PointFields(), "t", 0.5).Number(PointFields(), "v", 1).Close(); });
                    w.Close();
                }
                // Ends the emitter's record, so that the next element starts a new one instead of
                // adding fields to this one.
                w.Close();
            });
        w.Close();
        LogCapture log;
        auto pSystem = ReadPrst(w);
        if (c.szLine) {
            // Here the binary form differs from the XML form: the same excess gives no player at
            // all instead of a shortened one.
            EXPECT_FALSE(pSystem) << c.szName;
            EXPECT_EQ(log.Lines(), std::vector<std::string>{c.szLine}) << c.szName;
        } else {
            ASSERT_TRUE(pSystem) << c.szName;
            EXPECT_TRUE(log.Lines().empty()) << c.szName;
            EXPECT_EQ(pSystem->GetEmitters().size(), 256u);
            EXPECT_EQ(pSystem->GetEmitters()[0].m_vLinks.size(), 64u);
            // Index 63 is the last of the 64 emitters with keys, the one whose curve brings the
            // total to 65536.
            EXPECT_EQ(pSystem->GetEmitters()[63].m_aCurves[RndCurve_Alpha].m_vPoints.size(), 1024u);
        }
    }
}

TEST(ParticleDefinitionLimits, ScriptAndAttributePlayersCutTheirEmittersToo)
{
    // Neither group passes 256 alone, but 200 + 100 does, so the limit must count over all emit
    // elements. All 200 sparks and the first 56 embers stay, which is why the last definition is
    // an ember.
    const std::string sComplex =
        "<ps><emit>" + Repeat("<spark res=\"s.png\"/>", 200) + "</emit><emit>" + Repeat("<ember/>", 100) +
        "</emit></ps>";
    const std::string sVell = "<ps type=\"vell\">" + Repeat("<emit/>", L::kMaxDefinitionEmitters + 1) + "</ps>";
    tinyxml2::XMLDocument complexDocument;
    ASSERT_EQ(complexDocument.Parse(sComplex.c_str()), tinyxml2::XML_SUCCESS);
    tinyxml2::XMLDocument vellDocument;
    ASSERT_EQ(vellDocument.Parse(sVell.c_str()), tinyxml2::XML_SUCCESS);
    // Gives the players the name that appears in their log lines. Each player gets its owner
    // before LoadXml, because the line is logged during loading.
    zR_ParticleSystem owner("big");

    LogCapture log;
    zR_PartSysImpl_Complex complex;
    complex.SetOwner(&owner);
    complex.LoadXml(complexDocument.FirstChildElement("ps"));
    EXPECT_EQ(complex.GetDefinitions().size(), 256u);
    EXPECT_EQ(complex.GetDefinitions().back().sName, "ember");
    zR_PartSysImpl_Vell vell;
    vell.SetOwner(&owner);
    vell.LoadXml(vellDocument.FirstChildElement("ps"));
    EXPECT_EQ(vell.GetEmitters().size(), 256u);
    // Both players write to the same log, one line each, so the identical text is expected twice.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: particle definition 'big' has more than 256 emitters",
                                                     "Error: particle definition 'big' has more than 256 emitters"}));
}

// The bounds reached while running, each with one warning.
TEST(ParticleRunLimits, EachPlayerStopsAtItsBoundsWithOneWarning)
{
    FixedRandom random;
    zR_ParticleSystem owner("flood");
    {
        LogCapture log;
        // Three frames of 4000 new emitters ask for 12000, past the limit of 10000. Each spark
        // asks for 40000 particles, so three of them are enough to pass 100000. DieAfter(100)
        // keeps the particles alive over these frames, so that deaths do not hide the limit.
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse("<ps><emit><spark><bornpart>DieAfter(100)</bornpart><process>CreateParticles(40000)"
                                 "</process></spark></emit><process>for i = 1, 4000 do CreateEmitter('spark', 0, 0) "
                                 "end</process></ps>"),
                  tinyxml2::XML_SUCCESS);
        zR_PartSysImpl_Complex complex;
        complex.SetOwner(&owner);
        complex.LoadXml(document.FirstChildElement("ps"));
        RunFrames(complex, 3);
        EXPECT_EQ(complex.GetParticleCount(), L::kMaxParticles);
        EXPECT_EQ(complex.GetInstances().size(), static_cast<std::size_t>(L::kMaxEmitters));
        EXPECT_EQ(CountLines(log, "Warning: particle system 'flood' reached its limit of 100000 particles"), 1u);
        EXPECT_EQ(CountLines(log, "Warning: particle system 'flood' reached its limit of 10000 emitters"), 1u);
        // Requests go on after a limit is reached, so a warning for each refused particle or
        // emitter would show up here as more than two lines.
        EXPECT_EQ(log.Lines().size(), 2u);
    }
    for (const bool bWarmUp : {false, true}) {
        LogCapture log;
        tinyxml2::XMLDocument document;
        // The warm-up asks for 5000 steps with a single birth, so it meets the step limit and not
        // the particle limit. In the other effect one birth of 60000 still fits, and a second
        // would make 120000.
        const std::string sXml = bWarmUp ? "<ps type=\"vell\"><emit born_count=\"1\" lifetime=\"10\" preproc=\"5000\"/></ps>"
                                         : "<ps type=\"vell\"><emit born_count=\"60000\" lifetime=\"10000\"/></ps>";
        ASSERT_EQ(document.Parse(sXml.c_str()), tinyxml2::XML_SUCCESS);
        zR_PartSysImpl_Vell vell;
        vell.SetOwner(&owner);
        vell.LoadXml(document.FirstChildElement("ps"));
        if (bWarmUp) {
            // Read straight after LoadXml: the warm-up limit is reached by loading, so this
            // variant needs no frames.
            EXPECT_EQ(log.Lines(),
                      std::vector<std::string>{"Warning: particle system 'flood' reached its limit of 1440 warm-up steps"});
            continue;
        }
        RunFrames(vell, 3);
        EXPECT_EQ(vell.GetParticleCount(), L::kMaxParticles);
        EXPECT_EQ(log.Lines(),
                  std::vector<std::string>{"Warning: particle system 'flood' reached its limit of 100000 particles"});
    }
    {
        LogCapture log;
        auto pSystem = LoadRnd("<ps type=\"rnd\" ver=\"1.3\" name=\"warm\"><emit playing=\"1\" lifetime=\"1000\" "
                               "preprocess_time=\"100\"/></ps>");
        // The player reports exactly the limit, so the warm-up was shortened to it and not left
        // out.
        EXPECT_EQ(pSystem->GetPreprocessSteps(), L::kMaxPreprocessSteps);
        EXPECT_EQ(log.Lines(),
                  std::vector<std::string>{"Warning: particle system 'warm' reached its limit of 1440 warm-up steps"});
    }
}

// An emitter "b" started at the death of each of "a"'s particles; each
// instance of b lives a moment and its one particle too.
std::string LinkedEffect(const char* szBLifetime)
{
    return std::string("<ps type=\"rnd\" ver=\"1.3\" name=\"linked\">"
                       "<emit name=\"a\" playing=\"1\" loop=\"1\" lifetime=\"1\">") +
           Constant("part_count", 400.0f) + Constant("part_lifetime", 0.05f) +
           "<particles><emit_link name=\"b\" startup_mode=\"1\" fraction=\"1\"/></particles></emit>"
           "<emit name=\"b\" level=\"1\" playing=\"1\" lifetime=\"" +
           szBLifetime + "\">" + Constant("part_count", 1.0f) + Constant("part_lifetime", 0.05f) + "</emit></ps>";
}

// Looks through both lists, since a new instance waits among the pending ones before it becomes
// active. Counting one list alone would miss part of them.
std::size_t SpawnedCount(const zR_PartSysImpl_Rnd& system)
{
    std::size_t n = 0;
    for (const SEmitter* p : system.GetActive())
        n += p->m_nLevel >= 1 ? 1 : 0;
    for (const SEmitter* p : system.GetPending())
        n += p->m_nLevel >= 1 ? 1 : 0;
    return n;
}

TEST(ParticleRunLimits, FinishedSpawnedEmittersLeaveAndGiveTheirPlaceBack)
{
    FixedRandom random;
    LogCapture log;
    auto pSystem = LoadRnd(LinkedEffect("0.05"));
    // 400 spawns a second for 30 s: past the limit of 10000 instances were
    // they kept.
    for (int i = 0; i < 30; ++i) {
        RunFrames(*pSystem, 60);
        // With 400 starts a second, a lifetime of 0.05 s and a particle of another 0.05 s, about
        // 400 x 0.1 = 40 instances exist at a time. The bound of 200 leaves room for the frames
        // spent waiting or leaving, but is passed within the first second if none leave.
        EXPECT_LT(SpawnedCount(*pSystem), 200u) << "second " << i;
    }
    // The message is evaluated only when the check fails, and then the log has a first line to
    // show.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
    // Still spawning at the end.
    const std::size_t nBefore = SpawnedCount(*pSystem);
    RunFrames(*pSystem, 1);
    EXPECT_GT(SpawnedCount(*pSystem) + nBefore, 0u);
    bool bNewOnes = false;
    // An instance in the pending list has just been created, so finding one shows that the last
    // frame still spawned. Active ones could be left over from earlier frames.
    for (const SEmitter* p : pSystem->GetPending())
        bNewOnes = bNewOnes || p->m_nLevel >= 1;
    EXPECT_TRUE(bNewOnes);
}

// Every particle of the first emitter starts an instance of a definition of
// 29 curves of 1024 keys, one a frame; the instances together hold less than
// the definition alone.
TEST(ParticleRunLimits, SpawnedInstancesDoNotCopyTheirDefinitionsCurves)
{
    FixedRandom random;
    const prst_writer::PrstWriter writer = prst_writer::LinkedToKeyedEmitter(60.0f, L::kMaxCurveKeys);
    // Taken before loading and again after Start, so the difference is the cost of the definition
    // together with whatever starting it allocates.
    const std::size_t nBeforeLoad = heap_count::HeldBytes();
    auto pSystem = ReadPrst(writer);
    ASSERT_TRUE(pSystem);
    pSystem->Start();
    const std::size_t nLoaded = heap_count::HeldBytes();
    // Restarts the peak after loading; otherwise the memory needed to read the effect would be
    // counted as a cost of running it.
    heap_count::ResetPeak();
    RunFrames(*pSystem, 30);
    const std::size_t nRunning = heap_count::PeakBytes() - nLoaded;
    // Guards the memory check below, which would hold trivially if hardly any instances had been
    // started. With 20 or more, copied curves would cost many times the definition.
    EXPECT_GE(SpawnedCount(*pSystem), 20u);
    EXPECT_LT(nRunning, nLoaded - nBeforeLoad) << "running took " << nRunning << " bytes";
}

TEST(ParticleRunLimits, AnEmitterWithoutLifetimeEmitsNothing)
{
    // The empty text leaves the attribute out. The nan case matters because any ordered comparison
    // with it is false, so a test for zero or less would let it through.
    for (const char* szLifetime : {"", "lifetime=\"0\"", "lifetime=\"-1\"", "lifetime=\"nan\""}) {
        FixedRandom random;
        LogCapture log;
        auto pSystem = LoadRnd(std::string("<ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" loop=\"1\" ") +
                               szLifetime + ">" + Constant("part_count", 10.0f) + Constant("part_lifetime", 5.0f) +
                               "</emit></ps>");
        // At 10 particles a second, ten frames are enough for one birth, and a life of 5 s would
        // keep that particle in the count.
        RunFrames(*pSystem, 10);
        EXPECT_EQ(pSystem->GetParticleCount(), 0) << szLifetime;
        EXPECT_TRUE(log.Lines().empty()) << szLifetime;
    }
}

// Masks with few solid pixels: every particle lands on one of them, and each
// of them is chosen.
TEST(ParticleMask, EveryParticleLandsOnASolidPixelOfASparseMask)
{
    zR_RecordingDevice device(64, 64);
    // An empty vSolid stands for the sparse line, whose pixels are filled in by the loop below.
    struct Case {
        const char* szName;
        std::vector<std::pair<int, int>> vSolid;
    };
    const std::vector<Case> vCases = {
        {"one pixel", {{137, 42}}},
        {"two pixels", {{3, 197}, {150, 150}}},
        {"a sparse line", {}},
    };
    // Takes a copy, because the sparse case gets its pixels here while the table is const.
    for (Case c : vCases) {
        if (c.vSolid.empty()) {
            // 0.5 % of the picture: 200 pixels of 40000.
            for (int x = 0; x < 200; ++x)
                c.vSolid.emplace_back(x, (x * 7) % 200);
        }
        zR_ParticleRandom::Seed(1234);
        auto pSystem = LoadRnd(std::string("<ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" lifetime=\"1\">"
                                           "<delta/><mask res=\"m\"/>") +
                               Constant("part_count", 1000.0f) + Constant("part_lifetime", 50.0f) + "</emit></ps>");
        SEmitter& emitter = pSystem->GetEmitters()[0];
        const std::vector<std::pair<int, int>> vSolid = c.vSolid;
        // The pixel list is captured by value, so the texture's function holds its own copy and
        // does not depend on the loop's variables.
        emitter.m_mask.m_pTexture = std::make_shared<TestTexture>(device, 200.0f, 200.0f, [vSolid](int x, int y) {
            return std::find(vSolid.begin(), vSolid.end(), std::make_pair(x, y)) != vSolid.end();
        });
        // One frame more than the emitter's second at 60 a second, so about 1000 particles are
        // born, and their life of 50 s keeps them all in the list.
        RunFrames(*pSystem, 61);
        ASSERT_GT(emitter.m_vParticles.size(), 900u) << c.szName;
        std::vector<int> vHits(vSolid.size());
        for (const SParticle& particle : emitter.m_vParticles) {
            // A particle's first update may move it; birth places are what
            // the mask decides, so the particles here do not move.
            const std::pair<int, int> pixel(static_cast<int>(particle.fX + 100.0f),
                                            static_cast<int>(particle.fY + 100.0f));
            const auto it = std::find(vSolid.begin(), vSolid.end(), pixel);
            // Must stop the test on a miss, because the next line uses the iterator's position as
            // an index into vHits.
            ASSERT_NE(it, vSolid.end()) << c.szName << " at " << particle.fX << ", " << particle.fY;
            ++vHits[static_cast<std::size_t>(it - vSolid.begin())];
        }
        if (vSolid.size() == 2) {
            // An even choice gives each pixel about 500 of the 1000 particles; 300 allows for
            // chance but not for a clear preference.
            EXPECT_GT(vHits[0], 300) << c.szName;
            EXPECT_GT(vHits[1], 300) << c.szName;
        } else if (vSolid.size() > 2) {
            // Around 1000 particles on 200 pixels are five for each, so nearly all pixels should
            // be hit; 150 is a loose lower bound.
            EXPECT_GT(std::count_if(vHits.begin(), vHits.end(), [](int n) { return n > 0; }), 150) << c.szName;
        }
    }
    zR_ParticleRandom::SetSource(nullptr);
}

// A mask that counts its hit tests through a draw state, each of which
// inverts the draw state's matrix; solid on a checkerboard.
class CountingMask : public TestTexture {
public:
    explicit CountingMask(zR_RecordingDevice& device)
        : TestTexture(device, 64.0f, 32.0f, [](int x, int y) { return (x + y) % 2 == 0; })
    {
    }
    // Counts and then asks the base class, so the answer is the same as without counting.
    bool HitTest(float fX, float fY, const zR_DrawState& drawState) const override
    {
        ++m_nDrawStateTests;
        return TestTexture::HitTest(fX, fY, drawState);
    }

    // Mutable because HitTest is const and still has to count.
    mutable int m_nDrawStateTests = 0;
};

TEST(ParticleMask, AMaskedEmitterInvertsNoMatrixForEachParticle)
{
    zR_RecordingDevice device(64, 64);
    zR_ParticleRandom::Seed(99);
    auto pSystem = LoadRnd("<ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" loop=\"1\" lifetime=\"1\"><delta/>"
                           "<mask res=\"m\" angle=\"0.5\" scale_x=\"2\"/>" +
                           Constant("part_count", 1200.0f) + Constant("part_lifetime", 50.0f) + "</emit></ps>");
    SEmitter& emitter = pSystem->GetEmitters()[0];
    // Kept under its own type, since the emitter's texture pointer gives no access to the counter.
    const auto pMask = std::make_shared<CountingMask>(device);
    emitter.m_mask.m_pTexture = pMask;
    const int nFrames = 30;
    RunFrames(*pSystem, nFrames);
    // Half a second at 1200 a second gives about 600 births. One draw-state test for each of them
    // would be far above the 30 allowed below.
    EXPECT_GT(emitter.m_vParticles.size(), 500u);
    // Makes sure that the mask was in use; an emitter that ignored it would pass the count with
    // zero tests.
    EXPECT_TRUE(emitter.m_bMasked);
    EXPECT_LE(pMask->m_nDrawStateTests, nFrames) << "at most one a frame for the emitter";
    // Leaves the generator at a known seed, so that later tests do not continue from this one's
    // state.
    zR_ParticleRandom::Seed(1);
}

// The same mask tested through an identity draw state, as hit tests of the
// scene are.
class DrawStateMask : public CountingMask {
public:
    using CountingMask::CountingMask;
    // Sends the local test through the draw-state overload of the base class. With an identity
    // state the point is unchanged, so both routes must agree; the frame is handed on because it
    // now travels in the state.
    bool HitTestLocal(float fX, float fY, int nFrame) const override
    {
        zR_DrawState identity;
        identity.m_nFrame = nFrame;
        return HitTest(fX, fY, identity);
    }
};

TEST(ParticleMask, AMaskedEmitterPlacesItsParticlesAsThroughTheDrawStateHitTest)
{
    zR_RecordingDevice device(64, 64);
    auto emit = [&](const zR_TexturePtr& pMask) {
        // Both runs start from the same seed and so draw the same numbers. One differing hit test
        // would change which places are accepted and shift the particles after it.
        zR_ParticleRandom::Seed(99);
        auto pSystem = LoadRnd("<ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" loop=\"1\" lifetime=\"1\"><delta/>"
                               "<mask res=\"m\" angle=\"0.5\" scale_x=\"2\"/>" +
                               Constant("part_count", 1200.0f) + Constant("part_lifetime", 50.0f) + "</emit></ps>");
        pSystem->GetEmitters()[0].m_mask.m_pTexture = pMask;
        RunFrames(*pSystem, 30);
        std::vector<std::pair<float, float>> vPlaces;
        for (const SParticle& particle : pSystem->GetEmitters()[0].m_vParticles)
            vPlaces.emplace_back(particle.fX, particle.fY);
        return vPlaces;
    };
    const auto vLocal = emit(std::make_shared<CountingMask>(device));
    // Two empty lists would also be equal, so the comparison needs this.
    EXPECT_GT(vLocal.size(), 500u);
    // Compares the floats exactly, without a tolerance, and in order of birth list position.
    EXPECT_TRUE(vLocal == emit(std::make_shared<DrawStateMask>(device)));
    zR_ParticleRandom::Seed(1);
}

} // namespace
