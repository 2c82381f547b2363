// Complex players behind "anim" objects: the shared definition, tagged
// children drawn at their objects, and matrices through nested animations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/animation/animation.h"
#include "anim/complex/anim_impl_complex.h"
#include "core/data/data_table.h"
#include "core/streams/byte_reader.h"
#include "support/animation_support.h"
#include "support/complex_anim_support.h"
#include "tools/fixtures/anm_writer.h"

namespace {

using namespace complex_test;

// Gives each test a sandbox in which definitions are put as files and animations are made from
// them by path.
class ComplexAnimObjectTest : public ::testing::Test {
protected:
    // Registration comes before each test body, because the tests expect Make to give their
    // animations a complex player.
    void SetUp() override { zR_AnimImpl_Complex::Register(); }

    // Gives null both when the animation has no player and when its player is of another kind, so
    // the tests assert the result before they use it.
    zR_AnimImpl_Complex* Player(zR_Animation& animation)
    {
        return dynamic_cast<zR_AnimImpl_Complex*>(animation.GetPlayer());
    }

    anim_test::AnimationSandbox m_sandbox;
};

// "slot" at (100, 20) tagged "slot" and moved by its line to x 110.
const std::string kOuter = Doc("<obj name=\"slot\" pos_x=\"100\" pos_y=\"20\" anim_tag=\"slot\"/>",
                               Func("idle", Track("slot", Line("pos_x", Key(0, 10, 0, "tag=\"shift\"")))));
// "hand" at (5, 0) tagged "hand".
const std::string kInner =
    Doc("<obj name=\"hand\" pos_x=\"5\" anim_tag=\"hand\"/>", Func("idle", Track("hand", Line("alpha", Key(0, 1)))));

TEST_F(ComplexAnimObjectTest, PlayersOfOneResourceShareTheDefinitionAndNotTheirState)
{
    m_sandbox.Put("assets/anims/door.xml", kOuter);
    auto pFirst = m_sandbox.Make("assets/anims/door", "first");
    // The file is not read again: the cache answers.
    m_sandbox.Put("assets/anims/door.xml", "not xml at all");
    // Had this read the file again, it would have found text that is no animation and made no
    // usable player. The checks below would then fail.
    auto pSecond = m_sandbox.Make("assets/anims/door", "second");
    ASSERT_TRUE(Player(*pFirst));
    ASSERT_TRUE(Player(*pSecond));
    EXPECT_EQ(Player(*pFirst)->GetResource(), Player(*pSecond)->GetResource());
    // The text after << is evaluated only when the check fails, and then there is at least one
    // line, so front() is valid.
    EXPECT_TRUE(m_sandbox.Log().Lines().empty()) << m_sandbox.Log().Lines().front();

    zR_DataTable first;
    first.SetString("animfunc", "idle");
    first.SetBool("playing", true);
    // "shift" is the tag on the only key of kOuter, whose own value is 10. Loading 50 under that
    // name replaces the value for this object alone.
    first.SetFloat("shift", 50.0f);
    pFirst->Load(first);
    zR_DataTable second;
    second.SetString("animfunc", "idle");
    second.SetBool("playing", true);
    pSecond->Load(second);
    pFirst->Process(Step(0.1f));
    pSecond->Process(Step(0.1f));
    // The tagged key gives 50 here and 10 in the other player. If the value were written into the
    // shared definition, both would show the same number.
    EXPECT_FLOAT_EQ(Player(*pFirst)->GetInstanceObject(0)->m_vAnimOffset.x, 50.0f);
    EXPECT_FLOAT_EQ(Player(*pSecond)->GetInstanceObject(0)->m_vAnimOffset.x, 10.0f);

    zR_DataTable saved;
    pSecond->Save(saved, true);
    // Starts at 0, so that a value that was not read cannot pass for the expected 10.
    float fShift = 0.0f;
    EXPECT_TRUE(saved.ReadFloat("shift", fShift));
    EXPECT_EQ(fShift, 10.0f) << "the second object keeps the tag's default";
}

TEST_F(ComplexAnimObjectTest, TaggedChildrenAreDrawnAtTheirObjectOnly)
{
    // The journal outlives the animation, whose child notes its deletion.
    std::vector<std::string> vJournal;
    m_sandbox.Put("assets/anims/door.xml", kOuter);
    auto pAnimation = m_sandbox.Make("assets/anims/door");
    // A raw pointer, because the animation deletes its children. It may be used only while
    // pAnimation lives.
    auto* pChild = new TracedObject("knob", &vJournal);
    pChild->SetAnimTag("slot");
    pAnimation->Attach(pChild);
    zR_DataTable state;
    state.SetString("animfunc", "idle");
    state.SetBool("playing", true);
    pAnimation->Load(state);

    DrawRecorder render;
    pAnimation->Draw(&render, zR_DrawState());
    // An exact comparison of the journal: a second draw, as an ordinary child of the animation,
    // would add another entry and fail.
    EXPECT_EQ(vJournal, std::vector<std::string>{"knob draw"}) << "drawn once, by the player";
    // The fourth row of the matrix holds the translation. The object stands at x 100 and its line
    // adds 10, which makes 110; y has no line and stays 20.
    EXPECT_FLOAT_EQ(pChild->m_lastDrawn.m_matWorld.m[3][0], 110.0f);
    EXPECT_FLOAT_EQ(pChild->m_lastDrawn.m_matWorld.m[3][1], 20.0f);
}

TEST_F(ComplexAnimObjectTest, NestedAnimationsCombineTheirMatrices)
{
    m_sandbox.Put("assets/anims/outer.xml", kOuter);
    m_sandbox.Put("assets/anims/inner.xml", kInner);
    auto pOuter = m_sandbox.Make("assets/anims/outer", "outer");
    zR_DataTable play;
    play.SetString("animfunc", "idle");
    play.SetBool("playing", true);
    pOuter->Load(play);

    // Released from its smart pointer since the outer animation takes it over in Attach below.
    // Keeping both owners would delete it twice.
    zR_Animation* pInner = m_sandbox.Make("assets/anims/inner", "inner").release();
    pInner->SetAnimTag("slot");
    pInner->Load(play);
    auto* pGlove = new TracedObject("glove", nullptr);
    pGlove->SetAnimTag("hand");
    pInner->Attach(pGlove);
    pOuter->Attach(pInner);

    zR_Matrix4 matrix;
    // Neither Process nor Draw has run since the animations were loaded and attached, so the
    // matrix has to be right without them.
    ASSERT_TRUE(pInner->GetTaggedObjectMatrix("hand", matrix));
    // hand at 5 inside the inner animation, which sits at the outer "slot" (110, 20).
    EXPECT_FLOAT_EQ(matrix.m[3][0], 115.0f);
    EXPECT_FLOAT_EQ(matrix.m[3][1], 20.0f);

    zR_Matrix4 missing;
    // A tag that nobody carries is an ordinary answer of false, and the next check shows that it
    // writes nothing to the log.
    EXPECT_FALSE(pInner->GetTaggedObjectMatrix("nobody", missing));
    EXPECT_TRUE(m_sandbox.Log().Lines().empty()) << m_sandbox.Log().Lines().front();
}

TEST_F(ComplexAnimObjectTest, ABinaryDefinitionIsPreferredAndPlayed)
{
    anm_writer::Animation animation;
    anm_writer::Object box;
    box.id = 0;
    box.posX = 100.0f;
    animation.objects.push_back(box);
    anm_writer::Function walk;
    walk.name = "walk";
    anm_writer::Track track;
    track.objectId = 0;
    anm_writer::Line line;
    line.param = 0; // pos_x
    anm_writer::Key first;
    first.t = 0.0f;
    first.value = 0.0f;
    anm_writer::Key second;
    second.t = 1.0f;
    second.value = 10.0f;
    line.keys = {first, second};
    track.lines.push_back(line);
    walk.tracks.push_back(track);
    animation.functions.push_back(walk);
    const anm_writer::Output output = anm_writer::WriteAnm(animation);
    m_sandbox.Put("assets/anims/walker.anm", output.bytes);
    // The same name with both extensions. The two definitions have different functions, "walk" in
    // the binary one and "idle" in the XML, so the function found below tells which file was read.
    m_sandbox.Put("assets/anims/walker.xml", kOuter);

    auto pAnimation = m_sandbox.Make("assets/anims/walker");
    zR_AnimImpl_Complex* pPlayer = Player(*pAnimation);
    ASSERT_TRUE(pPlayer);
    EXPECT_EQ(pPlayer->GetResource()->m_mFunctions.count("walk"), 1u);
    EXPECT_EQ(pPlayer->GetResource()->m_mFunctions.count("idle"), 0u) << "the XML beside it is not read";
    pPlayer->Play("walk", zR_DataScriptFunction());
    pAnimation->Process(Step(0.5f));
    // Halfway between the keys 0 at time 0 and 10 at time 1 the line gives 5, which is added to
    // the object's own x of 100.
    EXPECT_FLOAT_EQ(pPlayer->GetInstanceObject(0)->m_currentState.m_matWorld.m[3][0], 105.0f);

    // A file cut inside a value makes no player (and leaks nothing).
    ASSERT_FALSE(output.failingCuts.empty());
    // The last of the ordered lengths is the longest one that must still fail, so nearly the whole
    // file is there when the read breaks off.
    const std::size_t nCut = *output.failingCuts.rbegin();
    m_sandbox.Put("assets/anims/cut.anm",
                  std::vector<std::uint8_t>(output.bytes.begin(), output.bytes.begin() + static_cast<long>(nCut)));
    auto pCut = m_sandbox.Make("assets/anims/cut");
    EXPECT_FALSE(pCut->GetPlayer());
}

TEST_F(ComplexAnimObjectTest, DefinitionsNestedTooDeepAreRefusedWithALine)
{
    // The binary form: objects in objects past the object stream's limit.
    anm_writer::Animation deep;
    anm_writer::Object root;
    anm_writer::Object* pLeaf = &root;
    // Each step adds one child and moves down to it. A children list gets only this one element,
    // so the pointer to it is not moved by a later insertion.
    for (int i = 0; i < zR_ByteReader::kMaxDepth + 40; ++i) {
        pLeaf->children.emplace_back();
        pLeaf = &pLeaf->children.back();
    }
    deep.objects.push_back(root);
    m_sandbox.Put("assets/anims/deep.anm", anm_writer::WriteAnm(deep).bytes);
    // The XML form: elements past the XML library's depth.
    std::string sDeepXml = "<animation type=\"complex\"><objects>";
    // The elements are all closed again, so the depth is the only thing wrong with this text. The
    // one called "cut" below is the opposite: shallow, but never closed.
    for (int i = 0; i < 1000; ++i)
        sDeepXml += "<obj>";
    for (int i = 0; i < 1000; ++i)
        sDeepXml += "</obj>";
    sDeepXml += "</objects></animation>";
    m_sandbox.Put("assets/anims/deepxml.xml", sDeepXml);
    m_sandbox.Put("assets/anims/cut.xml", "<animation type=\"complex\"><objects>");

    struct Case {
        const char* szRes;
        std::string sStart;
        // The XML forms' line for the terminal, after the library's words.
        std::string sParseLine;
    };
    const Case kCases[] = {
        {"assets/anims/deep",
         "Error: animation assets/anims/deep.anm nests its objects deeper than " +
             std::to_string(zR_ByteReader::kMaxDepth) + " levels.",
         ""},
        {"assets/anims/deepxml", "Error: animation assets/anims/deepxml.xml could not be read: ",
         "Error: assets/anims/deepxml.xml does not parse: line 1, XML_ELEMENT_DEPTH_EXCEEDED."},
        {"assets/anims/cut", "Error: animation assets/anims/cut.xml could not be read: ",
         "Error: assets/anims/cut.xml does not parse: line 1, XML_ERROR_MISMATCHED_ELEMENT."},
    };
    for (const Case& c : kCases) {
        // Cleared for each case, as the number of lines is checked exactly.
        m_sandbox.Log().Clear();
        auto pAnimation = m_sandbox.Make(c.szRes);
        EXPECT_FALSE(pAnimation->GetPlayer()) << c.szRes;
        // One line for the binary form and two for the XML forms. It is asserted because the lines
        // are indexed next.
        ASSERT_EQ(m_sandbox.Log().Lines().size(), c.sParseLine.empty() ? 1u : 2u) << c.szRes;
        // With a start of 0, rfind can match only at the very beginning, so this tests for a
        // prefix. The XML messages go on with words that are not compared here.
        EXPECT_EQ(m_sandbox.Log().Lines()[0].rfind(c.sStart, 0), 0u) << m_sandbox.Log().Lines()[0];
        if (!c.sParseLine.empty()) {
            EXPECT_EQ(m_sandbox.Log().Lines()[1], c.sParseLine);
        }
    }
}

} // namespace
