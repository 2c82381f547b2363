// The bake container and the baked sprite over the real scene tree, drawn by
// the engine on the recording device: what each frame draws into the window
// and when the render-target pass runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/kinds/bake_container.h"
#include "game/kinds/sprite_gm.h"
#include "scene/objects/sprite.h"
#include "scene/textures/render_target_texture.h"
#include "support/game_kinds_support.h"

namespace {

using namespace kinds_test;

// Runs whole frames of a KindsWorld and reads the device's record to tell whether a subtree was
// drawn piece by piece or as one baked texture. A test makes objects, hands them small property
// tables such as "bake" or "clear_bake", runs a frame and then looks at the bake state. DrawFrame
// and CountRenderTargets share the device's call record, which is cleared at the start of each
// frame, so a count taken after DrawFrame speaks of that frame alone. Order matters: in most tests
// the first frame with bake on still draws the content and only leaves a texture for the next one.
zR_DataTable Bake(int nBake)
{
    zR_DataTable table;
    table.WriteInt("bake", nBake);
    return table;
}

zR_DataTable Res(const std::string& sRes)
{
    zR_DataTable table;
    table.SetString("res", sRes);
    return table;
}

class BakeTest : public ::testing::Test {
protected:
    // Both pictures go in before a test body makes a sprite, so "assets/red" and "assets/blue" can
    // be loaded.
    BakeTest()
    {
        PutSolidPicture(m_world.Sandbox(), "red");
        PutSolidPicture(m_world.Sandbox(), "blue");
    }

    // Draws one frame and answers the textures it drew into the window.
    std::vector<std::uint32_t> DrawFrame()
    {
        // Without this the previous frame's calls would still be in the record and count as this
        // frame's.
        m_world.Device().ClearCalls();
        m_world.Frame();
        return m_world.WindowDraws();
    }
    // Counts creations since the last ClearCalls, not targets that exist: 0 means that no new one
    // was made, even while an older bake is still in use.
    int CountRenderTargets() const
    {
        int nCount = 0;
        // Argument 3 holds the usage flags. Testing the one bit leaves out ordinary picture
        // textures, which come through the same call.
        for (const zR_RecordedCall* pCall : m_world.Device().FindCalls("CreateTexture"))
            nCount += (pCall->vArgs[3] & ZR_DEVUSAGE_RENDERTARGET) != 0 ? 1 : 0;
        return nCount;
    }

