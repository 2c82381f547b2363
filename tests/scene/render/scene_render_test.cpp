// A small scene drawn through the real renderer on the recording device:
// what reaches the device (textures, vertices, colours, blend factors,
// viewports, batches) for a tree that uses pos_z ordering, a hidden subtree,
// inherited colour and alpha, a crop rectangle, two blend modes and the
// attach types.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/res_hub.h"
#include "platform/recording/recording_device.h"
#include "scene/render/blend_mode.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/render/render_impl.h"
#include "scene/objects/sprite.h"
#include "scene/textures/texture_impl.h"
#include "support/texture_support.h"

namespace {

using texture_test::TextureSandbox;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kQuarterTurn = 1.57079632679f;

struct Corner {
    float fX;
    float fY;
};

struct ExpectedVertex {
    float fX;
    float fY;
    std::uint32_t nColor;
};

// A sprite quad as the renderer writes it: two triangles, top-left first.
std::vector<ExpectedVertex> Quad(Corner lt, Corner rt, Corner lb, Corner rb, std::uint32_t nColor)
{
    return {{lt.fX, lt.fY, nColor}, {rt.fX, rt.fY, nColor}, {lb.fX, lb.fY, nColor},
            {rb.fX, rb.fY, nColor}, {lb.fX, lb.fY, nColor}, {rt.fX, rt.fY, nColor}};
}

// An axis-aligned quad.
std::vector<ExpectedVertex> Box(float fLeft, float fTop, float fRight, float fBottom, std::uint32_t nColor)
{
    return Quad({fLeft, fTop}, {fRight, fTop}, {fLeft, fBottom}, {fRight, fBottom}, nColor);
}

std::vector<ExpectedVertex> Join(std::vector<ExpectedVertex> vFirst, const std::vector<ExpectedVertex>& vSecond)
{
    vFirst.insert(vFirst.end(), vSecond.begin(), vSecond.end());
    return vFirst;
}

struct ExpectedBatch {
    std::string sTexture; // "red", "blue" or "green"
    std::uint32_t nSrcBlend;
    std::uint32_t nDestBlend;
    zR_DevViewport viewport;
    std::vector<ExpectedVertex> vVertices;
};

zR_DevViewport Viewport(std::uint32_t nX, std::uint32_t nY, std::uint32_t nW, std::uint32_t nH)
{
    zR_DevViewport viewport;
    viewport.x = nX;
    viewport.y = nY;
    viewport.width = nW;
    viewport.height = nH;
    return viewport;
}

const zR_DevViewport kFullScreen = Viewport(0, 0, kWidth, kHeight);

// Pictures: "red" 16 x 8 (drawn at -8, -4), "blue" 8 x 8 (drawn at -4, -4),
// "green" 8 x 8 only under the hidden subtree.
//
// zr_origin, children attached in reverse of their pos_z:
//   group    (1)  pos (200, 100), scale 2, colour (2, 0.5, 1), alpha 0.5
//     g_add  (2)  blue, additive, attach 2 (parent position only), pos (-10, 0)
//     g_a    (1)  blue, pos (10, 0), red 0.75, alpha 0.5
//   hidden   (2)  invisible
//     h_spr       green
//   cropped  (3)  pos (300, 200), scale 2, crop (0, 0, 50, 20)
//     c_one       red, pos (10, 10)
//     c_two       red, pos (30, 10)
//   spin     (4)  pos (500, 100), turned a quarter
//     spin_child (1) blue, attach 1 (no rotation), pos (10, 0)
//     spin_full  (0) red, attach 0, pos (10, 0)
//   bg       (5)  blue, pos (100, 50)
class SceneRenderTest : public ::testing::Test {
protected:
    SceneRenderTest() : m_sandbox(kWidth, kHeight)
    {
        zR_NameRegistry::Clear();
        zR_ObjectHub::SetDraggedObject(nullptr);
        zR_Texture_Impl::RegisterKind(m_res);
        m_sandbox.Put("assets/red.png", zR_ImageWriter::Png(Solid(16, 8)));
        m_sandbox.Put("assets/blue.png", zR_ImageWriter::Png(Solid(8, 8)));
        m_sandbox.Put("assets/green.png", zR_ImageWriter::Png(Solid(8, 8)));
        m_pRender = std::make_unique<zR_Render_Impl>(m_sandbox.Device());
        m_pRender->Init(static_cast<float>(kWidth), static_cast<float>(kHeight));
        m_pObjects = std::make_unique<zR_ObjectHub>();
        BuildScene();
    }
    ~SceneRenderTest() override
    {
        m_pObjects.reset();
        m_pRender.reset();
        zR_NameRegistry::Clear();
    }

