// The flash animation: its pictures and frames with attribute inheritance,
// timing, looping from the loop frame, the end trigger, drawing, children
// tied to pictures and the state keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/animation/anim_impl_flash.h"
#include "support/animation_support.h"

namespace {

using namespace anim_test;

// nFrames frames, each placing picture 0 at pos_x = 10 * frame.
std::string CountingFrames(int nFrames, const std::string& sRootAttributes)
{
    // The root attributes go into the tag as they are, so a caller passes them already quoted, and
    // an empty string gives a plain version 1 animation.
    std::string sXml = "<animation version=\"1\" " + sRootAttributes +
                       "><objects><object res=\"wing\" type=\"texture\" w=\"8\" h=\"4\" id=\"wing\"/></objects><frames>";
    // Frame 3, for example, places the wing at pos_x 30. With nFrames 0 the loop adds nothing and
    // the frames element stays empty, which the test without frames relies on.
    for (int i = 0; i < nFrames; ++i)
        sXml += "<frame><object id=\"0\" pos_x=\"" + std::to_string(10 * i) + "\"/></frame>";
    return sXml + "</frames></animation>";
}

// Each test gets a fresh sandbox with one 8 by 4 picture, "wing", and one atlas of three frames,
// "feather". The definitions in the tests name both relative to assets/fx.
class FlashAnimationTest : public ::testing::Test {
protected:
    FlashAnimationTest()
    {
        m_sandbox.Put("assets/fx/wing.png", zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(8, 4, 0xffffff)));
        m_sandbox.PutAtlas("assets/fx/feather", 3);
    }

    // Writes the XML, builds an animation named "bird" from it and loads its graphics before
    // handing out the player. The result is null if the player is of another type, so tests assert
    // it first. The next call replaces m_pAnimation, so a player obtained earlier must not be used
    // after it.
    zR_AnimImpl_Flash* Load(const std::string& sXml, const std::string& sRes = "assets/fx/bird")
    {
        m_sandbox.Put(sRes + ".xml", sXml);
        m_pAnimation = m_sandbox.Make(sRes, "bird");
        m_pAnimation->LoadGraphicTree();
        return dynamic_cast<zR_AnimImpl_Flash*>(m_pAnimation->GetPlayer());
    }

    // Declared before the animation on purpose of order: members are destroyed in reverse, so the
    // animation goes while the sandbox still exists.
    AnimationSandbox m_sandbox;
    std::unique_ptr<zR_Animation> m_pAnimation;
};

TEST_F(FlashAnimationTest, PicturesAndTheRootStateAreRead)
{
    // The four matrix attributes have distinct values and m10 is written before m01, so a swapped
    // pair or a wrong order of reading shows up in the comparison below.
    zR_AnimImpl_Flash* pPlayer = Load(R"(<animation version="3" fps="20" loop="1" loop_frame="1" alp="0.5"
        m00="2" m10="0.5" m01="0.25" m11="3" pos_x="50" pos_y="-7" color_r="0.1" color_g="0.2" color_b="0.3">
      <objects>
        <object res="wing" type="texture" w="8" h="4" id="wing"/>
        <object res="feather" type="frametexture" w="10" h="8" id="f"/>
        <object res="wing" type="video" w="1" h="1" id="v"/>
      </objects>
      <frames><frame/><frame/></frames></animation>)");
    ASSERT_TRUE(pPlayer);
    // The period is the inverse of the rate: 1 / 20 = 0.05 s.
    EXPECT_FLOAT_EQ(pPlayer->GetPeriod(), 0.05f);
    EXPECT_EQ(pPlayer->GetLoop(), 1);
    EXPECT_EQ(pPlayer->GetLoopFrame(), 1);
    const zR_DrawState& global = pPlayer->GetGlobalState();
    // The attribute mRC lands in row R, column C, and the position fills the last row: m01 = 0.25
    // is the second value, m10 = 0.5 the fifth, pos_x and pos_y the thirteenth and fourteenth.
    EXPECT_EQ(global.m_matWorld, zR_Matrix4(2, 0.25f, 0, 0, 0.5f, 3, 0, 0, 0, 0, 1, 0, 50, -7, 0, 1));
    EXPECT_FLOAT_EQ(global.m_fAlpha, 0.5f);
    EXPECT_FLOAT_EQ(global.m_fColorR, 0.1f);
    EXPECT_FLOAT_EQ(global.m_fColorG, 0.2f);
    EXPECT_FLOAT_EQ(global.m_fColorB, 0.3f);

    const auto& vPictures = pPlayer->GetPictures();
    ASSERT_EQ(vPictures.size(), 3u);
    // A picture's res is resolved against the folder of the animation, here assets/fx.
    EXPECT_EQ(vPictures[0].sResPath, "assets/fx/wing");
    EXPECT_EQ(vPictures[1].sResPath, "assets/fx/feather");
    EXPECT_FLOAT_EQ(vPictures[1].fWidth, 10.0f);
    EXPECT_FLOAT_EQ(vPictures[1].fHeight, 8.0f);
    EXPECT_EQ(vPictures[1].sId, "f");
    EXPECT_TRUE(vPictures[0].pTexture);
    EXPECT_TRUE(dynamic_cast<zR_FrameTexture*>(vPictures[1].pTexture.get()));
    // The video entry keeps its place in the list although it has no texture. Frames refer to
    // pictures by index, so dropping it would shift the pictures after it.
    EXPECT_FALSE(vPictures[2].pTexture) << "only textures and frame textures are loaded";
    // Unloading releases the textures but leaves the picture entries, so index 0 can still be
    // read.
    m_pAnimation->UnloadGraphicTree();
    EXPECT_FALSE(pPlayer->GetPictures()[0].pTexture);
}

