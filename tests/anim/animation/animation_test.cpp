// The "anim" object: which definition it reads and which player that makes,
// the hook through which the complex player plugs in, the forwarding of the
// object's stages, tagged children and the matrices of tagged objects.
#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/animation/anim_impl_flash.h"
#include "anim/animation/anim_impl_frame.h"
#include "anim/animation/animation.h"
#include "core/streams/byte_reader.h"
#include "scene/cursor/cursor.h"
#include "scene/objects/object_factory.h"
#include "support/animation_support.h"

namespace {

using namespace anim_test;

// What the complex player keeps in the cache, as far as these tests go.
class FakeDefinition : public zR_Resource {
public:
    // Reading from a file is not needed: the tests put ready-made instances straight into the
    // cache.
    bool Load(const std::string&) override { return false; }
};

// Stands in for the complex player: records what the object asks of it.
class FakeComplex : public zR_AnimImpl {
public:
    // Keeps a reference to the fixture's log, so each player must be destroyed before the fixture
    // is.
    explicit FakeComplex(std::vector<std::string>& vLog) : m_vLog(vLog) {}

    // Reached when the definition is already in the cache. A null resource gets its own log text
    // so that it cannot pass for a hit.
    void SetResource(std::shared_ptr<zR_Resource> pResource) override
    {
        m_vLog.push_back(pResource ? "SetResource" : "SetResource(null)");
    }
    bool LoadBinary(zR_ByteReader*) override
    {
        m_vLog.push_back("LoadBinary");
        // A resource whose name contains "refused" fails to load, which lets a test see what the
        // object does with a player that rejects its file.
        return m_pOwner->GetRes().find("refused") == std::string::npos;
    }
    void LoadXml(const tinyxml2::XMLElement* pRoot) override
    {
        m_vLog.push_back(std::string("LoadXml ") + pRoot->Name());
        // Stores a definition under the key the object looks up, so the next object with the same
        // resource name gets SetResource instead of a second LoadXml.
        zR_ResHub::GetInstance()->AddResource(GetDefinitionKey(m_pOwner->GetRes()), new FakeDefinition());
    }
    void LoadResources() override { m_vLog.push_back("LoadResources"); }
    void ReleaseResources() override { m_vLog.push_back("ReleaseResources"); }
    void Update(const zR_FrameTime&) override { m_vLog.push_back("Update"); }
    void Draw(zR_Render*, const zR_DrawState&) override { m_vLog.push_back("Draw"); }
    zR_Object* HandleInput(const zR_InputEvent&, zR_Object* pCurrentHit, const zR_DrawState&) override
    {
        m_vLog.push_back("HandleInput");
        return pCurrentHit;
    }
    void Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger) override
    {
        // Runs the base version too, because tests read IsPlaying and GetFunctionName, and the
        // base keeps that state.
        zR_AnimImpl::Play(sFunction, endTrigger);
        m_vLog.push_back("Play " + sFunction);
    }
    void AttachObject(const std::string& sTag, zR_Object* pObject) override
    {
        m_vLog.push_back("AttachObject " + sTag + " " + pObject->GetName());
    }
    void DetachObject(const std::string& sTag) override { m_vLog.push_back("DetachObject " + sTag); }
    bool GetObjectMatrix(const std::string& sTag, zR_Matrix4& matrix) override
    {
        // An unknown tag returns false and leaves the caller's matrix untouched.
        const auto it = m_mMatrices.find(sTag);
        if (it == m_mMatrices.end())
            return false;
        matrix = it->second;
        return true;
    }

    // Filled by the tests, tag by tag. While it is empty, this player knows no tagged object.
    std::map<std::string, zR_Matrix4> m_mMatrices;

private:
    std::vector<std::string>& m_vLog;
};

zR_Matrix4 Translation(float fX, float fY)
{
    zR_Matrix4 matrix;
    matrix.Translate(fX, fY);
    return matrix;
}

// Builds the start of a binary definition: two bytes of 1, the length of the type name, its
// characters and a closing 0. For "frame" that is 1, 1, 5, the five letters, 0. The length has to
// fit in one byte.
std::vector<std::uint8_t> AnmHeader(const std::string& sType)
{
    std::vector<std::uint8_t> vBytes = {1, 1, static_cast<std::uint8_t>(sType.size())};
    for (const char c : sType)
        vBytes.push_back(static_cast<std::uint8_t>(c));
    vBytes.push_back(0);
    return vBytes;
}

