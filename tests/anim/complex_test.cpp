// The script-driven player: its own Lua state, the natives, births,
// animations, the blend-mode comment and drawing.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <lua.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "anim/particles/part_sys_complex.h"
#include "anim/particles/particle_system.h"
#include "core/messages/mediator.h"
#include "core/res_hub.h"
#include "script/script_hub.h"
#include "support/call_watch_support.h"
#include "support/log_support.h"
#include "support/particle_support.h"

namespace {

using namespace particle_test;
using Complex = zR_PartSysImpl_Complex;

// The owner is set before the XML is loaded, because loading already writes to it (the blend mode)
// and because errors are reported under its name. A null owner is allowed, and log lines then show
// the name as ''. A parse error fails the test but does not stop this function. The document ends
// with this call, so what a test reads later has to be held by the player itself.
std::unique_ptr<Complex> LoadComplex(const std::string& sXml, zR_ParticleSystem* pOwner = nullptr)
{
    tinyxml2::XMLDocument document;
    EXPECT_EQ(document.Parse(sXml.c_str()), tinyxml2::XML_SUCCESS) << sXml;
    auto pPlayer = std::make_unique<Complex>();
    pPlayer->SetOwner(pOwner);
    pPlayer->LoadXml(document.FirstChildElement("ps"));
    return pPlayer;
}

// One emitter kind "spark"; the scripts are the arguments.
std::string Spark(const std::string& sSystem, const std::string& sProcess, const std::string& sBorn,
                  const std::string& sProcessPart = "", const std::string& sDie = "")
{
    // The parameter order differs from the order of the elements, so check which argument feeds
    // which script. The texts go into the XML unescaped: a script containing < or & would no
    // longer parse.
    return "<ps><emit><spark res=\"spark.png\"><bornpart>" + sBorn + "</bornpart><diepart>" + sDie +
           "</diepart><process>" + sProcess + "</process><processpart>" + sProcessPart +
           "</processpart></spark></emit><process>" + sSystem + "</process></ps>";
}

// The system script runs once per frame, so without the guard each frame would add another
// emitter. ps_state starts at 0 in a new Lua state and is 1 after the first frame, which the
// player also reports through GetScriptState.
const char* const kOnce = "if ps_state == 0 then CreateEmitter('spark', 0, 0) ps_state = 1 end";

// Reads a number from the player's own Lua state, which must exist: after Stop(true) or a forced
// stop there is none. lua_tonumber gives 0 for nil and for text that is not a number, so a result
// of 0 does not prove that the script set the global. The pop keeps the stack level across
// repeated calls.
float Global(Complex& player, const char* szName)
{
    lua_State* L = player.GetLuaState();
    lua_getglobal(L, szName);
    const float fValue = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return fValue;
}

TEST(ComplexPlayer, PlaysFromCreationAndReadsTheDefinitions)
{
    // These script texts are bare words, which are not valid Lua. That does no harm because no
    // frame is run here: the texts are only stored and compared.
    auto pPlayer = LoadComplex(Spark("sys", "proc", "born", "pp", "die"));
    EXPECT_TRUE(pPlayer->IsPlaying());
    EXPECT_TRUE(pPlayer->GetLuaState());
    ASSERT_EQ(pPlayer->GetDefinitions().size(), 1u);
    const Complex::SDefinition& definition = pPlayer->GetDefinitions()[0];
    EXPECT_EQ(definition.sName, "spark");
    EXPECT_EQ(definition.sRes, "spark.png");
    EXPECT_EQ(definition.sBornPart, "born");
    EXPECT_EQ(definition.sDiePart, "die");
    EXPECT_EQ(definition.sProcess, "proc");
    EXPECT_EQ(definition.sProcessPart, "pp");
    EXPECT_EQ(pPlayer->GetSystemScript(), "sys");
    EXPECT_FALSE(pPlayer->LoadBinary(nullptr));
    // The property constants are globals of the state before any script has run; natives such as
    // SetProperty take them as their index.
    EXPECT_EQ(Global(*pPlayer, "zr_color_b"), 9.0f);
}

TEST(ComplexPlayer, BirthsCarryTheFraction)
{
    auto pPlayer = LoadComplex(Spark(kOnce, "CreateParticles(2.5)", "DieAfter(10)"));
    RunFrames(*pPlayer, 1);
    EXPECT_EQ(pPlayer->GetInstances().size(), 1u) << "created and run in the same frame";
    // 2.5 births are asked for in each frame. The first frame makes 2 and keeps 0.5; the second
    // has 2.5 + 0.5 = 3, which gives 5 in total.
    EXPECT_EQ(pPlayer->GetParticleCount(), 2);
    RunFrames(*pPlayer, 1);
    EXPECT_EQ(pPlayer->GetParticleCount(), 5);
    EXPECT_EQ(pPlayer->GetInstances().size(), 1u) << "the system script creates it once";
    EXPECT_EQ(pPlayer->GetScriptState(), 1);

    // Stopping with true drops the Lua state together with the particles, so ps_state is lost too.
    // That is why kOnce creates its emitter again after Start.
    pPlayer->Stop(true);
    EXPECT_FALSE(pPlayer->GetLuaState());
    EXPECT_EQ(pPlayer->GetParticleCount(), 0);
    pPlayer->Start();
    RunFrames(*pPlayer, 1);
    EXPECT_EQ(pPlayer->GetInstances().size(), 1u) << "a fresh state starts from ps_state 0";
    EXPECT_EQ(pPlayer->GetParticleCount(), 2);
}

TEST(ComplexPlayer, AnimateFadesOverTheLife)
{
    // The table for Animate holds pairs of percent of life and value: alpha is 1 at 0 percent and
    // 0 at 100 percent, with a straight line between. The global done keeps the emitter to a
    // single birth, so particle 0 is the same one throughout.
    auto pPlayer = LoadComplex(Spark(kOnce, "if not done then CreateParticles(1) done = true end",
                                     "DieAfter(1) Animate(zr_alpha, {0, 1, 100, 0})"));
    // A particle already ages in the frame of its birth, so five frames of 0.1 put it at 0.5 of
    // its life of 1 and alpha at 0.5. Four more give 0.9 and alpha 0.1, and the tenth reaches the
    // end.
    RunFrames(*pPlayer, 5, 0.1f);
    ASSERT_EQ(pPlayer->GetParticleCount(), 1);
    EXPECT_NEAR(pPlayer->GetParticle(0)->afProperty[Complex::Prop_Alpha], 0.5f, 1e-5f);
    RunFrames(*pPlayer, 4, 0.1f);
    EXPECT_NEAR(pPlayer->GetParticle(0)->afProperty[Complex::Prop_Alpha], 0.1f, 1e-5f);
    RunFrames(*pPlayer, 1, 0.1f);
    EXPECT_EQ(pPlayer->GetParticleCount(), 0) << "dies at 100 percent";
}

TEST(ComplexPlayer, CustomPropertiesBelongToOneParticle)
{
    // The order inside the born script matters. Index 1.5 counts as 0, which is pos_x, so the 9
    // lands there and is copied to scale_y before pos_x is overwritten with 'heat'. The global
    // first is shared by both births, so just the first particle gets 'heat' = 3; the second reads
    // 0 for a custom property it does not have.
    auto pPlayer = LoadComplex(Spark(kOnce, "CreateParticles(2) DeleteMe()",
                                     "DieAfter(5) SetProperty(1.5, 9) SetProperty(zr_scale_y, GetProperty(zr_pos_x)) "
                                     "if not first then SetProperty('heat', 3) first = true end "
                                     "SetProperty(zr_pos_x, GetProperty('heat')) "
                                     "SetProperty(zr_alpha, 7) SetProperty(zr_pos_z, 4)"));
    RunFrames(*pPlayer, 1);
    ASSERT_EQ(pPlayer->GetParticleCount(), 2);
    EXPECT_TRUE(pPlayer->GetInstances().empty()) << "DeleteMe removed the emitter";
    // Removing the emitter leaves its particles alive, so both can still be read here.
    const Complex::SParticle* pFirst = pPlayer->GetParticle(0);
    EXPECT_FLOAT_EQ(pFirst->afProperty[Complex::Prop_PosX], 3.0f);
    EXPECT_FLOAT_EQ(pPlayer->GetParticle(1)->afProperty[Complex::Prop_PosX], 0.0f);
    EXPECT_FLOAT_EQ(pFirst->afProperty[Complex::Prop_Alpha], 1.0f) << "alpha is clamped";
    EXPECT_FLOAT_EQ(pFirst->afProperty[Complex::Prop_PosZ], 0.0f) << "pos_z is ignored";
    EXPECT_FLOAT_EQ(pFirst->afProperty[Complex::Prop_ScaleY], 9.0f) << "a non-integral index counts as 0";
}

TEST(ComplexPlayer, NativesIgnoreTheWritablePointerGlobal)
{
    // The natives find their player through an upvalue, not through this global. The script
    // overwrites the global before it creates the emitter, so the later births would fail if any
    // of them relied on it.
    auto pPlayer = LoadComplex(Spark("pointer = 12345 " + std::string(kOnce), "CreateParticles(1)", "DieAfter(1)"));
    RunFrames(*pPlayer, 1);
    EXPECT_EQ(pPlayer->GetParticleCount(), 1);
}

TEST(ComplexPlayer, AScriptErrorSkipsOnlyTheRestOfThatScript)
{
    LogCapture log;
    // The system script has no ps_state guard, so it adds one emitter per frame before its error.
    // The emitter script is rejected as a whole when it is compiled, so not even its leading
    // CreateParticles(1) runs. With no birth, the faulty born script is never reached and logs
    // nothing, which leaves two lines instead of three.
    auto pBroken = LoadComplex(Spark("CreateEmitter('spark', 0, 0) error('boom') CreateEmitter('spark', 0, 0)",
                                     "CreateParticles(1) this is not lua", "DieAfter(1) nil_call()"));
    auto pHealthy = LoadComplex(Spark(kOnce, "CreateParticles(1)", "DieAfter(1)"));
    RunFrames(*pBroken, 1);
    RunFrames(*pHealthy, 1);
    EXPECT_EQ(pBroken->GetInstances().size(), 1u) << "the second CreateEmitter never ran";
    EXPECT_EQ(pBroken->GetParticleCount(), 0) << "the emitter script does not compile";
    EXPECT_TRUE(pBroken->IsPlaying());
    RunFrames(*pBroken, 1);
    EXPECT_EQ(pBroken->GetInstances().size(), 2u) << "the system keeps running its scripts";
    EXPECT_EQ(pHealthy->GetParticleCount(), 1);
    // One line for each script the first time it fails, the healthy one none.
    ASSERT_EQ(log.Lines().size(), 2u);
    // Finding the text with rfind at position 0 tests for a prefix, since the rest of the line is
    // Lua's own message. The name is empty because this player has no owner.
    EXPECT_EQ(log.Lines()[0].rfind("Error: particle system '': the script in <ps><process> failed: ", 0), 0u)
        << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("boom"), std::string::npos) << log.Lines()[0];
    EXPECT_EQ(log.Lines()[1].rfind("Error: particle system '': the script in <emit><spark><process> does not compile: ",
                                   0),
              0u)
        << log.Lines()[1];
}