TEST_F(FlashAnimationTest, OmittedAttributesComeFromThePicturesLastAppearance)
{
    // The first frame sets every attribute of picture 0 to something other than its default, so
    // that a value lost in a later frame is noticed. The empty alp in the second frame counts as
    // omitted.
    zR_AnimImpl_Flash* pPlayer = Load(R"(<animation version="1" fps="10"><objects>
        <object res="wing" type="texture" w="8" h="4" id="a"/>
        <object res="wing" type="texture" w="8" h="4" id="b"/></objects><frames>
      <frame><object id="0" frame="2" alp="0.5" m00="2" m10="1" m01="3" m11="4" pos_x="5" pos_y="6"
                     color_r="0.1" color_g="0.2" color_b="0.3" blendmode="1"/></frame>
      <frame><object id="0" pos_x="100" alp=""/></frame>
      <frame><object id="1" pos_y="9"/><object id="7"/><object id="-1"/></frame>
      <frame><object id="0" pos_y="60"/><object id="1"/></frame>
    </frames></animation>)");
    ASSERT_TRUE(pPlayer);
    const auto& vFrames = pPlayer->GetFrames();
    ASSERT_EQ(vFrames.size(), 4u);
    ASSERT_EQ(vFrames[1].size(), 1u);
    const zR_DrawState& kept = vFrames[1][0].state;
    // Only pos_x is replaced, 5 by 100; the 2, 3, 1, 4 of the matrix and pos_y 6 are carried over
    // from the first frame.
    EXPECT_EQ(kept.m_matWorld, zR_Matrix4(2, 3, 0, 0, 1, 4, 0, 0, 0, 0, 1, 0, 100, 6, 0, 1));
    EXPECT_FLOAT_EQ(kept.m_fAlpha, 0.5f);
    EXPECT_EQ(kept.m_nFrame, 2);
    EXPECT_EQ(kept.m_nBlendMode, 1);
    EXPECT_FLOAT_EQ(kept.m_fColorG, 0.2f);

    // Entries of pictures that do not exist are left out.
    ASSERT_EQ(vFrames[2].size(), 1u);
    // Ids 7 and -1 lie outside the two pictures, so of the three entries just the one for picture
    // 1 remains.
    EXPECT_EQ(vFrames[2][0].nPicture, 1u);
    // Inheritance is kept per picture: picture 1 appears here for the first time and takes nothing
    // from picture 0, so just its own pos_y 9 differs from the identity.
    EXPECT_EQ(vFrames[2][0].state.m_matWorld, zR_Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 9, 0, 1));
    EXPECT_FLOAT_EQ(vFrames[2][0].state.m_fAlpha, 1.0f) << "a picture starts from the identity";

    // An absence in between does not reset the picture.
    ASSERT_EQ(vFrames[3].size(), 2u);
    // Picture 0 was last seen in the second frame, so x = 100 comes from there, the matrix from
    // the first frame through it, and y = 60 from this entry.
    EXPECT_EQ(vFrames[3][0].state.m_matWorld, zR_Matrix4(2, 3, 0, 0, 1, 4, 0, 0, 0, 0, 1, 0, 100, 60, 0, 1));
    EXPECT_EQ(vFrames[3][1].state.m_matWorld.m[3][1], 9.0f);
}