    KindsWorld m_world;
};

TEST_F(BakeTest, BakedContainerDrawsOneTextureFromTheFrameAfterThePass)
{
    auto* pBox = m_world.Make<zA_BakeContainer>("bakecontainer", "box");
    auto* pRed = m_world.Make<zR_Sprite>("spr", "red", Res("assets/red"), pBox);
    // Blue hangs under red, not under the box, so the bake has to take in a subtree two levels
    // deep.
    auto* pBlue = m_world.Make<zR_Sprite>("spr", "blue", Res("assets/blue"), pRed);
    const std::uint32_t nRed = DeviceId(pRed->GetTexture());
    const std::uint32_t nBlue = DeviceId(pBlue->GetTexture());

    // The content draws itself while bake is 0.
    EXPECT_EQ(DrawFrame(), (std::vector<std::uint32_t>{nRed, nBlue}));
    EXPECT_FALSE(pBox->GetBakeState().m_pBakeTexture);

    pBox->Load(Bake(1));
    // Not yet valid: drawn normally, baked after the scene draw.
    EXPECT_EQ(DrawFrame(), (std::vector<std::uint32_t>{nRed, nBlue}));
    // One target made in a frame that still showed red and blue: the pass costs no blank frame.
    EXPECT_EQ(CountRenderTargets(), 1);
    ASSERT_TRUE(pBox->GetBakeState().m_bValid);
    const zR_TexturePtr pBaked = pBox->GetBakeState().m_pBakeTexture;
    // The bake has the size kWidth by kHeight, not that of the 32 wide picture it shows.
    EXPECT_FLOAT_EQ(pBaked->GetWidth(), kWidth);
    EXPECT_FLOAT_EQ(pBaked->GetHeight(), kHeight);
    EXPECT_FALSE(pBox->IsInputChildren());

    // From then on one quad of the bake, and no new pass.
    EXPECT_EQ(DrawFrame(), (std::vector<std::uint32_t>{DeviceId(pBaked)}));
    EXPECT_EQ(DrawFrame(), (std::vector<std::uint32_t>{DeviceId(pBaked)}));
    // DrawFrame cleared the record, so this covers the last of the two frames.
    EXPECT_EQ(CountRenderTargets(), 0);
    // The rectangle follows what is drawn: kWidth while the bake stands in, 32 again once the
    // content draws itself.
    EXPECT_EQ(pBox->GetRect().w, kWidth);

    // Back to 0: the texture stays, the content draws, the children take input.
    pBox->Load(Bake(0));
    EXPECT_EQ(DrawFrame(), (std::vector<std::uint32_t>{nRed, nBlue}));
    EXPECT_TRUE(pBox->IsInputChildren());
    EXPECT_EQ(pBox->GetBakeState().m_pBakeTexture, pBaked);
    EXPECT_EQ(pBox->GetRect().w, 32.0f);
}

TEST_F(BakeTest, ClearBakeMakesTheTextureAgainAtTheEndOfTheSameFrame)
{
    auto* pBox = m_world.Make<zA_BakeContainer>("bakecontainer", "box", Bake(1));
    m_world.Make<zR_Sprite>("spr", "red", Res("assets/red"), pBox);
    DrawFrame();
    const zR_TexturePtr pFirst = pBox->GetBakeState().m_pBakeTexture;
    ASSERT_TRUE(pFirst);

    // The table has no "bake" key, so the mode stays 1 and the next frame can bake again.
    zR_DataTable clear;
    clear.WriteInt("clear_bake", 1);
    pBox->Load(clear);
    // The release happens inside Load, before another frame runs.
    EXPECT_FALSE(pBox->GetBakeState().m_pBakeTexture);
    DrawFrame();
    EXPECT_EQ(CountRenderTargets(), 1);
    EXPECT_TRUE(pBox->GetBakeState().m_bValid);
    // A different texture shows that the old one was not simply marked valid again.
    EXPECT_NE(pBox->GetBakeState().m_pBakeTexture, pFirst);
}

TEST_F(BakeTest, DeviceResetBakesAgainBeforeTheSceneIsDrawn)
{
    auto* pBox = m_world.Make<zA_BakeContainer>("bakecontainer", "box", Bake(1));
    auto* pRed = m_world.Make<zR_Sprite>("spr", "red", Res("assets/red"), pBox);
    DrawFrame();
    ASSERT_TRUE(pBox->GetBakeState().m_bValid);

    m_world.Engine().RestoreDevice();
    EXPECT_FALSE(pBox->GetBakeState().m_pBakeTexture);
    // The pending mark moves the next pass ahead of the scene draw. A first bake lacks that, which
    // is why it shows its content for one more frame.
    EXPECT_TRUE(pBox->GetBakeState().m_bPending);

    // PreDraw bakes, so this very frame shows the new texture.
    m_world.Device().ClearCalls();
    m_world.Frame();
    EXPECT_EQ(CountRenderTargets(), 1);
    const zR_TexturePtr pBaked = pBox->GetBakeState().m_pBakeTexture;
    ASSERT_TRUE(pBaked);
    EXPECT_EQ(m_world.WindowDraws(), (std::vector<std::uint32_t>{DeviceId(pBaked)}));
    // Rules out that the single draw was red's own picture, which would also give a list of one.
    EXPECT_NE(DeviceId(pBaked), DeviceId(pRed->GetTexture()));
    EXPECT_FALSE(pBox->GetBakeState().m_bPending);
}

TEST_F(BakeTest, FailingRenderTargetKeepsDrawingNormallyAndLogsOnce)
{
    auto* pBox = m_world.Make<zA_BakeContainer>("bakecontainer", "box", Bake(1));
    auto* pRed = m_world.Make<zR_Sprite>("spr", "red", Res("assets/red"), pBox);
    // Set after the sprite has its picture, and for render targets only, so the content itself can
    // still be drawn.
    m_world.Device().SetCreateFailure(zR_RecordedCreate::RenderTarget, ZR_DEVERR_OUTOFVIDEOMEMORY);
    m_world.Log().Clear();
    // A pass without a target lands in the window as well: only the content's
    // own picture is ever drawn.
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::uint32_t> vDraws = DrawFrame();
        // With no draws the next check would compare 0 with 0 and pass.
        ASSERT_FALSE(vDraws.empty());
        // The number of draws is left open, since a failed pass may add some. If red is drawn
        // twice, both sides are 2; one foreign texture makes them differ.
        EXPECT_EQ(std::count(vDraws.begin(), vDraws.end(), DeviceId(pRed->GetTexture())),
                  static_cast<std::ptrdiff_t>(vDraws.size()));
    }
    EXPECT_FALSE(pBox->GetBakeState().m_bValid);
    int nErrors = 0;
    for (const std::string& sLine : m_world.Log().Lines())
        nErrors += sLine == "Error: m_pBakeTexture isn't created (zA_BakeContainer::CreateBakeTexture) m_sName = box";
    EXPECT_EQ(nErrors, 1);