// A script that fails says so once, with the system's file, the script's
// element and Lua's message, and the system runs on.
TEST(ComplexPlayer, AFailingScriptSaysSoOnceWithItsFileAndElement)
{
    // szElement and szWhat are parts of the fixed start of the line, and szMessage is a piece of
    // Lua's message that must follow somewhere in it. For the misspelled natives that piece is the
    // wrong name itself.
    struct Case {
        std::string sXml;
        const char* szElement;
        const char* szWhat;
        const char* szMessage;
    };
    // The cases go through the five places a script can stand in. Where the born script is empty,
    // the particle has no lifetime and dies at its next update, which is how the die script gets
    // to run within the three frames.
    const std::vector<Case> vCases = {
        {Spark(kOnce, "CreateParticles(1)", "DieAftr(1)"), "<emit><spark><bornpart>", "failed", "DieAftr"},
        {Spark(kOnce, "CreateParticles(1)", "DieAfter(1"), "<emit><spark><bornpart>", "does not compile", "expected"},
        {Spark(kOnce, "CreateParticles(1)", "DieAfter(5)", "SetPropety(zr_alpha, 0)"), "<emit><spark><processpart>",
         "failed", "SetPropety"},
        {Spark(kOnce, "CreateParticles(1)", "", "", "CreateEmiter('spark', 0, 0)"), "<emit><spark><diepart>", "failed",
         "CreateEmiter"},
        {Spark(kOnce, "CreateParticle(1)", ""), "<emit><spark><process>", "failed", "CreateParticle"},
        {Spark("if ps_state == 0 then CreateEmiter('spark', 0, 0) end", "", ""), "<ps><process>", "failed",
         "CreateEmiter"},
        {Spark("if ps_state == 0 then", "", ""), "<ps><process>", "does not compile", "'end' expected"},
    };
    for (const Case& c : vCases) {
        // A new capture for each case, so that the count of one line below is not mixed up with
        // the case before.
        LogCapture log;
        zR_ParticleSystem owner("sparks");
        // The line names the file as this resource name with .xml added, next to the owner's name
        // in quotes.
        owner.SetRes("fx/sparks");
        auto pPlayer = LoadComplex(c.sXml, &owner);
        RunFrames(*pPlayer, 3);
        // Once for the script, also after a restart.
        pPlayer->Stop(true);
        // Start makes a new Lua state, and the faulty script fails in it again. The record that it
        // was already reported therefore has to outlive the state.
        pPlayer->Start();
        RunFrames(*pPlayer, 3);
        EXPECT_TRUE(pPlayer->IsPlaying()) << c.szElement;
        ASSERT_EQ(log.Lines().size(), 1u) << c.szElement;
        const std::string sStart = std::string("Error: particle system 'sparks' (fx/sparks.xml): the script in ") +
                                   c.szElement + " " + c.szWhat + ": ";
        EXPECT_EQ(log.Lines()[0].rfind(sStart, 0), 0u) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.szMessage), std::string::npos) << log.Lines()[0];
    }
}