TEST_F(FlashAnimationTest, FramesFollowTheRateOneStepPerUpdateAtMost)
{
    // One second at 25 fps moves about 25 frames. With 40 frames the loop is not reached, so the
    // difference between two updates cannot turn negative.
    zR_AnimImpl_Flash* pPlayer = Load(CountingFrames(40, "fps=\"25\" loop=\"1\""));
    ASSERT_TRUE(pPlayer);
    EXPECT_FLOAT_EQ(pPlayer->GetPeriod(), 0.04f);
    pPlayer->Play("", zR_DataScriptFunction());
    int nChanges = 0;
    int nLast = 0;
    std::vector<int> vGaps;
    int nSince = 0;
    // At 60 updates per second a period of 0.04 s lasts 2.4 updates, so the changes must come
    // after 2 or 3 updates, mixed so that the average holds.
    for (int i = 0; i < 60; ++i) {
        m_pAnimation->Update(Step(1.0f / 60.0f));
        const int nStep = pPlayer->GetCurrentFrame() - nLast;
        ASSERT_GE(nStep, 0);
        ASSERT_LE(nStep, 1) << "update " << i;
        ++nSince;
        if (nStep == 1) {
            vGaps.push_back(nSince);
            nSince = 0;
        }
        nChanges += nStep;
        nLast = pPlayer->GetCurrentFrame();
    }
    // The tolerance of one covers float rounding when the last change falls right at the end of
    // the second.
    EXPECT_NEAR(nChanges, 25, 1);
    for (int nGap : vGaps)
        EXPECT_TRUE(nGap == 2 || nGap == 3) << nGap;

    // A long step still advances one frame, and the overshoot is carried.
    pPlayer->Play("", zR_DataScriptFunction());
    // Play has returned to frame 0 with a full period. The step leaves 0.04 - 0.1 = -0.06, and the
    // next period brings it to -0.02.
    m_pAnimation->Update(Step(0.1f));
    EXPECT_EQ(pPlayer->GetCurrentFrame(), 1);
    EXPECT_NEAR(pPlayer->GetTime(), -0.02f, 1e-6f);
    // The time is still below zero after the carried debt, so even a tiny step brings the next
    // frame.
    m_pAnimation->Update(Step(0.001f));
    EXPECT_EQ(pPlayer->GetCurrentFrame(), 2);
}

TEST_F(FlashAnimationTest, TheEndLoopsFromTheLoopFrameOrQueuesTheTriggerOnce)
{
    // vAfterLast holds the frame after each of three updates that follow the arrival at the last
    // frame, number 9.
    struct Case {
        const char* szRoot;
        std::vector<int> vAfterLast;
        size_t nTriggers;
    };
    // A loop frame is clamped to the frames there are: 20 becomes 9, so the animation keeps
    // playing on its last frame, and -3 becomes 0. Just loop 1 loops; loop 2 ends like a missing
    // attribute.
    const std::vector<Case> vCases = {
        {"fps=\"10\" loop=\"1\" loop_frame=\"5\"", {5, 6, 7}, 0},
        {"fps=\"10\" loop=\"1\"", {0, 1, 2}, 0},
        {"fps=\"10\" loop=\"1\" loop_frame=\"20\"", {9, 9, 9}, 0},
        {"fps=\"10\" loop=\"1\" loop_frame=\"-3\"", {0, 1, 2}, 0},
        {"fps=\"10\"", {9, 9, 9}, 1},
        {"fps=\"10\" loop=\"2\"", {9, 9, 9}, 1},
    };
    for (size_t i = 0; i < vCases.size(); ++i) {
        const Case& c = vCases[i];
        zR_AnimImpl_Flash* pPlayer = Load(CountingFrames(10, c.szRoot), "assets/fx/loop" + std::to_string(i));
        ASSERT_TRUE(pPlayer) << i;
        pPlayer->Play("", MakeScript("landed"));
        // Nine steps of one period each lead from frame 0 to frame 9.
        for (int n = 0; n < 9; ++n)
            m_pAnimation->Update(Step(0.1f));
        ASSERT_EQ(pPlayer->GetCurrentFrame(), 9) << i;
        // Arriving at the last frame does not end the animation; that frame gets its full period
        // first, so no trigger may be queued yet.
        EXPECT_TRUE(m_sandbox.Events().Take().empty()) << i;
        std::vector<int> vFrames;
        for (int n = 0; n < 3; ++n) {
            m_pAnimation->Update(Step(0.1f));
            vFrames.push_back(pPlayer->GetCurrentFrame());
        }
        EXPECT_EQ(vFrames, c.vAfterLast) << i;
        // The vector holds nTriggers copies of the text, so for a looping case it is empty. The
        // three updates together may queue the trigger once at most.
        EXPECT_EQ(m_sandbox.Events().Take(), std::vector<std::string>(c.nTriggers, "landed@bird")) << i;
        EXPECT_EQ(pPlayer->IsPlaying(), c.nTriggers == 0) << i;
    }
}