const char* const kFrameXml =
    R"(<animation type="frame" frame_texture="atlas"><function name="run" frametime="100"><frame idx="1"/></function></animation>)";
// Carries no type attribute: version and fps together mark it as a flash definition.
const char* const kFlashXml =
    R"(<animation version="1" fps="10"><objects/><frames><frame/></frames></animation>)";

class AnimationTest : public ::testing::Test {
protected:
    AnimationTest()
    {
        // The first function makes a complex player, the second tells whether a cached resource is
        // a complex definition. The maker captures this fixture, so the hook must not outlive it.
        zR_Animation::SetComplexPlayerHook({
            [this] { return std::make_unique<FakeComplex>(m_vLog); },
            [](const zR_Resource& definition) { return dynamic_cast<const FakeDefinition*>(&definition) != nullptr; },
        });
    }
    // Empties the hook, which would otherwise keep a pointer to the destroyed fixture.
    ~AnimationTest() override { zR_Animation::SetComplexPlayerHook({}); }

    // Null when the animation has no player or one of another kind.
    FakeComplex* Complex(zR_Animation& animation) { return dynamic_cast<FakeComplex*>(animation.GetPlayer()); }

    AnimationSandbox m_sandbox;
    std::vector<std::string> m_vLog;
};

TEST_F(AnimationTest, TheDefinitionFilePicksThePlayer)
{
    // Both files exist and both could be played. The row expects LoadBinary alone, so the ".anm"
    // is preferred over the ".xml".
    m_sandbox.Put("assets/both.anm", AnmHeader("complex"));
    m_sandbox.Put("assets/both.xml", kFrameXml);
    // A binary file of another type ends the search: the playable XML beside it is not tried, and
    // no player results.
    m_sandbox.Put("assets/other_type.anm", AnmHeader("frame"));
    m_sandbox.Put("assets/other_type.xml", kFrameXml);
    // These three bytes are not a header AnmHeader would write. Here too the XML of the same name
    // is left alone.
    m_sandbox.Put("assets/no_header.anm", std::vector<std::uint8_t>{0, 1, 7});
    m_sandbox.Put("assets/no_header.xml", kFrameXml);
    // The header is accepted and a player is made, but its LoadBinary returns false, so the object
    // ends up without one.
    m_sandbox.Put("assets/refused.anm", AnmHeader("complex"));
    m_sandbox.Put("assets/frame.xml", kFrameXml);
    m_sandbox.Put("assets/complex.xml", R"(<animation type="complex"/>)");
    m_sandbox.Put("assets/flash.xml", kFlashXml);
    // Only one of the two flash attributes is present here, and only the other one in the next
    // file. Neither is enough alone.
    m_sandbox.Put("assets/fps_only.xml", R"(<animation fps="10"/>)");
    m_sandbox.Put("assets/version_only.xml", R"(<animation version="1"/>)");
    m_sandbox.Put("assets/bare.xml", R"(<animation/>)");
    // An unknown type is final: having version and fps as well does not turn it into a flash
    // animation.
    m_sandbox.Put("assets/unknown.xml", R"(<animation type="sprite" version="1" fps="10"/>)");
    // The type would be valid, but the root element has to be named "animation".
    m_sandbox.Put("assets/not_animation.xml", R"(<anim type="frame"/>)");
    m_sandbox.Put("assets/broken.xml", R"(<animation type="frame")");

    // Inside this test the enumerator Complex hides the fixture's method of the same name, which
    // is why the switch below casts to FakeComplex directly.
    enum Kind { None, Frame, Flash, Complex };
    struct Case {
        const char* szRes;
        Kind kind;
        std::vector<std::string> vCalls;
    };
    const std::vector<Case> vCases = {
        {"assets/both", Complex, {"LoadBinary"}},
        {"assets/other_type", None, {}},
        {"assets/no_header", None, {}},
        {"assets/refused", None, {"LoadBinary"}},
        {"assets/frame", Frame, {}},
        {"assets/complex", Complex, {"LoadXml animation"}},
        {"assets/flash", Flash, {}},
        {"assets/fps_only", None, {}},
        {"assets/version_only", None, {}},
        {"assets/bare", None, {}},
        {"assets/unknown", None, {}},
        {"assets/not_animation", None, {}},
        {"assets/broken", None, {}},
    };
    for (const Case& c : vCases) {
        m_vLog.clear();
        auto pAnimation = m_sandbox.Make(c.szRes);
        zR_AnimImpl* pPlayer = pAnimation->GetPlayer();
        // The resource stage counts as done even when no player came of it.
        EXPECT_TRUE(pAnimation->IsResourceLoaded()) << c.szRes;
        switch (c.kind) {
        case None: EXPECT_FALSE(pPlayer) << c.szRes; break;
        case Frame: EXPECT_TRUE(dynamic_cast<zR_AnimImpl_Frame*>(pPlayer)) << c.szRes; break;
        case Flash: EXPECT_TRUE(dynamic_cast<zR_AnimImpl_Flash*>(pPlayer)) << c.szRes; break;
        case Complex: EXPECT_TRUE(dynamic_cast<FakeComplex*>(pPlayer)) << c.szRes; break;
        }
        if (pPlayer) {
            EXPECT_EQ(pPlayer->GetOwner(), pAnimation.get()) << c.szRes;
        }
        // Rows with a frame or flash player expect an empty log, which shows that the complex
        // player was not asked first.
        EXPECT_EQ(m_vLog, c.vCalls) << c.szRes;
        // Only XML that does not parse is worth a line; the rest is no animation.
        // The log keeps the XML library's own words; the terminal shows the
        // line every XML file gives.
        if (std::string(c.szRes) == "assets/broken") {
            ASSERT_EQ(m_sandbox.Log().Lines().size(), 2u);
            // rfind with position 0 tests for a prefix only, so the XML library's own wording
            // after it may vary.
            EXPECT_EQ(m_sandbox.Log().Lines()[0].rfind("Error: animation assets/broken.xml could not be read: ", 0), 0u)
                << m_sandbox.Log().Lines()[0];
            EXPECT_EQ(m_sandbox.Log().Lines()[1],
                      "Error: assets/broken.xml does not parse: line 1, XML_ERROR_PARSING_ELEMENT.");
        } else {
            EXPECT_TRUE(m_sandbox.Log().Lines().empty()) << c.szRes;
        }
        // Empties the log so that the next row sees only its own lines.
        m_sandbox.Log().Clear();
    }

    m_sandbox.Log().Clear();
    // Unlike a file that is simply no animation, a missing one is reported. The line names the
    // ".xml", the form looked for when there is no ".anm".
    EXPECT_FALSE(m_sandbox.Make("assets/missing")->GetPlayer());
    EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{"Error: file not found assets/missing.xml."});
}