TEST(ComplexPlayer, TheBlendModeComesFromTheLeadingComment)
{
    struct Case {
        const char* szXml;
        int nBlend;
    };
    // The comment counts only as the very first node of the document and in the exact form with a
    // capital letter and a colon. In the second case the XML declaration stands before it, so the
    // mode is 0 although the text matches.
    const std::vector<Case> vCases = {
        {"<!-- Blend: 2 --><ps/>", 2},
        {"<?xml version=\"1.0\"?><!-- Blend: 2 --><ps/>", 0},
        {"<!-- blend 2 --><ps/>", 0},
        {"<ps/>", 0},
    };
    for (const Case& c : vCases) {
        zR_ParticleSystem owner("blended");
        // A value no case expects, so a result of 0 shows that loading reset the mode and did not
        // just leave it alone.
        owner.GetDrawStateRef().m_nBlendMode = 5;
        auto pPlayer = LoadComplex(c.szXml, &owner);
        EXPECT_EQ(owner.GetDrawState().m_nBlendMode, c.nBlend) << c.szXml;
    }
}

TEST(ComplexPlayer, WithoutAParticleTheNativesDoNothing)
{
    // The emitter script runs with no current particle. The setters have nothing to write to,
    // GetProperty yields 0, and GetPosFromMask still returns a table with x and y, here both 0, so
    // indexing its result raises no error. DieAfter(3) is not remembered for the particle born
    // afterwards either.
    auto pPlayer = LoadComplex(
        Spark(kOnce, "SetProperty(zr_pos_x, 5) DieAfter(3) Animate(zr_alpha, {0, 0}) SetIndependent() "
                     "v = GetProperty(zr_scale_x) m = GetPosFromMask() mx = m.x my = m.y CreateParticles(1)",
              ""));
    RunFrames(*pPlayer, 1);
    EXPECT_EQ(Global(*pPlayer, "v"), 0.0f);
    EXPECT_EQ(Global(*pPlayer, "mx"), 0.0f);
    EXPECT_EQ(Global(*pPlayer, "my"), 0.0f);
    ASSERT_EQ(pPlayer->GetParticleCount(), 0) << "no DieAfter: the particle dies at its next update";
}

// A mask object whose picture is solid everywhere.
class MaskObject : public zR_Object {
public:
    MaskObject(zR_RecordingDevice& device) : zR_Object("mask")
    {
        // A picture of 20 by 10: the mask test below uses these sizes for the range of its points
        // and their halves for the offset.
        m_pTexture = std::make_shared<TestTexture>(device, 20.0f, 10.0f);
    }
    zR_TexturePtr GetTexture() override { return m_pTexture; }

private:
    zR_TexturePtr m_pTexture;
};