    static zR_FixtureImage Solid(int nWidth, int nHeight)
    {
        zR_FixtureImage image = zR_ImageWriter::MakePattern(nWidth, nHeight);
        for (std::size_t i = 3; i < image.vRgba.size(); i += 4)
            image.vRgba[i] = 255;
        return image;
    }

    static zR_Object* Plain(const std::string& sName, float fX, float fY, float fZ)
    {
        auto* pObject = new zR_Object(sName);
        pObject->SetPos(fX, fY, fZ);
        return pObject;
    }

    static zR_Sprite* Sprite(const std::string& sName, const std::string& sPicture, float fX, float fY, float fZ)
    {
        auto* pSprite = new zR_Sprite(sName);
        pSprite->SetRes("assets/" + sPicture);
        pSprite->SetPos(fX, fY, fZ);
        return pSprite;
    }

    void BuildScene()
    {
        zR_Object* pOrigin = m_pObjects->GetOrigin();
        pOrigin->Attach(Sprite("bg", "blue", 100.0f, 50.0f, 5.0f));

        zR_Object* pSpin = Plain("spin", 500.0f, 100.0f, 4.0f);
        pSpin->SetAngle(kQuarterTurn);
        zR_Sprite* pSpinChild = Sprite("spin_child", "blue", 10.0f, 0.0f, 1.0f);
        pSpinChild->SetAttachType(zR_Attach_NoRotation);
        pSpin->Attach(pSpinChild);
        pSpin->Attach(Sprite("spin_full", "red", 10.0f, 0.0f, 0.0f));
        pOrigin->Attach(pSpin);

        zR_Object* pCropped = Plain("cropped", 300.0f, 200.0f, 3.0f);
        pCropped->SetScale(2.0f, 2.0f);
        pCropped->SetCropRect(zR_Rect(0.0f, 0.0f, 50.0f, 20.0f));
        pCropped->SetCropRectInit(true);
        pCropped->Attach(Sprite("c_one", "red", 10.0f, 10.0f, 0.0f));
        pCropped->Attach(Sprite("c_two", "red", 30.0f, 10.0f, 0.0f));
        pOrigin->Attach(pCropped);

        zR_Object* pHidden = Plain("hidden", 0.0f, 0.0f, 2.0f);
        pHidden->SetVisible(false);
        pHidden->Attach(Sprite("h_spr", "green", 20.0f, 20.0f, 0.0f));
        pOrigin->Attach(pHidden);

        zR_Object* pGroup = Plain("group", 200.0f, 100.0f, 1.0f);
        pGroup->SetScale(2.0f, 2.0f);
        zR_DrawState& group = pGroup->GetDrawStateRef();
        group.m_fColorR = 2.0f;
        group.m_fColorG = 0.5f;
        group.m_fAlpha = 0.5f;
        zR_Sprite* pAdd = Sprite("g_add", "blue", -10.0f, 0.0f, 2.0f);
        pAdd->SetAttachType(zR_Attach_Position);
        pAdd->GetDrawStateRef().m_nBlendMode = ZR_BLEND_ADDITIVE;
        pGroup->Attach(pAdd);
        zR_Sprite* pA = Sprite("g_a", "blue", 10.0f, 0.0f, 1.0f);
        pA->GetDrawStateRef().m_fColorR = 0.75f;
        pA->GetDrawStateRef().m_fAlpha = 0.5f;
        pGroup->Attach(pA);
        pOrigin->Attach(pGroup);
    }