TEST_F(AnimationTest, WithoutTheComplexHookComplexDefinitionsMakeNoPlayer)
{
    // Takes out the hook that the fixture's constructor put in.
    zR_Animation::SetComplexPlayerHook({});
    m_sandbox.Put("assets/binary.anm", AnmHeader("complex"));
    m_sandbox.Put("assets/text.xml", R"(<animation type="complex"/>)");
    // The third way to a complex player is a cached definition. Without the hook's second function
    // nothing recognises it, so it makes no player either.
    m_sandbox.Cache().AddResource(zR_AnimImpl::GetDefinitionKey("assets/cached"), new FakeDefinition());
    for (const char* szRes : {"assets/binary", "assets/text", "assets/cached"})
        EXPECT_FALSE(m_sandbox.Make(szRes)->GetPlayer()) << szRes;
}

TEST_F(AnimationTest, CachedDefinitionsAreSharedWithoutReadingTheFileAgain)
{
    m_sandbox.Put("assets/frame.xml", kFrameXml);
    m_sandbox.Put("assets/complex.xml", R"(<animation type="complex"/>)");
    m_sandbox.Put("assets/flash.xml", kFlashXml);
    // The first object of each kind reads its file. For frame and complex this also fills the
    // cache that the second objects rely on.
    auto pFirstFrame = m_sandbox.Make("assets/frame");
    auto pFirstComplex = m_sandbox.Make("assets/complex");
    auto pFirstFlash = m_sandbox.Make("assets/flash");
    // With the files gone, a second object can get its definition only from the cache.
    for (const char* szName : {"frame.xml", "complex.xml"})
        std::filesystem::remove(std::filesystem::path("assets") / szName);

    auto pSecondFrame = m_sandbox.Make("assets/frame");
    auto* pFirst = dynamic_cast<zR_AnimImpl_Frame*>(pFirstFrame->GetPlayer());
    auto* pSecond = dynamic_cast<zR_AnimImpl_Frame*>(pSecondFrame->GetPlayer());
    ASSERT_TRUE(pFirst && pSecond);
    // Each object has its own player, and so its own playing state, while the definition behind
    // both is the same object.
    EXPECT_NE(pFirst, pSecond);
    EXPECT_EQ(pFirst->GetDefinition(), pSecond->GetDefinition());

    m_vLog.clear();
    auto pSecondComplex = m_sandbox.Make("assets/complex");
    EXPECT_TRUE(Complex(*pSecondComplex));
    // SetResource without LoadXml: the cached definition was handed over and nothing was parsed.
    EXPECT_EQ(m_vLog, std::vector<std::string>{"SetResource"});

    // Flash definitions are not cached: each object reads its own file.
    std::filesystem::remove("assets/flash.xml");
    m_sandbox.Log().Clear();
    EXPECT_FALSE(m_sandbox.Make("assets/flash")->GetPlayer());
    EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{"Error: file not found assets/flash.xml."});
    // The first flash object has already read its file, so deleting the file does not affect it.
    EXPECT_TRUE(pFirstFlash->GetPlayer());
}