TEST(ComplexPlayer, MaskPointsComeFromTheMaskObjectWhileItLives)
{
    FixedRandom random;
    zR_RecordingDevice device(64, 64);
    auto pPlayer = LoadComplex(Spark("m = GetPosFromMask() mx = m.x my = m.y", "", ""));
    auto pMask = std::make_unique<MaskObject>(device);
    pMask->SetPos(50.0f, 60.0f, 0.0f);
    // The test keeps ownership of the mask object; the player is only told which one to use.
    pPlayer->SetMaskObject(pMask.get());
    RunFrames(*pPlayer, 1);
    // A mask point is a pixel of the picture, taken from the random value 5000 here, shifted by
    // half the picture's size and added to the object's position. With 5000 % 20 = 0 and 5000 % 10
    // = 0 this is the low corner: 50 + 0 - 10 = 40 and 60 + 0 - 5 = 55.
    EXPECT_EQ(Global(*pPlayer, "mx"), 50.0f + (5000 % 20) - 10.0f);
    EXPECT_EQ(Global(*pPlayer, "my"), 60.0f + (5000 % 10) - 5.0f);
    // The player is not told about the deletion. The system script asks for a point again in the
    // next frame, and the answer must fall back to 0 instead of reading the deleted object.
    pMask.reset();
    RunFrames(*pPlayer, 1);
    EXPECT_EQ(Global(*pPlayer, "mx"), 0.0f) << "a deleted mask object is noticed";
}

TEST(ComplexPlayer, ObjGetGivesTheOwnersPropertiesWithoutMainStateFunctions)
{
    zR_Mediator mediator;
    zR_ScriptHub hub;
    zR_ParticleSystem owner("ps1");
    owner.SetPos(7.0f, 0.0f, 0.0f);
    // This function lives in the hub's Lua state, while the player runs a separate one, and a Lua
    // function cannot be passed between unrelated states. ObjGet leaves the field out, so type()
    // in the script gives the text "nil".
    owner.SetEventScript(zR_Event_MouseDown, hub.CompileFunction("return 1"));
    auto pPlayer = LoadComplex(Spark("t = ObjGet() name = t.name x = t.pos_x fn = type(t.event_mdown)", "", ""),
                               &owner);
    RunFrames(*pPlayer, 1);
    lua_State* L = pPlayer->GetLuaState();
    lua_getglobal(L, "name");
    EXPECT_STREQ(lua_tostring(L, -1), "ps1");
    lua_getglobal(L, "fn");
    EXPECT_STREQ(lua_tostring(L, -1), "nil");
    // Both strings stay on the stack until here, because a pointer from lua_tostring is only sure
    // to be valid while its value is still referenced by the state.
    lua_pop(L, 2);
    EXPECT_EQ(Global(*pPlayer, "x"), 7.0f);
}

TEST(ComplexPlayer, StopWithoutClearKeepsTheParticlesAging)
{
    auto pPlayer = LoadComplex(Spark(kOnce, "CreateParticles(1)", "DieAfter(0.5)"));
    RunFrames(*pPlayer, 2, 0.1f);
    ASSERT_EQ(pPlayer->GetParticleCount(), 2);
    // Stopping with false ends the births but keeps the particles ageing. They are 0.2 and 0.1 old
    // here, 0.4 and 0.3 after two more frames, and 0.7 and 0.6 after another three, which is past
    // their lifetime of 0.5.
    pPlayer->Stop(false);
    RunFrames(*pPlayer, 2, 0.1f);
    EXPECT_EQ(pPlayer->GetParticleCount(), 2) << "no births, no deaths yet";
    RunFrames(*pPlayer, 3, 0.1f);
    EXPECT_EQ(pPlayer->GetParticleCount(), 0);
}

// Supplies what drawing needs besides the player: a device to build textures on, a resource hub
// that can make them, and a recorder that keeps the triangle calls.
class ComplexDrawTest : public ::testing::Test {
protected:
    ComplexDrawTest() : m_device(64, 64)
    {
        // An image asked for through the hub becomes a 20 by 10 test texture, whatever its name.
        // The corner offsets of 10 and 5 in the expected vertices come from this size.
        m_hub.RegisterKind(ZR_RES_IMAGE_TEXTURE, [this] { return new TestTexture(m_device, 20.0f, 10.0f); });
    }

    // Keep the device declared first: members are destroyed in reverse order, so the hub goes
    // before the device its textures were built on.
    zR_RecordingDevice m_device;
    zR_ResHub m_hub;
    TriangleRecorder m_render;
};

TEST_F(ComplexDrawTest, AllParticlesInOneCallWithTheFirstTexture)
{
    zR_ParticleSystem owner("drawn");
    owner.SetPos(100.0f, 0.0f, 0.0f);
    // The global independent is still nil for the first birth and true for the second, so only the
    // second particle calls SetIndependent. Both are born in one frame, which gives one particle
    // of each sort to compare.
    auto pPlayer = LoadComplex(Spark(kOnce, "if not done then CreateParticles(2) done = true end",
                                     "DieAfter(9) SetProperty(zr_pos_x, 4) SetProperty(zr_alpha, 0.00005) "
                                     "if independent then SetIndependent() end independent = true"),
                               &owner);
    pPlayer->LoadResources();
    RunFrames(*pPlayer, 1);
    ASSERT_EQ(pPlayer->GetParticleCount(), 2);
    // The world matrix is handed in here and does not contain the owner's position of 100. The
    // first particle must therefore come out without it.
    zR_DrawState state;
    state.m_matWorld.Scale(2.0f, 2.0f);
    state.m_matWorld.Translate(10.0f, 0.0f);
    pPlayer->Draw(&m_render, state);
    // Each particle adds two triangles of three vertices, so two particles make 12 vertices in a
    // single call. Vertices 0 to 5 belong to the first and 6 to 11 to the second.
    ASSERT_EQ(m_render.m_vCalls.size(), 1u);
    const RecordedTriangles& call = m_render.m_vCalls[0];
    ASSERT_EQ(call.VertexCount(), 12u) << "no particle is skipped for low alpha";
    // The first particle: (4 + corner) scaled by 2 and moved by 10.
    EXPECT_FLOAT_EQ(call.Vertex(0)[0], (4.0f - 10.0f) * 2.0f + 10.0f);
    // The first corner is at (4 - 10) * 2 + 10 = -2 and -5 * 2 = -10. Vertex 5 is the opposite
    // corner, with texture coordinates 1 and 1. For the independent particle, x is (-10 + 104 * 2)
    // * 2 + 10 = 406.
    EXPECT_FLOAT_EQ(call.Vertex(0)[1], -5.0f * 2.0f);
    EXPECT_FLOAT_EQ(call.Vertex(5)[2], 1.0f);
    EXPECT_FLOAT_EQ(call.Vertex(5)[3], 1.0f);
    // The independent one carries the owner's x in its origin, and only the
    // world scale is applied to that translation before the world matrix.
    EXPECT_FLOAT_EQ(call.Vertex(6)[0], (-10.0f + (100.0f + 4.0f) * 2.0f) * 2.0f + 10.0f);
}

} // namespace

