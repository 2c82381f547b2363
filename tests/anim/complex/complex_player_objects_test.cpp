// What a complex-animation player does with other things: scene objects
// attached by tag, text objects, and embedded particle systems.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/complex/anim_impl_complex.h"
#include "anim/particles/part_sys_rnd.h"
#include "core/data/data_table.h"
#include "scene/text/text.h"
#include "support/complex_anim_support.h"
#include "support/font_support.h"
#include "support/object_support.h"
#include "support/particle_support.h"

namespace {

using namespace complex_test;

// Gives the tests a reference, so they need no null check of their own. Ids follow the order of
// the objects in the document, parents before their children: in kTagged "box" is 0 and "kid" is
// 1.
SAnimObject& Object(zR_AnimImpl_Complex& player, int nId)
{
    SAnimObject* pObject = player.GetInstanceObject(nId);
    // A fatal ASSERT compiles only in a function returning void, so a missing object is recorded
    // here as a failure and the test runs on.
    EXPECT_TRUE(pObject) << "object " << nId;
    static SAnimObject s_missing;
    return pObject ? *pObject : s_missing;
}

// "box" at x 100 tagged "hand", moved 10 further by its line; a child "kid"
// tagged "finger" 5 below it.
const std::string kTagged = Doc("<obj name=\"box\" pos_x=\"100\" anim_tag=\"hand\" res=\"box\">"
                                "<obj name=\"kid\" pos_y=\"5\" anim_tag=\"finger\"/></obj>",
                                Func("move", Track("box", Line("pos_x", Key(0, 10))) +
                                                 Track("kid", Line("alpha", Key(0, 1)))));

// Follows one tag through its states: known but empty, attached, and detached again. The matrix is
// read straight after Play with no Update between, so the keys at time 0 must already count.
TEST(ComplexAnimAttachTest, ObjectMatrixNeedsAnAttachedObject)
{
    auto pPlayer = MakePlayer(kTagged);
    pPlayer->Play("move", zR_DataScriptFunction());
    zR_Matrix4 matrix;
    // A false result covers two cases: a tag that exists in the definition with nothing attached
    // to it, and a tag that no object carries.
    EXPECT_FALSE(pPlayer->GetObjectMatrix("hand", matrix)) << "nothing attached yet";
    EXPECT_FALSE(pPlayer->GetObjectMatrix("nobody", matrix));

    TracedObject hand("glove", nullptr);
    zR_DataTable table;
    // The glove gets a place of its own, so the result shows that both transforms are combined: 7
    // from the glove, 100 from the definition of "box" and 10 from its key give 117.
    table.SetFloat("pos_x", 7.0f);
    hand.Load(table);
    pPlayer->AttachObject("hand", &hand);
    ASSERT_TRUE(pPlayer->GetObjectMatrix("hand", matrix));
    EXPECT_FLOAT_EQ(matrix.m[3][0], 117.0f) << "the attached object's own place, then the tagged object's";
    EXPECT_FLOAT_EQ(matrix.m[3][1], 0.0f);

    // A tag below a top-level object is found too.
    TracedObject finger("finger", nullptr);
    pPlayer->AttachObject("finger", &finger);
    ASSERT_TRUE(pPlayer->GetObjectMatrix("finger", matrix));
    // The finger has no offset of its own. Its x of 110 comes wholly from the parent "box" (100 +
    // 10), and its y of 5 from "kid".
    EXPECT_FLOAT_EQ(matrix.m[3][0], 110.0f);
    EXPECT_FLOAT_EQ(matrix.m[3][1], 5.0f);

    // Detaching takes effect at once: the same query that has just succeeded fails without another
    // Play or Update.
    pPlayer->DetachObject("hand");
    EXPECT_FALSE(pPlayer->GetObjectMatrix("hand", matrix));
}

// Covers drawing and pointer input for one attached object. Both need its place in the player,
// which is the tagged object's animated position, x 110.
TEST(ComplexAnimAttachTest, AnAttachedObjectReplacesThePictureAndGetsTheInput)
{
    // Declared ahead of the player because locals are destroyed in reverse order: the texture made
    // on this device is held by one of the player's objects.
    zR_RecordingDevice device(64, 64);
    std::vector<std::string> vJournal;
    TracedObject hand("glove", &vJournal);
    auto pPlayer = MakePlayer(kTagged);
    // Attached before the function exists: the clone picks it up.
    pPlayer->AttachObject("hand", &hand);
    pPlayer->Play("move", zR_DataScriptFunction());
    // Without a picture on "box" the empty triangle list below would prove nothing, as there would
    // be nothing to replace.
    Object(*pPlayer, 0).m_pTexture = std::make_shared<particle_test::TestTexture>(device, 8.0f, 8.0f);

    DrawRecorder render;
    pPlayer->Draw(&render, zR_DrawState());
    EXPECT_TRUE(render.m_vTriangles.empty()) << "the picture is replaced";
    ASSERT_EQ(vJournal, std::vector<std::string>{"glove draw"});
    // The glove has no offset here, so it is drawn exactly at the tagged object: 100 from the
    // definition plus 10 from the line.
    EXPECT_FLOAT_EQ(hand.m_lastDrawn.m_matWorld.m[3][0], 110.0f);

    // The point lies on the glove's rectangle at the tagged object.
    hand.SetInputRect(zR_Rect(-5.0f, -5.0f, 10.0f, 10.0f));
    hand.SetInputEnabled(true);
    // Seen from the tagged object at (110, 0) the point (111, 1) is (1, 1), inside the rectangle
    // that runs from -5 to 5 on both axes.
    zR_InputEvent event(zR_Input_PointerMove, zR_PointerKey, 0, 111.0f, 1.0f);
    EXPECT_EQ(pPlayer->HandleInput(event, nullptr, zR_DrawState()), &hand);
    // At x 60 the point is 50 to the left of the tagged object, far outside the rectangle. Nothing
    // else in the player takes input, so the answer is null.
    event.x = 60.0f;
    EXPECT_EQ(pPlayer->HandleInput(event, nullptr, zR_DrawState()), nullptr);
}

// Input is asked in the reverse of the drawing order, so that what lies on top answers first. As
// the rectangles coincide, only the order of asking can decide the hit.
TEST(ComplexAnimAttachTest, InputAsksTheLaterChildAndTheLaterObjectFirst)
{
    // Two top-level objects and, below the first, two children, all at one
    // place and each with a scene object attached under its tag.
    const std::string sXml = Doc("<obj name=\"low\" anim_tag=\"low\"><obj name=\"first\" anim_tag=\"first\"/>"
                                 "<obj name=\"second\" anim_tag=\"second\"/></obj>"
                                 "<obj name=\"high\" anim_tag=\"high\"/>",
                                 Func("move", Track("low", Line("alpha", Key(0, 1))) +
                                                  Track("high", Line("alpha", Key(0, 1)))));
    // Tags to attach for one run, and the name of the object that must get the input. Each scene
    // object is named after its tag, so the name identifies the hit.
    struct Row {
        std::vector<std::string> vAttached;
        std::string sHit;
    };
    // The rows separate the rules: the later sibling wins, an object with nothing attached is
    // passed over, a later top-level object beats the whole tree of an earlier one, and a child
    // comes before its parent.
    const std::vector<Row> vRows = {
        {{"first", "second"}, "second"},
        {{"first"}, "first"},
        {{"low", "first", "second", "high"}, "high"},
        {{"low", "first", "second"}, "second"},
    };
    for (const Row& row : vRows) {
        // Declared first: the player refers to them to the end.
        std::vector<std::unique_ptr<TracedObject>> vObjects;
        auto pPlayer = MakePlayer(sXml);
        pPlayer->Play("move", zR_DataScriptFunction());
        for (const std::string& sTag : row.vAttached) {
            // The vector owns the objects through pointers, so the raw pointer given to the player
            // stays valid when a later push_back moves the vector's storage.
            vObjects.push_back(std::make_unique<TracedObject>(sTag, nullptr));
            vObjects.back()->SetInputRect(zR_Rect(-5.0f, -5.0f, 10.0f, 10.0f));
            vObjects.back()->SetInputEnabled(true);
            pPlayer->AttachObject(sTag, vObjects.back().get());
        }
        // A step of zero brings the objects up to date without moving time on.
        pPlayer->Update(Step(0.0f));
        const zR_InputEvent event(zR_Input_PointerMove, zR_PointerKey, 0, 1.0f, 1.0f);
        const zR_Object* pHit = pPlayer->HandleInput(event, nullptr, zR_DrawState());
        // Stops the test before the name is read through a null pointer.
        ASSERT_TRUE(pHit) << row.sHit;
        EXPECT_EQ(pHit->GetName(), row.sHit);
    }
}

// The player holds plain pointers to scene objects it does not own. If a tag has several holders,
// each must drop the old pointer, or one of them would go on drawing an object that has left.
TEST(ComplexAnimAttachTest, ObjectsSharingATagAllLetGoOfAnObjectThatLeavesIt)
{
    // Both top-level objects carry "hand": a function made while the glove
    // is attached gives it to both.
    const std::string sXml =
        Doc("<obj name=\"left\" anim_tag=\"hand\"/><obj name=\"right\" pos_x=\"50\" anim_tag=\"hand\"/>",
            Func("move", Track("left", Line("alpha", Key(0, 1))) + Track("right", Line("alpha", Key(0, 1)))));
    // The way the glove leaves the tag, and the journal expected from the next draw.
    struct Row {
        std::string sHow;
        std::vector<std::string> vDrawn;
    };
    const std::vector<Row> vRows = {
        {"detached", {}},
        // Only the first object takes the new one; the other lets go too.
        {"replaced", {"mitten draw"}},
    };
    for (const Row& row : vRows) {
        std::vector<std::string> vJournal;
        // Both scene objects are declared before the player, so they outlive it and its pointers
        // to them.
        TracedObject glove("glove", &vJournal);
        TracedObject mitten("mitten", &vJournal);
        auto pPlayer = MakePlayer(sXml);
        pPlayer->AttachObject("hand", &glove);
        pPlayer->Play("move", zR_DataScriptFunction());
        DrawRecorder render;
        pPlayer->Draw(&render, zR_DrawState());
        // Two entries from a single object show that "left" and "right" both hold the glove.
        // Without this the later checks could pass for the wrong reason.
        ASSERT_EQ(vJournal, (std::vector<std::string>{"glove draw", "glove draw"})) << row.sHow;

        if (row.sHow == "detached")
            pPlayer->DetachObject("hand");
        else
            pPlayer->AttachObject("hand", &mitten);
        // Leaves only the draws made after the change in the journal.
        vJournal.clear();
        pPlayer->Draw(&render, zR_DrawState());
        EXPECT_EQ(vJournal, row.vDrawn) << row.sHow;
        for (const auto& pObject : pPlayer->GetInstanceObjects())
            EXPECT_NE(pObject->m_pAttached, &glove) << row.sHow << " " << pObject->m_sName;
        // The point is the place of "right" at x 50, the object that gets no replacement. The
        // glove accepts input only from here on, so a hit would mean that "right" still refers to
        // it.
        const zR_InputEvent event(zR_Input_PointerMove, zR_PointerKey, 0, 50.0f, 0.0f);
        glove.SetInputRect(zR_Rect(-5.0f, -5.0f, 10.0f, 10.0f));
        glove.SetInputEnabled(true);
        EXPECT_EQ(pPlayer->HandleInput(event, nullptr, zR_DrawState()), nullptr) << row.sHow;
    }
}

// An offset is rounded by itself before it is added to the object's position. Rounding the sum
// would differ for negative halves: 20 - 2.5 = 17.5 would give 18, while -2.5 rounds to -3 and
// gives 17.
TEST(ComplexAnimTextTest, TextOffsetsRoundHalfAwayFromZero)
{
    font_test::FontSandbox fonts;
    struct Row {
        std::string sX;
        std::string sY;
        float fX;
        float fY;
    };
    // With the label at (40, 20) the first row gives 40 + 3 and 20 - 3, and the second the mirror
    // image. In the third 2.4 rounds down to 2, so the rule is rounding and not a plain step up.
    const std::vector<Row> vRows = {
        {"2.5", "-2.5", 43.0f, 17.0f}, {"-2.5", "2.5", 37.0f, 23.0f}, {"2.4", "0", 42.0f, 20.0f}};
    for (const Row& row : vRows) {
        const std::string sXml = Doc(
            "<obj name=\"label\" pos_x=\"40\" pos_y=\"20\"><text fname=\"mono\" fsize=\"12\" x=\"" + row.sX +
                "\" y=\"" + row.sY + "\"/></obj>",
            Func("move", Track("label", Line("text", "<fr t=\"0\" v=\"Hi\"/><fr t=\"1\" v=\"Bye\"/>"))));
        auto pPlayer = MakePlayer(sXml);
        pPlayer->LoadResources();
        pPlayer->Play("move", zR_DataScriptFunction());
        DrawRecorder render;
        pPlayer->Draw(&render, zR_DrawState());
        ASSERT_EQ(render.m_vSprites.size(), 1u) << row.sX;
        // An exact comparison is right here, as the rounded offsets and the label's position are
        // whole numbers.
        EXPECT_EQ(render.m_vSprites[0].state.m_matWorld.m[3][0], row.fX) << row.sX;
        EXPECT_EQ(render.m_vSprites[0].state.m_matWorld.m[3][1], row.fY) << row.sY;
        // Pairs with LoadResources in the same pass, while the font sandbox still exists.
        pPlayer->ReleaseResources();
    }
}

// A text line holds its key until the next one is reached, and the tags on the object report the
// size of the text shown at that moment. The second half checks that a state value replaces a
// key's text and that a full save includes the measured width.
TEST(ComplexAnimTextTest, TextKeysShowTheKeyReachedAndWidthTagsMeasureIt)
{
    font_test::FontSandbox fonts;
    const std::string sXml =
        Doc("<obj name=\"label\" text_width_tag=\"w\" text_height_tag=\"h\"><text fname=\"mono\" fsize=\"12\"/></obj>",
            Func("move", Track("label", Line("text", "<fr t=\"0\" v=\"Hi\" tag=\"greeting\"/><fr t=\"1\" v=\"Goodbye\"/>"))));
    auto pPlayer = MakePlayer(sXml);
    pPlayer->LoadResources();
    pPlayer->Play("move", zR_DataScriptFunction());
    SAnimObject& label = Object(*pPlayer, 0);
    ASSERT_TRUE(label.m_pText);
    // 0.9 s is close to the second key on purpose: a blend, or a pick of the nearest key, would
    // show up here.
    pPlayer->Update(Step(0.9f));
    EXPECT_EQ(label.m_pText->GetText(), "Hi") << "texts are not blended";
    // The width of "Hi" is kept for comparison, so the test does not depend on the font's actual
    // metrics.
    const float fShort = pPlayer->GetTextWidthByTag("w");
    pPlayer->Update(Step(0.1f));
    EXPECT_EQ(label.m_pText->GetText(), "Goodbye");
    EXPECT_GT(pPlayer->GetTextWidthByTag("w"), fShort);
    EXPECT_GT(pPlayer->GetTextHeightByTag("h"), 0.0f);
    // -1 marks a tag that no object uses, which keeps it apart from an empty text's width.
    EXPECT_EQ(pPlayer->GetTextWidthByTag("other"), -1.0f);

    // A text tag overrides its key.
    zR_DataTable state;
    state.SetString("greeting", "Hello");
    pPlayer->LoadState(state);
    // Goes back to time 0, where the key tagged "greeting" is the current one. At 1 s the untagged
    // "Goodbye" would still show.
    pPlayer->Play("move", zR_DataScriptFunction());
    EXPECT_EQ(Object(*pPlayer, 0).m_pText->GetText(), "Hello");
    zR_DataTable saved;
    pPlayer->SaveState(saved, true);
    float fWidth = 0.0f;
    // The measured width is saved under the name of the width tag, next to the tags that can be
    // overridden.
    EXPECT_TRUE(saved.ReadFloat("w", fWidth));
    EXPECT_EQ(fWidth, pPlayer->GetTextWidthByTag("w"));
    pPlayer->ReleaseResources();
}

// "spark" owns a looping emitter that runs from key 1 of its line (at 1 s);
// its track ends at 2 s while "clock" keeps the function going to 4 s.
std::string Sparks(const std::string& sSparkAttributes, const std::string& sPsAttributes = "")
{
    // Particles live 100 s, far longer than a test runs, so a count that falls to 0 can only come
    // from a stop or a clear and not from ageing.
    const std::string sEmitter = "<emit playing=\"1\" loop=\"1\" lifetime=\"1\">" +
                                 particle_test::Constant("part_count", 5.0f) +
                                 particle_test::Constant("part_lifetime", 100.0f) + "<particles></particles></emit>";
    // The system is described twice: the definition's "ps" carries the options under test, the
    // function's "ps" the emitter and ps_fr_index, the key at which it starts.
    return Doc("<obj name=\"spark\" " + sSparkAttributes + "><ps " + sPsAttributes + "/></obj><obj name=\"clock\"/>",
               Func("move", "<obj name=\"spark\"><ps type=\"rnd\" ver=\"1.3\" ps_fr_index=\"1\">" + sEmitter +
                                "</ps>" + Line("pos_x", Key(0, 0) + Key(1, 0) + Key(2, 0)) + "</obj>" +
                                Track("clock", Line("alpha", Key(0, 1) + Key(4, 1)))));
}

// Walks one system through three moments: 0.5 s before its key, 1 s at its key, and 2.5 s after
// its own track's end while the function still plays.
TEST(ComplexAnimParticlesTest, ParticlesStartAtTheirKeyAndStopAtTheTracksEnd)
{
    // The end stops a system when its object (or its parent) asks for it,
    // and never one that runs in a loop of its own.
    struct Row {
        std::string sAttributes;
        std::string sPsAttributes;
        bool bStopsAtEnd;
    };
    // The first row asks for the stop through subfunc, the second does not ask, and the third asks
    // but has a process loop, which takes precedence.
    const std::vector<Row> vRows = {
        {"subfunc=\"1\"", "", true}, {"", "", false}, {"subfunc=\"1\"", "is_ps_process_loop=\"1\"", false}};
    for (const Row& row : vRows) {
        particle_test::FixedRandom random;
        auto pPlayer = MakePlayer(Sparks(row.sAttributes, row.sPsAttributes));
        pPlayer->Play("move", zR_DataScriptFunction());
        SAnimObject& spark = Object(*pPlayer, 0);
        ASSERT_TRUE(spark.m_pParticleSystem) << row.sAttributes;
        zR_PartSysImpl_Rnd& system = *spark.m_pParticleSystem;

        pPlayer->Update(Step(0.5f));
        EXPECT_FALSE(spark.m_bParticlesStarted) << row.sAttributes;
        EXPECT_EQ(system.GetParticleCount(), 0) << "not updated before key 1";

        pPlayer->Update(Step(0.5f));
        EXPECT_TRUE(spark.m_bParticlesStarted) << row.sAttributes;
        EXPECT_GT(system.GetParticleCount(), 0) << row.sAttributes;

        // Now at 2.5 s: "spark" ended at 2 s, but "clock" runs to 4 s. A stop seen here is
        // therefore due to the track's end and not to the end of the function.
        pPlayer->Update(Step(1.5f));
        EXPECT_EQ(spark.m_bParticlesStarted, !row.bStopsAtEnd) << row.sAttributes;
        // The flag alone would not do: a stop must also remove the live particles, although they
        // have most of their 100 s left.
        EXPECT_EQ(system.GetParticleCount() == 0, row.bStopsAtEnd) << row.sAttributes;
    }
}

// Pausing the player must reach the particle system as well, and playing the same function again
// must start from nothing.
TEST(ComplexAnimParticlesTest, APlayerDrawsItsParticlesAndRestartsThemOnPlay)
{
    particle_test::FixedRandom random;
    auto pPlayer = MakePlayer(Sparks("subfunc=\"1\""));
    pPlayer->Play("move", zR_DataScriptFunction());
    pPlayer->Update(Step(1.0f));
    SAnimObject& spark = Object(*pPlayer, 0);
    const int nLive = spark.m_pParticleSystem->GetParticleCount();
    // Live particles are a precondition: the count of 0 after the second Play means something only
    // if there was something to clear.
    ASSERT_GT(nLive, 0);

    pPlayer->Pause(true);
    EXPECT_FALSE(pPlayer->IsPlaying());
    EXPECT_TRUE(spark.m_pParticleSystem->IsPaused());
    pPlayer->Pause(false);
    EXPECT_FALSE(spark.m_pParticleSystem->IsPaused());

    // Playing the function that is already active counts as a restart: time returns to 0, before
    // the system's key at 1 s, so no new particle can have appeared yet.
    pPlayer->Play("move", zR_DataScriptFunction());
    EXPECT_EQ(pPlayer->GetTime(), 0.0f);
    EXPECT_EQ(Object(*pPlayer, 0).m_pParticleSystem->GetParticleCount(), 0) << "a new play clears the particles";
}

} // namespace