TEST_F(AnimationTest, TheObjectForwardsItsStagesToThePlayer)
{
    m_sandbox.Put("assets/complex.xml", R"(<animation type="complex"/>)");
    // Released from the smart pointer because the test deletes the object by hand later, to see
    // what the deletion logs.
    zR_Animation* pAnimation = m_sandbox.Make("assets/complex").release();
    m_vLog.clear();
    pAnimation->LoadGraphicTree();
    // A repeated load is ignored: the log expects one LoadResources here, and a second only after
    // UnloadGraphicTree.
    pAnimation->LoadGraphicTree();
    pAnimation->Update(Step(0.1f));
    SpriteRecorder render;
    pAnimation->Draw(&render, zR_DrawState());
    // No child was hit before, so the player is called with a null hit.
    pAnimation->HandleInput(zR_InputEvent(), nullptr, zR_DrawState());
    pAnimation->UnloadGraphicTree();
    pAnimation->LoadGraphicTree();
    EXPECT_EQ(m_vLog, (std::vector<std::string>{"LoadResources", "Update", "Draw", "HandleInput", "ReleaseResources",
                                                "LoadResources"}));

    m_sandbox.Log().Clear();
    pAnimation->GetPlayer()->Play("x", zR_DataScriptFunction());
    pAnimation->TraceInfo(0, "> ");
    ASSERT_EQ(m_sandbox.Log().Lines().size(), 2u);
    // The object's trace has two lines, and the second holds the player's state. It shows
    // playing=1 because of the Play just above; without a player it shows 0.
    EXPECT_EQ(m_sandbox.Log().Lines()[1], ">   - ; playing=1");

    m_vLog.clear();
    delete pAnimation;
    // The graphics were loaded again by the last LoadGraphicTree, so deleting the object has to
    // release them.
    EXPECT_EQ(m_vLog, std::vector<std::string>{"ReleaseResources"});

    // An animation that was never given a resource has no player, yet it must still answer the
    // trace, rectangle and texture calls.
    zR_Animation bare("bare");
    m_sandbox.Log().Clear();
    bare.TraceInfo(0, "> ");
    ASSERT_EQ(m_sandbox.Log().Lines().size(), 2u);
    EXPECT_EQ(m_sandbox.Log().Lines()[1], ">   - ; playing=0");
    EXPECT_EQ(bare.GetRect().w, 0.0f);
    EXPECT_FALSE(bare.GetTexture());
}