namespace {

// Each native that finds its player, called after a script swapped its
// upvalue for something else: a script error, never a write through it.
TEST(ComplexPlayer, ANativeWithAReplacedUpvalueRaisesAScriptError)
{
    // The swap works on one closure at a time: a C function in Lua has its own upvalues, so the
    // other natives in the script keep theirs.
    const char* const kNatives[] = {"CreateEmitter", "CreateParticles", "DieAfter",     "Animate",
                                    "DeleteMe",      "ObjGet",          "GetPosFromMask", "SetProperty",
                                    "GetProperty",   "SetIndependent"};
    // A userdata of another type, one made to look like ours, a light
    // userdata, a number and nothing.
    const char* const kReplacements[] = {
        "io.stdout",
        "(function() debug.setmetatable(io.stdout, debug.getmetatable(select(2, debug.getupvalue(Random, 1)))) "
        "return io.stdout end)()",
        "pointer", "12345", "nil"};
    // The disguised replacement takes the real player's userdata from upvalue 1 of Random and puts
    // its metatable on io.stdout, so comparing metatables alone would accept it. This changes the
    // state for good, and each pair therefore gets a new player.
    for (const char* szNative : kNatives) {
        for (const char* szReplacement : kReplacements) {
            // DieAfter(5) runs first, while its upvalue is still intact. The swapped native is
            // then called with 1 and a table, arguments under which a DieAfter that still worked
            // would set the lifetime to 1. Finding 5 at the end shows that the call changed
            // nothing.
            const std::string sBorn = std::string("DieAfter(5) local f = ") + szNative + " debug.setupvalue(f, 1, " +
                                      szReplacement + ") ok, err = pcall(f, 1, {0, 1}) err = tostring(err)";
            auto pPlayer = LoadComplex(Spark(kOnce, "if not done then CreateParticles(1) done = true end", sBorn));
            RunFrames(*pPlayer, 2);
            ASSERT_TRUE(pPlayer->GetLuaState()) << szNative << " " << szReplacement;
            lua_State* L = pPlayer->GetLuaState();
            lua_getglobal(L, "ok");
            // Testing for a real boolean tells a refused call from a script that never got as far
            // as pcall, where ok would be nil.
            EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1)) << szNative << " " << szReplacement;
            lua_getglobal(L, "err");
            // lua_tostring returns null for nil, and a std::string must not be built from null.
            const std::string sError = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
            EXPECT_NE(sError.find("without its particle system"), std::string::npos) << szNative << ": " << sError;
            lua_pop(L, 2);
            ASSERT_EQ(pPlayer->GetParticleCount(), 1) << szNative << " " << szReplacement;
            EXPECT_FLOAT_EQ(pPlayer->GetParticle(0)->fLifetime, 5.0f) << szNative << " " << szReplacement;
        }
    }
}

// The engine's own reads and writes of the state's globals are protected:
// a script that makes them fail stops its system with one line.
TEST(ComplexPlayer, AGlobalTableThatRefusesTheEngineStopsTheSystem)
{
    // Lua consults __newindex and __index only for keys that are absent, so each script also sets
    // the engine's global to nil. The assignment itself passes, because the key still exists at
    // that moment. The player's next write of ps_state, read of ps_state or write of ps_dt then
    // meets the error.
    const char* const kScripts[] = {
        "setmetatable(_G, {__newindex = function() error('no') end}) ps_state = nil",
        "ps_state = nil setmetatable(_G, {__index = function() error('no') end})",
        "ps_dt = nil setmetatable(_G, {__newindex = function() error('no') end})",
    };
    for (const char* szScript : kScripts) {
        LogCapture log;
        zR_ParticleSystem owner("guarded");
        auto pPlayer = LoadComplex(Spark(szScript, "", ""), &owner);
        // Three frames but one line: once the system has stopped, the later frames must do nothing
        // and log nothing.
        RunFrames(*pPlayer, 3);
        EXPECT_FALSE(pPlayer->IsPlaying()) << szScript;
        EXPECT_FALSE(pPlayer->GetLuaState()) << szScript;
        ASSERT_EQ(log.Lines().size(), 1u) << szScript;
        EXPECT_EQ(log.Lines()[0].rfind("Error: particle system 'guarded' stopped - lua error: ", 0), 0u)
            << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find("no"), std::string::npos) << log.Lines()[0];
        // A later start begins again from a fresh state.
        pPlayer->Start();
        EXPECT_TRUE(pPlayer->IsPlaying());
        EXPECT_TRUE(pPlayer->GetLuaState());
    }
}