    std::uint32_t TextureId(const std::string& sPicture) const
    {
        zR_Object* pObject = nullptr;
        if (sPicture == "red")
            pObject = m_pObjects->FindObject("c_one");
        else if (sPicture == "blue")
            pObject = m_pObjects->FindObject("bg");
        else
            pObject = m_pObjects->FindObject("h_spr");
        if (!pObject)
            return 0;
        const zR_TexturePtr pTexture = pObject->GetTexture();
        return pTexture ? zR_RecordingDevice::GetId(pTexture->GetDeviceTexture(0).get()) : 0;
    }

    // One frame as the engine draws it; answers the triangle draws it made.
    std::vector<const zR_RecordedCall*> DrawFrame()
    {
        m_sandbox.Device().ClearCalls();
        m_pRender->BeginFrame();
        m_pRender->BeginDraw();
        m_pObjects->DrawScene(m_pRender.get());
        m_pRender->EndDraw();
        m_pRender->EndFrame();

        std::vector<const zR_RecordedCall*> vDraws;
        for (const zR_RecordedCall& call : m_sandbox.Device().GetCalls()) {
            if (call.sName == "DrawPrimitive" || call.sName == "DrawIndexedPrimitive")
                vDraws.push_back(&call);
        }
        return vDraws;
    }

    void ExpectBatches(const std::vector<const zR_RecordedCall*>& vDraws, const std::vector<ExpectedBatch>& vExpected)
    {
        ASSERT_EQ(vDraws.size(), vExpected.size());
        EXPECT_EQ(zR_Render::GetNumDrawCalls(), static_cast<int>(vExpected.size()));
        for (std::size_t i = 0; i < vExpected.size(); ++i) {
            SCOPED_TRACE("batch " + std::to_string(i) + " (" + vExpected[i].sTexture + ")");
            const zR_RecordedCall& draw = *vDraws[i];
            const ExpectedBatch& expected = vExpected[i];
            EXPECT_EQ(draw.vArgs[0], static_cast<std::int64_t>(zR_DevPrimitive::TriangleList));
            EXPECT_NE(draw.nTexture, 0u);
            EXPECT_EQ(draw.nTexture, TextureId(expected.sTexture));
            EXPECT_EQ(draw.aRenderStates[static_cast<int>(zR_DevRenderState::AlphaBlendEnable)], 1u);
            EXPECT_EQ(draw.aRenderStates[static_cast<int>(zR_DevRenderState::SrcBlend)], expected.nSrcBlend);
            EXPECT_EQ(draw.aRenderStates[static_cast<int>(zR_DevRenderState::DestBlend)], expected.nDestBlend);
            EXPECT_EQ(draw.viewport.x, expected.viewport.x);
            EXPECT_EQ(draw.viewport.y, expected.viewport.y);
            EXPECT_EQ(draw.viewport.width, expected.viewport.width);
            EXPECT_EQ(draw.viewport.height, expected.viewport.height);
            ASSERT_EQ(draw.vVertices.size(), expected.vVertices.size());
            for (std::size_t v = 0; v < expected.vVertices.size(); ++v) {
                EXPECT_NEAR(draw.vVertices[v].x, expected.vVertices[v].fX, 1e-3f) << "vertex " << v;
                EXPECT_NEAR(draw.vVertices[v].y, expected.vVertices[v].fY, 1e-3f) << "vertex " << v;
                EXPECT_EQ(draw.vVertices[v].color, expected.vVertices[v].nColor) << std::hex << "vertex " << v;
            }
        }
        const std::uint32_t nGreen = TextureId("green");
        EXPECT_NE(nGreen, 0u) << "the hidden sprite's picture is loaded all the same";
        for (const zR_RecordedCall* pDraw : vDraws)
            EXPECT_NE(pDraw->nTexture, nGreen) << "the hidden subtree was drawn";
    }