TEST_F(AnimationTest, TheKindIsRegisteredAndAnimatedCursorsBecomeAnimations)
{
    RegisterAnimationObjectKinds();
    std::unique_ptr<zR_Object> pObject(zR_ObjectFactory::Create("anim"));
    ASSERT_TRUE(dynamic_cast<zR_Animation*>(pObject.get()));
    EXPECT_EQ(pObject->GetTypeName(), "anim");
    // The factory only creates the object. No resource name has been set, so there is no
    // definition and no player.
    EXPECT_FALSE(static_cast<zR_Animation*>(pObject.get())->GetPlayer());

    const std::vector<std::uint8_t> vPng = zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(4, 4, 0xffffff));
    m_sandbox.PutAtlas("assets/cursors/atlas", 2);
    const char* const szDoAnim = R"(<animation type="frame" frame_texture="atlas">
        <function name="DoAnim" frametime="100" loop="1"><frame idx="1"/></function></animation>)";
    // This name has no XML and no picture, so only the binary definition can make it a cursor.
    m_sandbox.Put("assets/cursors/binary.anm", AnmHeader("complex"));
    m_sandbox.Put("assets/cursors/both.xml", szDoAnim);
    m_sandbox.Put("assets/cursors/both.png", vPng);
    m_sandbox.Put("assets/cursors/still.png", vPng);
    struct Row {
        std::string sName;
        bool bAnimated;
        std::vector<std::string> vComplexLog;
    };
    const std::vector<Row> vRows = {
        // Only an ".anm": the complex player reads it and plays "DoAnim".
        {"assets/cursors/binary", true, {"LoadBinary", "LoadResources", "Play DoAnim"}},
        // The definition wins over the picture of the same name.
        {"assets/cursors/both", true, {}},
        {"assets/cursors/still", false, {}},
    };
    zR_Cursor cursor;
    // All rows go into one cursor, so row i becomes entry i and the count grows by one each time.
    for (size_t i = 0; i < vRows.size(); ++i) {
        const Row& row = vRows[i];
        m_vLog.clear();
        cursor.Load(row.sName, 0);
        ASSERT_EQ(cursor.GetCount(), i + 1);
        EXPECT_EQ(cursor.IsAnimated(static_cast<int>(i)), row.bAnimated) << row.sName;
        zR_Object* pEntry = cursor.GetObject(static_cast<int>(i));
        ASSERT_TRUE(pEntry) << row.sName;
        // The entry keeps the name as it was passed in, without an extension.
        EXPECT_EQ(pEntry->GetRes(), row.sName);
        EXPECT_EQ(pEntry->GetTypeName(), row.bAnimated ? "anim" : "spr") << row.sName;
        // For the binary row this checks the order: the definition is read, the graphics are
        // loaded, and only then "DoAnim" starts. The "both" row is animated too, but by the frame
        // player, so the complex log stays empty.
        EXPECT_EQ(m_vLog, row.vComplexLog) << row.sName;
        auto* pAnimation = dynamic_cast<zR_Animation*>(pEntry);
        // A still picture has no player, so the checks below do not apply to it.
        if (!row.bAnimated)
            continue;
        ASSERT_TRUE(pAnimation && pAnimation->GetPlayer()) << row.sName;
        EXPECT_TRUE(pAnimation->GetPlayer()->IsPlaying()) << row.sName;
        EXPECT_EQ(pAnimation->GetPlayer()->GetFunctionName(), "DoAnim") << row.sName;
        EXPECT_TRUE(pAnimation->IsGraphicLoaded()) << row.sName;
    }
    // Entry 1 is "both": its player comes from the XML, so it must be the frame player.
    EXPECT_TRUE(dynamic_cast<zR_AnimImpl_Frame*>(static_cast<zR_Animation*>(cursor.GetObject(1))->GetPlayer()));

    // Without the maker the same names fall through to their pictures.
    zR_Cursor::SetAnimationMaker(nullptr);
    zR_Cursor plain;
    plain.Load("assets/cursors/both", 0);
    plain.Load("assets/cursors/binary", 0);
    EXPECT_FALSE(plain.IsAnimated(0));
    ASSERT_TRUE(plain.GetObject(0));
    EXPECT_EQ(plain.GetObject(0)->GetTypeName(), "spr");
    EXPECT_FALSE(plain.GetObject(1)) << "no picture, no animation";
}