TEST_F(FlashAnimationTest, DrawingCombinesTheEntryTheRootAndTheObject)
{
    // The first frame lists picture 1 before picture 0, so the test also shows that sprites are
    // drawn in the order of the entries, not of the pictures.
    zR_AnimImpl_Flash* pPlayer = Load(R"(<animation version="1" fps="10" alp="0.5" pos_x="50" color_r="0.5">
      <objects><object res="wing" type="texture" w="8" h="4" id="a"/>
               <object res="feather" type="frametexture" w="10" h="6" id="b"/></objects>
      <frames><frame><object id="1" frame="2" blendmode="3" alp="0.5" pos_x="100" m00="2" color_r="0.5"/>
                     <object id="0" pos_y="1"/></frame>
              <frame/></frames></animation>)");
    ASSERT_TRUE(pPlayer);
    zR_DrawState state;
    state.m_fAlpha = 0.8f;
    state.m_fColorR = 0.5f;
    state.m_fBlurRadius = 4.0f;
    state.m_fGrayscale = 1.0f;
    state.m_matWorld.Translate(0, 1000);
    SpriteRecorder render;
    // Nothing was played yet; a loaded animation draws its first frame.
    pPlayer->Draw(&render, state);
    const std::vector<RecordedSprite> vSprites = render.Take();
    ASSERT_EQ(vSprites.size(), 2u);
    EXPECT_EQ(vSprites[0].pTexture, pPlayer->GetPictures()[1].pTexture);
    const zR_DrawState& b = vSprites[0].state;
    EXPECT_FLOAT_EQ(b.m_fAlpha, 0.5f * 0.8f * 0.5f);
    // The red of the entry, the object and the root are multiplied: 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ(b.m_fColorR, 0.125f);
    EXPECT_EQ(b.m_nFrame, 2);
    EXPECT_EQ(b.m_nBlendMode, 3);
    // The positions add up, 100 from the entry and 50 from the root for x, 1000 from the object
    // for y. The entry's scale of 2 applies neither to its own position nor to the root's.
    EXPECT_EQ(b.m_matWorld, zR_Matrix4(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 150, 1000, 0, 1));
    // The offset is half the picture's size given in the definition, 10 by 6.
    EXPECT_FLOAT_EQ(b.m_fOffsetX, 5.0f);
    EXPECT_FLOAT_EQ(b.m_fOffsetY, 3.0f);
    // The object's blur and grayscale are not handed down to the sprites.
    EXPECT_EQ(b.m_fBlurRadius, 0.0f);
    EXPECT_EQ(b.m_fGrayscale, 0.0f);
    // The root's alpha halves every picture.
    EXPECT_FLOAT_EQ(vSprites[1].state.m_fAlpha, 0.5f * 0.8f);
    EXPECT_EQ(vSprites[1].state.m_matWorld, zR_Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 50, 1001, 0, 1));

    // Pictures absent from the current frame are not drawn.
    pPlayer->Play("", zR_DataScriptFunction());
    // One period leads to the second frame, which has no entries.
    m_pAnimation->Update(Step(0.1f));
    pPlayer->Draw(&render, state);
    EXPECT_TRUE(render.Take().empty());
}