TEST(ComplexPlayer, AStateThatCannotBeMadeStopsTheSystemWithALine)
{
    LogCapture log;
    // The maker is shared by all players, so it is replaced only around the constructor, which is
    // where a player makes its state. Passing nullptr brings the normal maker back; without that
    // the Start below would fail as well.
    Complex::SetStateMaker([]() -> lua_State* { return nullptr; });
    auto pPlayer = std::make_unique<Complex>();
    Complex::SetStateMaker(nullptr);
    EXPECT_FALSE(pPlayer->IsPlaying());
    EXPECT_FALSE(pPlayer->GetLuaState());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Error: particle system '' stopped - no memory for its script state"}));
    // Frames on a player without a state must pass without touching Lua.
    RunFrames(*pPlayer, 2);
    EXPECT_EQ(pPlayer->GetParticleCount(), 0);
    pPlayer->Start();
    EXPECT_TRUE(pPlayer->GetLuaState());
}

// Each text is compiled once: every run of it is the same function.
TEST(ComplexPlayer, EachScriptTextIsCompiledOncePerState)
{
    // getinfo(1, 'f') returns the function that is running. It serves as a key in seen, so n rises
    // only for a function not met before; compiling a text again would make a new function and
    // raise n each time.
    const char* const kCount = "local f = debug.getinfo(1, 'f').func if not seen[f] then seen[f] = true n = n + 1 end";
    // The system script runs before the emitter's scripts in a frame, so seen and n exist by the
    // time the particle scripts use them. The short lifetime of 0.05 brings deaths within the ten
    // frames, so the die script is counted too.
    auto pPlayer = LoadComplex(Spark(std::string("seen = seen or {} n = n or 0 ") + kOnce, "CreateParticles(3)",
                                     std::string("DieAfter(0.05) ") + kCount, kCount, kCount));
    RunFrames(*pPlayer, 10);
    EXPECT_GT(pPlayer->GetParticleCount(), 3);
    // The born, process part and die part texts, one function each.
    EXPECT_EQ(Global(*pPlayer, "n"), 3.0f);
    pPlayer->Stop(true);
    pPlayer->Start();
    RunFrames(*pPlayer, 1);
    EXPECT_EQ(Global(*pPlayer, "n"), 2.0f) << "a fresh state compiles again (no deaths yet)";
}

// Past its instruction or memory budget a script is cut off, wherever it
// runs and whatever it catches, and its system stops with one line.
TEST(ComplexPlayer, AScriptPastItsBudgetStopsTheSystemWithOneLine)
{
    const std::string sInstructions =
        "Error: particle system 'runaway' stopped - a script ran past its limit of 100000000 instructions";
    const std::string sMemory =
        "Error: particle system 'runaway' stopped - its scripts reached their memory limit of 67108864 bytes";
    // Each pass costs a few instructions and fills one more slot, so the memory limit is reached
    // before the instruction limit.
    const char* const kGrow = "t = {} local i = 0 while true do i = i + 1 t[i] = i end";
    struct Case {
        const char* szName;
        std::string sXml;
        std::string sLine;
    };
    // Several cases catch the error or loop inside a coroutine. The script then goes on after the
    // error, so the stop cannot depend on the error travelling up to the engine, and the budget
    // has to hold across the coroutines of one run.
    const std::vector<Case> vCases = {
        {"a loop in the system script", Spark("while true do end", "", ""), sInstructions},
        {"a loop that catches its error", Spark("while true do pcall(function() while true do end end) end", "", ""),
         sInstructions},
        {"loops in new coroutines",
         Spark("while true do pcall(coroutine.wrap(function() while true do end end)) end", "", ""), sInstructions},
        {"a loop in an emitter script", Spark(kOnce, "while true do end", ""), sInstructions},
        {"a loop in a born script a native runs", Spark(kOnce, "CreateParticles(1) DieAfter(1)", "while true do end"),
         sInstructions},
        // The born script stops its thread at once; the coroutine that
        // asked for the birth runs on a little and must not reach the
        // particle that was never born.
        {"a loop in a born script asked for from a coroutine",
         Spark(kOnce, "coroutine.wrap(function() CreateParticles(1) DieAfter(3) SetProperty(zr_alpha, 0) end)()",
               "while true do end"),
         sInstructions},
        {"a loop in a particle script", Spark(kOnce, "CreateParticles(1)", "DieAfter(5)", "while true do end"),
         sInstructions},
        {"a loop in a die script", Spark(kOnce, "CreateParticles(1)", "", "", "while true do end"), sInstructions},
        {"a loop in a metamethod the engine meets",
         Spark("setmetatable(_G, {__newindex = function() while true do end end}) ps_state = nil", "", ""),
         sInstructions},
        {"a table that grows", Spark(kGrow, "", ""), sMemory},
        {"a string that doubles, caught", Spark("s = 'x' while true do pcall(function() s = s .. s end) end", "", ""),
         sMemory},
        {"a table a born script grows", Spark(kOnce, "CreateParticles(1)", kGrow), sMemory},
    };
    for (const Case& c : vCases) {
        LogCapture log;
        zR_ParticleSystem owner("runaway");
        auto pPlayer = LoadComplex(c.sXml, &owner);
        RunFrames(*pPlayer, 3);
        // Comparing the whole list checks the text and also that no second line follows, neither
        // from the script's own error nor from the later frames.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.sLine}) << c.szName;
        EXPECT_FALSE(pPlayer->IsPlaying()) << c.szName;
        EXPECT_FALSE(pPlayer->GetLuaState()) << c.szName;
        EXPECT_EQ(pPlayer->GetParticleCount(), 0) << c.szName;
        // A later start begins again from a fresh state.
        pPlayer->Start();
        EXPECT_TRUE(pPlayer->IsPlaying()) << c.szName;
    }
}