// Counts the times it draws itself.
class DrawCounter : public zR_Object {
public:
    explicit DrawCounter(const std::string& sName) : zR_Object(sName) {}
    // The player in these tests draws no attached objects, so this count rises only when the
    // ordinary drawing pass reaches the object.
    void DrawSelf(zR_Render*, const zR_DrawState&) override { ++m_nDraws; }
    int m_nDraws = 0;
};

// A tagged child (hits everywhere) and a plain one, under a complex animation.
class TaggedChildrenTest : public AnimationTest {
protected:
    TaggedChildrenTest()
    {
        m_sandbox.Put("assets/complex.xml", R"(<animation type="complex"/>)");
        m_pAnimation = m_sandbox.Make("assets/complex");
        m_pHand = new DrawCounter("hand_obj");
        // The tag is set before Attach, because attaching is the moment when the animation passes
        // a tagged child to its player.
        m_pHand->SetAnimTag("hand");
        // Spans -100 to 100 on both axes, so it contains the origin, where an event with untouched
        // coordinates lands.
        m_pHand->SetInputRect(zR_Rect(-100, -100, 200, 200));
        m_pPlain = new DrawCounter("plain");
        // Drops what making the animation logged, so that the first test sees only the effect of
        // the two attaches.
        m_vLog.clear();
        m_pAnimation->Attach(m_pHand);
        m_pAnimation->Attach(m_pPlain);
    }

    // A member of the derived fixture, so it is destroyed before the base fixture's log, to which
    // its player still writes.
    std::unique_ptr<zR_Animation> m_pAnimation;
    DrawCounter* m_pHand = nullptr;
    DrawCounter* m_pPlain = nullptr;
};

TEST_F(TaggedChildrenTest, TaggedChildrenGoToThePlayerAndNotToTheOrdinaryPasses)
{
    // Attaching the plain child left no entry: only a tagged child is announced to the player.
    EXPECT_EQ(m_vLog, std::vector<std::string>{"AttachObject hand hand_obj"});
    EXPECT_EQ(m_pAnimation->GetTaggedChildren(), (std::map<std::string, zR_Object*>{{"hand", m_pHand}}));

    zR_InputEvent event;
    event.type = zR_Input_PointerDown;
    // The input area covers the event, so a null result means the ordinary input pass skipped the
    // tagged child. The next check makes sure its input flag is still on afterwards.
    EXPECT_EQ(m_pAnimation->HandleInput(event, nullptr, zR_DrawState()), nullptr);
    EXPECT_TRUE(m_pHand->IsInputEnabled());
    m_pHand->SetAnimTag("");
    // Makes the animation go through its children's tags again. With an empty tag the child
    // belongs to the ordinary input pass and can be hit.
    m_pAnimation->ReattachTaggedChildren();
    EXPECT_EQ(m_pAnimation->HandleInput(event, nullptr, zR_DrawState()), m_pHand) << "untagged, it is hit again";
}

TEST_F(TaggedChildrenTest, DrawingSkipsTaggedChildrenAndKeepsTheirFlags)
{
    SpriteRecorder render;
    m_vLog.clear();
    m_pAnimation->Draw(&render, zR_DrawState());
    EXPECT_EQ(m_vLog, std::vector<std::string>{"Draw"});
    // The tagged child is left to the player, while the plain one is drawn once by the ordinary
    // pass.
    EXPECT_EQ(m_pHand->m_nDraws, 0);
    EXPECT_EQ(m_pPlain->m_nDraws, 1);
    // Skipping the child must not leave its visible flag changed.
    EXPECT_TRUE(m_pHand->IsVisible());

    // A hidden tagged child stays hidden afterwards.
    m_pHand->SetVisible(false);
    m_pAnimation->Draw(&render, zR_DrawState());
    // Guards against a draw that simply switches each tagged child on afterwards: the flag must
    // return to what it was, not to true.
    EXPECT_FALSE(m_pHand->IsVisible());
    EXPECT_EQ(m_pPlain->m_nDraws, 2);
}