TEST_F(FlashAnimationTest, ATiedChildFollowsItsPictureWhenTheFrameChanges)
{
    // The root is shifted by 50, so a tied child must get the picture's position with the root's
    // included, not the raw attribute.
    zR_AnimImpl_Flash* pPlayer = Load(R"(<animation version="1" fps="10" pos_x="50" loop="1">
      <objects><object res="wing" type="texture" w="8" h="4" id="wing"/></objects>
      <frames><frame><object id="0" pos_x="30" pos_y="5"/></frame>
              <frame><object id="0" pos_x="100" pos_y="7"/></frame></frames></animation>)");
    ASSERT_TRUE(pPlayer);
    auto* pKid = new zR_Object("kid");
    m_pAnimation->Attach(pKid);
    auto* pGrandchild = new zR_Object("grandchild");
    pKid->Attach(pGrandchild);
    pPlayer->AttachChildToObj("kid", "wing");
    pPlayer->AttachChildToObj("grandchild", "wing");
    // A tie to an unknown picture id must not disturb the tie to "wing" made above; the kid still
    // follows the wing below.
    pPlayer->AttachChildToObj("kid", "nothing");

    pPlayer->Play("", zR_DataScriptFunction());
    EXPECT_EQ(pKid->GetPosX(), 0.0f) << "Play itself moves nothing";
    // The change to the second frame places the kid at 100 + 50 = 150.
    m_pAnimation->Update(Step(0.1f));
    EXPECT_EQ(pKid->GetPosX(), 150.0f);
    EXPECT_EQ(pKid->GetPosY(), 7.0f);
    EXPECT_EQ(pGrandchild->GetPosX(), 0.0f) << "only direct children are found";
    // The loop leads back to the first frame, so x is 30 + 50 = 80.
    m_pAnimation->Update(Step(0.1f));
    EXPECT_EQ(pKid->GetPosX(), 80.0f);

    // A tied child that is gone is left alone.
    delete pKid;
    // The tie by name still exists but finds no child; the update has to go on and change the
    // frame all the same.
    m_pAnimation->Update(Step(0.1f));
    EXPECT_EQ(pPlayer->GetCurrentFrame(), 1);
}

TEST_F(FlashAnimationTest, TheStateRoundTripsAndAFrameOutOfRangeIsClamped)
{
    zR_AnimImpl_Flash* pPlayer = Load(CountingFrames(10, "fps=\"10\""));
    ASSERT_TRUE(pPlayer);
    pPlayer->Play("wave", MakeScript("landed"));
    for (int n = 0; n < 3; ++n)
        m_pAnimation->Update(Step(0.1f));
    zR_DataTable saved;
    pPlayer->SaveState(saved, true);
    // The time left in the current frame is not among the keys, which decides what the restored
    // player shows below.
    EXPECT_EQ(DescribeData(&saved), "{animfunc=str:wave,endtrig=fn,frame=int:3,playing=bool:true}");

    auto pCopy = m_sandbox.Make("assets/fx/bird", "copy");
    auto* pRestored = static_cast<zR_AnimImpl_Flash*>(pCopy->GetPlayer());
    // The state goes in through the object, whose Load passes it on to the player.
    pCopy->Load(saved);
    EXPECT_TRUE(pRestored->IsPlaying());
    EXPECT_EQ(pRestored->GetCurrentFrame(), 3);
    EXPECT_EQ(pRestored->GetFunctionName(), "wave");
    // Since the time was not saved, the restored frame starts with a full period of 0.1 s.
    EXPECT_FLOAT_EQ(pRestored->GetTime(), 0.1f);

    // The ten frames have the indices 0 to 9, so 42 ends at 9 and -5 at 0. Without the clamp the
    // draw below would look up a frame that does not exist.
    for (const auto& c : std::vector<std::pair<int, int>>{{42, 9}, {-5, 0}}) {
        zR_DataTable table;
        table.SetInt("frame", c.first);
        pCopy->Load(table);
        EXPECT_EQ(pRestored->GetCurrentFrame(), c.second) << c.first;
    }
    SpriteRecorder render;
    pRestored->Draw(&render, zR_DrawState());
    EXPECT_EQ(render.Take().size(), 1u);
}