// Lua runs finalizers with hooks off, so no budget could stop one: a
// metatable that carries __gc is refused where it is set.
TEST(ComplexPlayer, AMetatableWithAFinalizerIsRefused)
{
    // Three ways to attach the metatable: the plain function, its debug version on a table, and
    // the debug version on a file, which is a userdata.
    const char* const kSetters[] = {
        "setmetatable({}, mt)",
        "debug.setmetatable({}, mt)",
        "debug.setmetatable(io.tmpfile(), mt)",
    };
    for (const char* szSetter : kSetters) {
        LogCapture log;
        // The call is made under pcall so that the script can go on and test the result. If the
        // metatable had been accepted, its object would be garbage by now, and the collections
        // would run the finalizer and set finalized.
        auto pPlayer = LoadComplex(Spark(std::string("mt = {__gc = function() finalized = true end} "
                                                     "ok, err = pcall(function() return ") +
                                             szSetter + " end) err = tostring(err) mt = nil collectgarbage() "
                                                        "collectgarbage()",
                                         "", ""));
        RunFrames(*pPlayer, 1);
        lua_State* L = pPlayer->GetLuaState();
        ASSERT_TRUE(L) << szSetter;
        lua_getglobal(L, "ok");
        EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1)) << szSetter;
        lua_getglobal(L, "err");
        EXPECT_NE(std::string(lua_tostring(L, -1)).find("a metatable with __gc is refused"), std::string::npos)
            << szSetter << ": " << lua_tostring(L, -1);
        lua_getglobal(L, "finalized");
        EXPECT_TRUE(lua_isnil(L, -1)) << szSetter;
        lua_pop(L, 3);
        // The script caught the refusal itself, so it is an ordinary error and neither logs a line
        // nor stops the system.
        EXPECT_TRUE(log.Lines().empty()) << szSetter;
    }
}

// What a system script logs in its system's first frame, and whether the
// system's state is gone after it.
struct FirstFrame {
    std::vector<std::string> vLines;
    bool bStopped = false;
};

// Runs one frame under the owner name "runaway", which the expected lines contain. The lines are
// copied into the result before the capture and the player end; a missing Lua state is taken as
// the sign of a stop.
FirstFrame RunSystemScript(const std::string& sScript)
{
    LogCapture log;
    zR_ParticleSystem owner("runaway");
    auto pPlayer = LoadComplex(Spark(sScript, "", ""), &owner);
    RunFrames(*pPlayer, 1);
    return {log.Lines(), !pPlayer->GetLuaState()};
}

// A script cannot take the engine's hook away: a loop after any call of
// debug.sethook still stops with its line.
TEST(ComplexPlayer, AScriptCannotTakeTheHookAway)
{
    // Lowers the limit from 100000000 to 1000000 instructions for this test, which is the number
    // in the expected line. The loops try to remove or replace the hook every 1000 passes, so
    // about a thousand passes are enough for the first attempt. They end at 1e8 by themselves, so
    // a lost hook makes the test fail and not hang.
    ScopedScriptLimits limits(1000000);
    const char* const kScripts[] = {
        "for i = 1, 1e8 do if i % 1000 == 0 then pcall(debug.sethook) end end",
        "for i = 1, 1e8 do if i % 1000 == 0 then pcall(debug.sethook, function() end, '', 0) end end",
        "coroutine.wrap(function() for i = 1, 1e8 do if i % 1000 == 0 then pcall(debug.sethook) end end end)()",
    };
    for (const char* szScript : kScripts) {
        const FirstFrame frame = RunSystemScript(szScript);
        EXPECT_EQ(frame.vLines, std::vector<std::string>{"Error: particle system 'runaway' stopped - a script ran "
                                                         "past its limit of 1000000 instructions"})
            << szScript;
        EXPECT_TRUE(frame.bStopped) << szScript;
    }
}

// The pattern matcher runs without the interpreter's hook: its worst case is
// charged to the budget before it runs, also when the error is caught.
TEST(ComplexPlayer, APatternMatchPastTheBudgetStopsTheSystem)
{
    // For '.-b' on 20000 letters without a b, each start scans to the end: about 20000 * 20000 / 2
    // = 200 million steps. The gsub needs only about 500000 per call, but 300 calls make 150
    // million, so the charges of one run add up. The last script catches the error and loops, and
    // the line must still name the pattern match, not the instruction limit.
    const char* const kScripts[] = {
        "string.find(string.rep('a', 20000), '.-b')",
        "string.match(string.rep('a', 20), string.rep('a?', 20) .. string.rep('a', 20))",
        "for w in string.rep('a', 200):gmatch(string.rep('.-', 3) .. 'b') do end",
        "local s = string.rep('a', 1000) for i = 1, 300 do s:gsub('.-b', '') end",
        "pcall(string.find, string.rep('a', 20000), '.-b') while true do end",
    };
    for (const char* szScript : kScripts) {
        const FirstFrame frame = RunSystemScript(szScript);
        EXPECT_EQ(frame.vLines, std::vector<std::string>{"Error: particle system 'runaway' stopped - a script's "
                                                         "pattern match could run past its limit of 100000000 "
                                                         "instructions"})
            << szScript;
        EXPECT_TRUE(frame.bStopped) << szScript;
    }
}