TEST_F(TaggedChildrenTest, DetachingOrDeletingATaggedChildTakesItFromThePlayer)
{
    m_vLog.clear();
    // With false as the second argument the child is returned alive, and the test attaches it
    // again below.
    EXPECT_EQ(m_pAnimation->Detach(m_pHand, false), m_pHand);
    EXPECT_EQ(m_vLog, std::vector<std::string>{"DetachObject hand"});
    EXPECT_TRUE(m_pAnimation->GetTaggedChildren().empty());

    m_pAnimation->Attach(m_pHand);
    m_vLog.clear();
    // A tag changed after the attach still lets go of the departing child.
    m_pHand->SetAnimTag("other");
    delete m_pHand;
    // The player is told "hand", the tag it was given at the attach. Passing the current tag,
    // "other", would leave the deleted object registered under "hand".
    EXPECT_EQ(m_vLog, std::vector<std::string>{"DetachObject hand"});
    EXPECT_TRUE(m_pAnimation->GetTaggedChildren().empty());

    m_vLog.clear();
    // The plain child was never given to the player, so removing it must not call the player.
    m_pAnimation->Detach(m_pPlain, false);
    EXPECT_TRUE(m_vLog.empty());
    // Once detached, the child is no longer deleted with the animation, so the test has to do it.
    delete m_pPlain;
}

TEST_F(TaggedChildrenTest, LoadHandsTheTaggedChildrenToThePlayerAgain)
{
    m_vLog.clear();
    zR_DataTable table;
    table.SetString("animfunc", "walk");
    table.SetBool("playing", true);
    m_pAnimation->Load(table);
    // The function starts first, then each tagged child is detached and attached again, so the
    // player receives its children after Play has taken effect.
    EXPECT_EQ(m_vLog, (std::vector<std::string>{"Play walk", "DetachObject hand", "AttachObject hand hand_obj"}));
}

TEST_F(AnimationTest, TaggedMatricesCombineThroughEnclosingAnimations)
{
    m_sandbox.Put("assets/complex.xml", R"(<animation type="complex"/>)");
    auto pOuter = m_sandbox.Make("assets/complex", "outer");
    pOuter->SetPos(100, 0, 0);
    // A plain object between the two animations: the search for the enclosing animation has to go
    // past it to "outer".
    auto* pBetween = new zR_Object("between");
    pOuter->Attach(pBetween);
    // Released because the object tree takes over the inner animation when it is attached below.
    zR_Animation* pInner = m_sandbox.Make("assets/complex", "inner").release();
    pInner->SetAnimTag("slot");
    pInner->SetPos(5, 0, 0);
    pBetween->Attach(pInner);
    // Gives only the inner player a matrix, so at first "outer" cannot place the tag "slot".
    Complex(*pInner)->m_mMatrices["hand"] = Translation(1, 2);

    zR_Matrix4 matrix;
    // A tag that the animation's own player does not know fails at once, whatever encloses it.
    EXPECT_FALSE(pInner->GetTaggedObjectMatrix("foot", matrix));

    // The outer animation does not know "slot": logged, and the inner
    // animation's own world transform is used.
    m_sandbox.Log().Clear();
    ASSERT_TRUE(pInner->GetTaggedObjectMatrix("hand", matrix));
    // The positions add up along the tree: 100 for outer, 5 for inner and 1 for the hand make 106,
    // and y is the hand's 2.
    EXPECT_EQ(matrix, Translation(106, 2));
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{"Error: object having anim tag \"slot\" is not found in complex anim. Name of "
                                       "anim object is \"outer\". Name of embed object is \"inner\""});

    Complex(*pOuter)->m_mMatrices["slot"] = Translation(10, 0);
    // Resets the matrix so that the earlier result cannot satisfy the next check.
    matrix = zR_Matrix4();
    ASSERT_TRUE(pInner->GetTaggedObjectMatrix("hand", matrix));
    // The slot's matrix now replaces the inner animation's own position: 100 for outer, 10 for the
    // slot and 1 for the hand make 111. The 5 is not counted.
    EXPECT_EQ(matrix, Translation(111, 2));

    // Not embedded: the animation's own world transform.
    pInner->SetAnimTag("");
    matrix = zR_Matrix4();
    ASSERT_TRUE(pInner->GetTaggedObjectMatrix("hand", matrix));
    // The outer player still knows "slot", but without a tag the inner animation does not ask for
    // it, so the sum is 106 again.
    EXPECT_EQ(matrix, Translation(106, 2));
}

} // namespace