    TextureSandbox m_sandbox;
    zR_ResHub m_res;
    std::unique_ptr<zR_Render_Impl> m_pRender;
    std::unique_ptr<zR_ObjectHub> m_pObjects;
};

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Group colour (2, 0.5, 1) x alpha 0.5: red saturates, green 127.5 truncates.
constexpr std::uint32_t kGroupTint = 0x7FFF7FFFu;
// The same with the child's red 0.75 (still over 1) and alpha 0.5: alpha 0.25.
constexpr std::uint32_t kGroupChildTint = 0x3FFF7FFFu;

// g_a: (x + 10) x 2 + 200, y x 2 + 100.
const std::vector<ExpectedVertex> kGroupA = Box(212.0f, 92.0f, 228.0f, 108.0f, kGroupChildTint);
// g_add follows only the group's position: x - 10 + 200, y + 100.
const std::vector<ExpectedVertex> kGroupAdd = Box(186.0f, 96.0f, 194.0f, 104.0f, kGroupTint);
// Under cropped (scale 2 at 300, 200): (x + 10) x 2 + 300 and (x + 30) x 2 + 300.
const std::vector<ExpectedVertex> kCropped =
    Join(Box(304.0f, 212.0f, 336.0f, 228.0f, kWhite), Box(344.0f, 212.0f, 376.0f, 228.0f, kWhite));
// Turned with spin: (x, y) -> (y + 500, 90 - x).
const std::vector<ExpectedVertex> kSpinFull =
    Quad({496.0f, 98.0f}, {496.0f, 82.0f}, {504.0f, 98.0f}, {504.0f, 82.0f}, kWhite);
// Not turned: x + 510, y + 100.
const std::vector<ExpectedVertex> kSpinChild = Box(506.0f, 96.0f, 514.0f, 104.0f, kWhite);
const std::vector<ExpectedVertex> kBackground = Box(96.0f, 46.0f, 104.0f, 54.0f, kWhite);

TEST_F(SceneRenderTest, TheTreeReachesTheDeviceInOrderWithItsStates)
{
    // The crop flushes what came before and its own content at the pop, so
    // spin_full is a batch apart from the cropped sprites of the same
    // picture; spin_child and bg share one across two subtrees.
    ExpectBatches(DrawFrame(), {
                                   {"blue", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA, kFullScreen, kGroupA},
                                   {"blue", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_ONE, kFullScreen, kGroupAdd},
                                   {"red", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA,
                                    Viewport(300, 200, 100, 40), kCropped},
                                   {"red", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA, kFullScreen, kSpinFull},
                                   {"blue", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA, kFullScreen,
                                    Join(kSpinChild, kBackground)},
                               });
}

TEST_F(SceneRenderTest, AChangedPosZReordersAtTheNextUpdate)
{
    m_pObjects->FindObject("bg")->SetPosZ(0.0f);
    m_pObjects->Update(zR_FrameTime(0.016f, 0.016f, 0.0f));

    // bg now comes first and shares its batch with g_a; spin_child is alone.
    ExpectBatches(DrawFrame(), {
                                   {"blue", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA, kFullScreen,
                                    Join(kBackground, kGroupA)},
                                   {"blue", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_ONE, kFullScreen, kGroupAdd},
                                   {"red", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA,
                                    Viewport(300, 200, 100, 40), kCropped},
                                   {"red", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA, kFullScreen, kSpinFull},
                                   {"blue", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA, kFullScreen, kSpinChild},
                               });
}

TEST_F(SceneRenderTest, ShowingTheHiddenSubtreeDrawsItWithItsPicture)
{
    m_pObjects->FindObject("hidden")->SetVisible(true);
    const std::vector<const zR_RecordedCall*> vDraws = DrawFrame();
    ASSERT_EQ(vDraws.size(), 6u);
    // After the group's two batches, at (20, 20) with the identity above it.
    EXPECT_EQ(vDraws[2]->nTexture, TextureId("green"));
    ASSERT_EQ(vDraws[2]->vVertices.size(), 6u);
    EXPECT_FLOAT_EQ(vDraws[2]->vVertices[0].x, 16.0f);
    EXPECT_FLOAT_EQ(vDraws[2]->vVertices[0].y, 16.0f);
    EXPECT_FLOAT_EQ(vDraws[2]->vVertices[3].x, 24.0f);
    EXPECT_FLOAT_EQ(vDraws[2]->vVertices[3].y, 24.0f);
}

} // namespace