// The count hook is armed only for a call still running after the watch's
// delay: a call that ends in time runs without it, in every coroutine.
TEST(ComplexPlayer, ACallThatEndsInTimeRunsWithoutTheHook)
{
    struct Case {
        std::chrono::microseconds delay;
        bool bHooked;
    };
    // With a delay of an hour the hook cannot be armed during the frame; with a delay of 0 it is
    // armed before the script looks for it.
    const std::vector<Case> vCases = {{std::chrono::hours(1), false}, {std::chrono::microseconds(0), true}};
    for (const Case& c : vCases) {
        ScopedWatchDelay delay(c.delay);
        // The coroutine asks for itself, because Lua keeps a hook per coroutine and the answer of
        // the main one says nothing about it.
        auto pPlayer = LoadComplex(Spark(
            "hooked = debug.gethook() ~= nil coroutine.wrap(function() co_hooked = debug.gethook() ~= nil end)()", "",
            ""));
        RunFrames(*pPlayer, 1);
        lua_State* L = pPlayer->GetLuaState();
        ASSERT_TRUE(L);
        for (const char* szName : {"hooked", "co_hooked"}) {
            lua_getglobal(L, szName);
            // A global the script never set would be nil and would look like "not hooked" below,
            // so the type is checked first.
            EXPECT_TRUE(lua_isboolean(L, -1)) << szName;
            EXPECT_EQ(lua_toboolean(L, -1) != 0, c.bHooked) << szName << " with a delay of " << c.delay.count();
            lua_pop(L, 1);
        }
        if (!c.bHooked) {
            EXPECT_EQ(lua_gethook(L), nullptr) << "no hook between calls";
        }
    }
}

// Lua asks again after collecting: garbage near the memory limit is not an
// overrun, and neither are scripts that spend much over many calls.
TEST(ComplexPlayer, ScriptsWithinTheirBudgetRunOn)
{
    // Each pass leaves 48 MB of garbage (the string and its buffer).
    const char* const kGarbage =
        "local k = string.rep('x', 65536) for i = 1, 3 do local s = string.rep(k, 384) end n = (n or 0) + 1";
    // 40 million passes stay under the limit of 100 million, but three frames make 120 million.
    // The script only gets through if the budget starts anew with each call.
    const char* const kMany = "for i = 1, 40000000 do end n = (n or 0) + 1";
    // Patterns as scripts use them, on short texts.
    const char* const kMatching =
        "for i = 1, 500 do local k, v = ('name=value'):match('^(%w+)=(%w+)$') local s = ('a  b   c'):gsub('%s+', ' ') "
        "for w in ('one two three'):gmatch('%a+') do end end n = (n or 0) + 1";
    // The garbage script makes strings of 65536 * 384 = 25165824 bytes. With its buffer one takes
    // about 50 million bytes, so a second would pass the limit of 67108864 unless the first is
    // collected.
    for (const char* szScript : {kGarbage, kMany, kMatching}) {
        LogCapture log;
        auto pPlayer = LoadComplex(Spark(szScript, "", ""));
        RunFrames(*pPlayer, 3);
        // The message reads the first line only when the check fails, because gtest evaluates the
        // streamed part just then; on success the list is empty and has no first element.
        EXPECT_TRUE(log.Lines().empty()) << szScript << ": " << log.Lines()[0];
        ASSERT_TRUE(pPlayer->GetLuaState()) << szScript;
        // n is raised at the end of each script, so 3 means that all three runs reached their last
        // statement.
        EXPECT_EQ(Global(*pPlayer, "n"), 3.0f) << szScript;
    }
}

// An allocator that can be told to make nothing more: freeing and shrinking
// still work, as Lua needs them to.
bool g_bNoRoomLeft = false;

// Follows Lua's allocator contract: a new size of 0 frees the block, and anything else allocates
// or resizes it.
void* AllocateUntilFull(void*, void* pBlock, std::size_t nOld, std::size_t nNew)
{
    if (nNew == 0) {
        std::free(pBlock);
        return nullptr;
    }
    // Without a block, nOld may hold the kind of object instead of a size, so the request is then
    // compared with 0. A block that shrinks or keeps its size still goes through.
    if (g_bNoRoomLeft && nNew > (pBlock ? nOld : 0))
        return nullptr;
    return std::realloc(pBlock, nNew);
}

// Raises a number with no room left for anything: its text needs a new string.
int RaiseWithNoRoomLeft(lua_State* L)
{
    // Pushing an integer needs no memory, so the error can be raised with the allocator already
    // closed. Only turning 5 into text needs a new string, and that is the allocation that fails.
    // lua_error does not return.
    g_bNoRoomLeft = true;
    lua_pushinteger(L, 5);
    return lua_error(L);
}

// The text of an error the engine meets is taken under protection: with no
// room for it the system stops with one line instead of ending the process.
TEST(ComplexPlayer, AnErrorWithNoRoomForItsTextStopsTheSystemWithOneLine)
{
    // The constructor calls this maker, so the native is registered in the state before the
    // player's scripts are loaded. The normal maker is put back after loading, when the state
    // already exists.
    Complex::SetStateMaker([]() -> lua_State* {
        lua_State* L = lua_newstate(&AllocateUntilFull, nullptr);
        lua_register(L, "RaiseWithNoRoomLeft", &RaiseWithNoRoomLeft);
        return L;
    });
    LogCapture log;
    zR_ParticleSystem owner("full");
    // The engine's next write of ps_state meets the error.
    auto pPlayer = LoadComplex(
        Spark("setmetatable(_G, {__newindex = function() RaiseWithNoRoomLeft() end}) ps_state = nil", "", ""), &owner);
    Complex::SetStateMaker(nullptr);
    RunFrames(*pPlayer, 2);
    // The flag is global and would starve other states using this allocator, so it is remembered
    // and cleared before the checks. Its value also proves that the native really ran.
    const bool bRaised = g_bNoRoomLeft;
    g_bNoRoomLeft = false;
    EXPECT_TRUE(bRaised);
    // A refused allocation is reported with the same line as a full memory budget.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: particle system 'full' stopped - its scripts reached "
                                                    "their memory limit of 67108864 bytes"});
    EXPECT_FALSE(pPlayer->GetLuaState());
}

} // namespace