TEST_F(FlashAnimationTest, AnFpsOfZeroOrBelowOrNotANumberKeepsTheDefinition)
{
    // sWarning is the whole expected log line, with the attribute's text quoted as it was written.
    struct Case {
        const char* szRoot;
        std::string sWarning;
        std::vector<int> vFrames; // after each update of 1 s
        size_t nTriggers;
    };
    const std::string sRes = "assets/fx/still";
    // An fps that counts as 0 holds frame 0 however long the updates are, and without reaching the
    // end it queues no trigger. With -5 the three frames pass in updates one to three: the third
    // ends the animation or, with loop 1, returns to frame 0.
    const std::vector<Case> vCases = {
        {"fps=\"0\"", "Warning: fps of animation " + sRes + " is 0: the first frame stays.", {0, 0, 0, 0}, 0},
        {"fps=\"fast\"",
         "Warning: fps of animation " + sRes + " is not a number (\"fast\"); it counts as 0: the first frame stays.",
         {0, 0, 0, 0},
         0},
        {"fps=\"nan\" loop=\"1\"",
         "Warning: fps of animation " + sRes + " is not a number (\"nan\"); it counts as 0: the first frame stays.",
         {0, 0, 0, 0},
         0},
        {"fps=\"\"",
         "Warning: fps of animation " + sRes + " is not a number (\"\"); it counts as 0: the first frame stays.",
         {0, 0, 0, 0},
         0},
        // A negative period is always used up: one frame per update.
        {"fps=\"-5\"", "Warning: fps of animation " + sRes + " is below 0 (\"-5\"): it shows one frame per update.",
         {1, 2, 2, 2},
         1},
        {"fps=\"-5\" loop=\"1\"",
         "Warning: fps of animation " + sRes + " is below 0 (\"-5\"): it shows one frame per update.",
         {1, 2, 0, 1},
         0},
    };
    for (const Case& c : vCases) {
        // The log is emptied before the load, so the single line found afterwards comes from this
        // definition.
        m_sandbox.Log().Clear();
        zR_AnimImpl_Flash* pPlayer = Load(CountingFrames(3, c.szRoot), sRes);
        ASSERT_TRUE(pPlayer) << c.szRoot;
        EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{c.sWarning}) << c.szRoot;
        // A bad rate costs the animation its timing, not its frames.
        EXPECT_EQ(pPlayer->GetFrames().size(), 3u) << c.szRoot;
        pPlayer->Play("", MakeScript("landed"));
        std::vector<int> vFrames;
        for (size_t n = 0; n < c.vFrames.size(); ++n) {
            m_pAnimation->Update(Step(1.0f));
            vFrames.push_back(pPlayer->GetCurrentFrame());
        }
        EXPECT_EQ(vFrames, c.vFrames) << c.szRoot;
        EXPECT_EQ(m_sandbox.Events().Take(), std::vector<std::string>(c.nTriggers, "landed@bird")) << c.szRoot;
        SpriteRecorder render;
        pPlayer->Draw(&render, zR_DrawState());
        EXPECT_EQ(render.Take().size(), 1u) << c.szRoot;
        // Updating and drawing must not repeat the warning, or it would fill the log once per
        // frame.
        EXPECT_EQ(m_sandbox.Log().Lines().size(), 1u) << "one line, at load: " << c.szRoot;
    }
}

TEST_F(FlashAnimationTest, WithoutFramesTheEndTriggerComesAfterOnePeriod)
{
    // The period comes from fps alone, so there is a time to run out even though there is nothing
    // to show.
    zR_AnimImpl_Flash* pPlayer = Load(CountingFrames(0, "fps=\"10\""));
    ASSERT_TRUE(pPlayer);
    EXPECT_TRUE(pPlayer->GetFrames().empty());
    pPlayer->Play("", MakeScript("landed"));
    m_pAnimation->Update(Step(0.06f));
    EXPECT_TRUE(pPlayer->IsPlaying());
    EXPECT_TRUE(m_sandbox.Events().Take().empty());
    // The first step left 0.04 s of the 0.1 s; this one takes it below zero and ends the play.
    m_pAnimation->Update(Step(0.05f));
    EXPECT_FALSE(pPlayer->IsPlaying());
    EXPECT_EQ(m_sandbox.Events().Take(), std::vector<std::string>{"landed@bird"});
    m_pAnimation->Update(Step(1.0f));
    EXPECT_TRUE(m_sandbox.Events().Take().empty()) << "once";
    SpriteRecorder render;
    // The current frame has no entry in the empty list, so drawing has to stop before looking it
    // up.
    pPlayer->Draw(&render, zR_DrawState());
    EXPECT_TRUE(render.Take().empty());
}

} // namespace