    // It goes on trying and succeeds once the device gives a target.
    m_world.Device().SetCreateFailure(zR_RecordedCreate::RenderTarget, ZR_DEV_OK);
    DrawFrame();
    EXPECT_TRUE(pBox->GetBakeState().m_bValid);
}

TEST_F(BakeTest, ContentFollowsAttachAndDetach)
{
    auto* pBox = m_world.Make<zA_BakeContainer>("bakecontainer", "box");
    // Without children: nothing drawn, nothing baked.
    pBox->Load(Bake(1));
    EXPECT_TRUE(DrawFrame().empty());
    EXPECT_EQ(CountRenderTargets(), 0);
    EXPECT_EQ(pBox->GetContent(), nullptr);

    auto* pRed = m_world.Make<zR_Sprite>("spr", "red", Res("assets/red"), pBox);
    DrawFrame();
    ASSERT_TRUE(pBox->GetBakeState().m_bValid);

    // A second child becomes the content and the bake is released.
    auto* pBlue = m_world.Make<zR_Sprite>("spr", "blue", Res("assets/blue"), pBox);
    EXPECT_EQ(pBox->GetContent(), pBlue);
    EXPECT_FALSE(pBox->GetBakeState().m_bValid);
    // With the mode at 0 the window shows the content itself: blue alone, although red is still a
    // child.
    pBox->Load(Bake(0));
    EXPECT_EQ(DrawFrame(), (std::vector<std::uint32_t>{DeviceId(pBlue->GetTexture())}));

    // Detaching the content falls back to the first remaining child.
    pBox->Detach(pBlue, false);
    EXPECT_EQ(pBox->GetContent(), pRed);
    delete pBlue;
    // Red is deleted while still attached, and the box must then forget it rather than keep a
    // pointer to a dead object.
    delete pRed;
    EXPECT_EQ(pBox->GetContent(), nullptr);
    EXPECT_TRUE(DrawFrame().empty());
}

TEST_F(BakeTest, SaveWritesTheModeAndTheContentSize)
{
    auto* pBox = m_world.Make<zA_BakeContainer>("bakecontainer", "box", Bake(1));
    m_world.Make<zR_Sprite>("spr", "red", Res("assets/red"), pBox);
    zR_DataTable saved;
    // No frame has run, so there is no bake yet and the saved width is that of the content, 32.
    // The second argument decides whether the size is written at all, as the second Save shows.
    pBox->Save(saved, true);
    int32_t nBake = 0;
    float fWidth = 0.0f;
    EXPECT_TRUE(saved.ReadInt("bake", nBake));
    EXPECT_EQ(nBake, 1);
    EXPECT_TRUE(saved.ReadFloat("bake_draw_width", fWidth));
    EXPECT_EQ(fWidth, 32.0f);
    zR_DataTable plain;
    pBox->Save(plain, false);
    EXPECT_FALSE(plain.ReadFloat("bake_draw_width", fWidth));
}

TEST_F(BakeTest, BakedSpriteBakesItsPictureAndChildrenUnlessChildrenAreNotDrawn)
{
    struct Case {
        bool bDrawChildren;
        // Draws expected outside the back buffer: the sprite's own picture, plus blue when
        // children are drawn.
        size_t nDrawsInPass;
    };
    for (const Case& c : {Case{true, 2}, Case{false, 1}}) {
        zR_DataTable props = Res("assets/red");
        props.WriteInt("bake", 1);
        // Position and angle are away from zero, so a pass that moved the sprite and did not put
        // it back would show in the checks below.
        props.WriteFloat("pos_x", 100.0f);
        props.WriteFloat("ang", 0.5f);
        auto* pSprite = m_world.Make<zA_SpriteGm>("spr_gm", "gm", props);
        // Must come before the first frame, because that frame makes the bake.
        pSprite->SetDrawChildren(c.bDrawChildren);
        m_world.Make<zR_Sprite>("spr", "blue", Res("assets/blue"), pSprite);

        m_world.Device().ClearCalls();
        m_world.Frame();
        size_t nInPass = 0;
        // A primitive whose target is not the back buffer belongs to the pass. The window also
        // gets the normal draw in this frame, so counting all primitives would give too many.
        for (const zR_RecordedCall& call : m_world.Device().GetCalls())
            nInPass += call.sName == "DrawPrimitive" && call.nTarget != m_world.BackBufferId();
        EXPECT_EQ(nInPass, c.nDrawsInPass) << c.bDrawChildren;
        ASSERT_TRUE(pSprite->GetBakeState().m_bValid);
        // The transform is given back after the pass.
        EXPECT_EQ(pSprite->GetPosX(), 100.0f);
        EXPECT_EQ(pSprite->GetAngle(), 0.5f);

        const std::uint32_t nBaked = DeviceId(pSprite->GetBakeState().m_pBakeTexture);
        EXPECT_EQ(DrawFrame(), (std::vector<std::uint32_t>{nBaked}));
        // Takes the sprite and its child out of the scene, so the next case finds only its own
        // draws.
        delete pSprite;
    }
}

TEST_F(BakeTest, ParkingDropsTheBakeAndReturningBakesAgain)
{
    auto* pSprite = m_world.Make<zA_SpriteGm>("spr_gm", "gm", Res("assets/red"));
    pSprite->Load(Bake(1));
    DrawFrame();
    ASSERT_TRUE(pSprite->GetBakeState().m_bValid);
    // Attaching to the storage takes the sprite out of the live scene, and the bake is dropped at
    // once, not at the next frame.
    m_world.Hub().GetStorage()->Attach(pSprite);
    EXPECT_FALSE(pSprite->GetBakeState().m_pBakeTexture);
    DrawFrame();
    // The mode is still 1, yet a parked sprite makes no target.
    EXPECT_EQ(CountRenderTargets(), 0);
    // Back under the origin one frame is enough; "bake" need not be loaded again.
    m_world.Hub().GetOrigin()->Attach(pSprite);
    DrawFrame();
    EXPECT_TRUE(pSprite->GetBakeState().m_bValid);
}

} // namespace
