/*
 * Tests what the renderer asks of its device: buffers, blend states, lines, the gamma overlay,
 * render targets, blur and screenshots. The recording device keeps each call with the states,
 * target and vertices of that moment, so a test draws, closes the draw and then reads the record.
 * Failures are switched on before the step that creates the resource, and the tests check that
 * drawing goes on without it. Around a device reset the order is shut down, reset, then initialise
 * again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "support/render_support.h"
#include "scene/render/blend_mode.h"
#include "scene/textures/image_decode.h"
#include "scene/textures/render_target_texture.h"
#include "support/log_support.h"

namespace {

using render_test::kScreenHeight;
using render_test::kScreenWidth;
using render_test::PagedTexture;
using render_test::RenderFixture;

// The colour packs alpha into the top byte, so 0x7FFF0000 gives 0x7F.
std::uint8_t AlphaOf(const zR_DevVertex& vertex)
{
    return static_cast<std::uint8_t>(vertex.color >> 24);
}

// A frame begun, drawing, and the calls of the set-up forgotten.
class RenderImplTest : public RenderFixture {
protected:
    RenderImplTest()
    {
        // Made before the record is cleared, so its creation does not show up in the tests that
        // count created textures.
        m_pTexture = MakeTexture();
        m_pRender->BeginFrame();
        m_pRender->BeginDraw();
        m_device.ClearCalls();
    }

    std::vector<const zR_RecordedCall*> Creations(const char* szName) const { return m_device.FindCalls(szName); }

    zR_TexturePtr m_pTexture;
};

TEST_F(RenderImplTest, VertexBufferGrowsToExactlyWhatABatchNeedsAndSurvivesAReset)
{
    for (int i = 0; i < 100; ++i)
        m_pRender->DrawSprite(m_pTexture, zR_DrawState());
    m_pRender->EndDraw();

    // The sprites share a texture and a state, so they form one batch of 100 x 6 = 600 vertices.
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0]->vVertices.size(), 600u);
    // 600 vertices of 24 bytes each make 14400 bytes: the buffer grows to the need of the batch
    // and no further.
    EXPECT_EQ(m_pRender->GetVertexBufferCapacity(), 14400u);
    auto vCreated = Creations("CreateVertexBuffer");
    ASSERT_EQ(vCreated.size(), 1u);
    EXPECT_EQ(vCreated[0]->vArgs[0], 14400);

    // A smaller batch reuses the buffer.
    m_pRender->BeginDraw();
    m_pRender->DrawSprite(m_pTexture, zR_DrawState());
    m_pRender->EndDraw();
    // Still one creation, since six vertices fit into the room for 600.
    EXPECT_EQ(Creations("CreateVertexBuffer").size(), 1u);

    zR_IndexList indices;
    // 30 indices of two bytes need 60 bytes. The remainder keeps each index within the three
    // vertices of the triangle.
    for (std::uint16_t n = 0; n < 30; ++n)
        indices.Add(n % 3);
    zR_VertexList triangle;
    for (int i = 0; i < 3; ++i)
        triangle.AddVertex(static_cast<float>(i), 0, 0, 0, 1, 1, 1, 1);
    m_pRender->BeginDraw();
    m_pRender->AddIndexedTriangles(m_pTexture, triangle, indices, zR_BatchState());
    m_pRender->EndDraw();
    EXPECT_EQ(m_pRender->GetIndexBufferCapacity(), 60u);
    m_pRender->EndFrame();

    // The device can only be reset once the renderer let go of its default-pool objects.
    m_pRender->Shutdown();
    // The reset is refused while default-pool objects are alive, so both buffers must be gone by
    // now.
    EXPECT_EQ(m_device.GetLiveDefaultPoolCount(), 0);
    ASSERT_TRUE(m_device.Reset(false, 800, 600));
    m_device.ClearCalls();
    // Init makes the buffers again at the size they had grown to, so the first large batch after a
    // reset does not need to grow them once more.
    m_pRender->Init(800.0f, 600.0f);
    vCreated = Creations("CreateVertexBuffer");
    ASSERT_EQ(vCreated.size(), 1u);
    EXPECT_EQ(vCreated[0]->vArgs[0], 14400);
    const auto vIndexCreated = Creations("CreateIndexBuffer");
    ASSERT_EQ(vIndexCreated.size(), 1u);
    EXPECT_EQ(vIndexCreated[0]->vArgs[0], 60);
    // The clip follows the size given to this Init and not the one from before the reset.
    EXPECT_EQ(m_pRender->GetClipRect(), zR_Rect(0, 0, 800, 600));
}

TEST_F(RenderImplTest, ShutdownReleasesRenderTargetsSoTheDeviceCanReset)
{
    m_pRender->BeginRenderTarget(64, 64);
    const zR_TexturePtr pTarget = m_pRender->EndRenderTarget();
    // The device texture must exist at this point, or the check after the shutdown would prove
    // nothing.
    ASSERT_TRUE(pTarget && pTarget->GetDeviceTexture(0));
    m_pRender->EndDraw();
    m_pRender->EndFrame();

    m_pRender->Shutdown();
    EXPECT_TRUE(m_device.Reset(false, kScreenWidth, kScreenHeight));
    // The texture lives on without its device texture until its owner makes it again.
    EXPECT_FALSE(pTarget->GetDeviceTexture(0));
    // The width comes from the texture object itself, so it can still be read while the device
    // texture is gone.
    EXPECT_EQ(pTarget->GetWidth(), 64.0f);
}

// One kind of buffer whose creation fails, and the line the log must then hold.
struct BufferFailureCase {
    zR_RecordedCreate kind;
    const char* szLine;
};

void PrintTo(const BufferFailureCase& row, std::ostream* pOut)
{
    *pOut << row.szLine;
}

class RenderBufferFailureTest : public RenderFixture, public ::testing::WithParamInterface<BufferFailureCase> {};

TEST_P(RenderBufferFailureTest, IsLoggedAndTheNextFillTriesAgain)
{
    // The fixture's renderer already has its buffers. It is dropped so that a new one meets the
    // failure in its first Init.
    m_pRender.reset();
    m_device.SetCreateFailure(GetParam().kind, ZR_DEVERR_OUTOFVIDEOMEMORY);
    LogCapture log;
    m_pRender = std::make_unique<zR_Render_Impl>(m_device);
    m_pRender->Init(kScreenWidth, kScreenHeight);
    // Compares the whole log, so a second line, or one about the other buffer, would fail the
    // test.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{GetParam().szLine});
    EXPECT_FALSE(m_pRender->IsInitialised());

    const zR_TexturePtr pTexture = MakeTexture();
    zR_IndexList indices;
    for (std::uint16_t n : {0, 1, 2})
        indices.Add(n);
    zR_VertexList triangle;
    for (int i = 0; i < 3; ++i)
        triangle.AddVertex(static_cast<float>(i), 0, 0, 0, 1, 1, 1, 1);
    m_pRender->BeginFrame();
    m_pRender->BeginDraw();
    // Indexed triangles need both buffers, so the same steps serve both rows.
    m_pRender->AddIndexedTriangles(pTexture, triangle, indices, zR_BatchState());
    m_pRender->EndDraw();
    // With one buffer missing the batch is dropped, and nothing reaches the device.
    EXPECT_TRUE(Draws().empty());

    m_device.SetCreateFailure(GetParam().kind, ZR_DEV_OK);
    // Init is not called again: the next batch that needs the buffer creates it.
    m_pRender->BeginDraw();
    m_pRender->AddIndexedTriangles(pTexture, triangle, indices, zR_BatchState());
    m_pRender->EndDraw();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0]->result, ZR_DEV_OK);
    m_pRender->EndFrame();
}

INSTANTIATE_TEST_SUITE_P(
    Buffers, RenderBufferFailureTest,
    ::testing::Values(BufferFailureCase{zR_RecordedCreate::VertexBuffer, "Error. Could not create CreateVertexBuffer."},
                      BufferFailureCase{zR_RecordedCreate::IndexBuffer, "Error. Could not create CreateIndexBuffer."}));

// A blend mode and the colour factors it must set on the device.
struct BlendCase {
    int nMode;
    std::uint32_t nSource;
    std::uint32_t nDestination;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const BlendCase& row, std::ostream* pOut)
{
    *pOut << "mode " << row.nMode;
}

class RenderBlendModeTest : public RenderImplTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(RenderBlendModeTest, MapsToDeviceFactors)
{
    const BlendCase& row = GetParam();
    // The mapping is checked by itself first and then through a drawn sprite, which tells a wrong
    // table from a state that is not passed on.
    const zR_BlendFactors factors = GetBlendFactors(row.nMode);
    EXPECT_EQ(factors.nSource, row.nSource);
    EXPECT_EQ(factors.nDestination, row.nDestination);

    zR_DrawState state;
    state.m_nBlendMode = row.nMode;
    m_pRender->DrawSprite(m_pTexture, state);
    m_pRender->EndDraw();
    ASSERT_EQ(Draws().size(), 1u);
    const std::uint32_t* aStates = Draws()[0]->aRenderStates;
    EXPECT_EQ(aStates[static_cast<int>(zR_DevRenderState::SrcBlend)], row.nSource);
    EXPECT_EQ(aStates[static_cast<int>(zR_DevRenderState::DestBlend)], row.nDestination);
    // Alpha blends the same way in every mode.
    EXPECT_EQ(aStates[static_cast<int>(zR_DevRenderState::SeparateAlphaBlendEnable)], 1u);
    EXPECT_EQ(aStates[static_cast<int>(zR_DevRenderState::SrcBlendAlpha)], ZR_DEVBLEND_ONE);
    EXPECT_EQ(aStates[static_cast<int>(zR_DevRenderState::DestBlendAlpha)], ZR_DEVBLEND_INVSRCALPHA);
    EXPECT_EQ(aStates[static_cast<int>(zR_DevRenderState::AlphaBlendEnable)], 1u);
}

// Modes 1, 5 and -1 give the factors of mode 0, so even a negative value draws with ordinary alpha
// blending.
INSTANTIATE_TEST_SUITE_P(Modes, RenderBlendModeTest,
                         ::testing::Values(BlendCase{0, ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA},
                                           BlendCase{1, ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA},
                                           BlendCase{2, ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_ONE},
                                           BlendCase{3, ZR_DEVBLEND_ZERO, ZR_DEVBLEND_INVSRCCOLOR},
                                           BlendCase{4, ZR_DEVBLEND_ZERO, ZR_DEVBLEND_SRCCOLOR},
                                           BlendCase{5, ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA},
                                           BlendCase{-1, ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA}));

TEST_F(RenderImplTest, BatchIsDrawnWithTheHalfPixelShiftAndClampedColours)
{
    zR_VertexList triangle;
    // Out-of-range colours on purpose: 1.2 becomes FF and -3.0 becomes 00, while 0.5 x 255 = 127.5
    // is cut to 7F.
    triangle.AddVertex(0, 0, 0, 0, 1.2f, 0.5f, -3.0f, 1.0f);
    triangle.AddVertex(5, 0, 0, 0, 1.2f, 0.5f, -3.0f, 1.0f);
    triangle.AddVertex(0, 5, 0, 0, 1.2f, 0.5f, -3.0f, 1.0f);
    m_pRender->AddTriangles(m_pTexture, triangle, zR_BatchState());
    m_pRender->EndDraw();

    ASSERT_EQ(Draws().size(), 1u);
    const zR_RecordedCall& draw = *Draws()[0];
    // Overbright saturates instead of wrapping round to a dark colour.
    EXPECT_EQ(draw.vVertices[0].color, 0xFFFF7F00u);
    EXPECT_EQ(draw.nTexture, zR_RecordingDevice::GetId(m_pTexture->GetDeviceTexture(0).get()));
    const zR_DevMatrix& world = draw.aTransforms[static_cast<int>(zR_DevTransform::World)];
    // The shift sits in the world matrix, so the recorded vertices keep their unshifted positions.
    EXPECT_EQ(world.m[3][0], -0.5f);
    EXPECT_EQ(world.m[3][1], -0.5f);
    EXPECT_EQ(draw.aSamplerStates[static_cast<int>(zR_DevSamplerState::MagFilter)], ZR_DEVTEXF_LINEAR);
    // The texture is unbound after every batch.
    const auto vTextures = m_device.FindCalls("SetTexture");
    ASSERT_FALSE(vTextures.empty());
    EXPECT_EQ(vTextures.back()->vArgs[1], 0);
}

TEST_F(RenderImplTest, LineIsDrawnUntexturedAndIsNoDrawCall)
{
    // Leaves a batch open, which the line must send first to keep the drawing order.
    m_pRender->DrawSprite(m_pTexture, zR_DrawState());
    zR_DrawState state;
    state.m_matWorld.Translate(10.0f, 20.0f);
    state.m_fAlpha = 0.5f;
    const float afRgb[3] = {1.0f, 0.0f, 0.0f};
    // The first three numbers are the start point and the next three the end point, both before
    // the transform.
    m_pRender->DrawLine(0, 0, 0, 100, 50, 0, afRgb, state);
    m_pRender->EndDraw();

    // The open sprite batch was flushed before the line.
    EXPECT_EQ(zR_Render::GetNumDrawCalls(), 1);
    const auto vPrimitives = m_device.FindCalls("DrawPrimitive");
    ASSERT_EQ(vPrimitives.size(), 2u);
    const zR_RecordedCall& line = *vPrimitives[1];
    EXPECT_EQ(line.vArgs[0], static_cast<std::int64_t>(zR_DevPrimitive::LineStrip));
    EXPECT_EQ(line.vArgs[2], 1);
    // No texture is bound while the line is drawn, so its colour is not mixed with that of the
    // sprite before it.
    EXPECT_EQ(line.nTexture, 0u);
    EXPECT_EQ(line.aSamplerStates[static_cast<int>(zR_DevSamplerState::MagFilter)], ZR_DEVTEXF_POINT);
    ASSERT_EQ(line.vVertices.size(), 2u);
    // The points are transformed before they are stored: (0, 0) becomes (10, 20) and (100, 50)
    // becomes (110, 70).
    EXPECT_EQ(line.vVertices[0].x, 10.0f);
    EXPECT_EQ(line.vVertices[0].y, 20.0f);
    EXPECT_EQ(line.vVertices[1].x, 110.0f);
    EXPECT_EQ(line.vVertices[1].y, 70.0f);
    EXPECT_EQ(line.vVertices[1].color, 0x7FFF0000u);

    // Outside drawing and render targets a line does nothing.
    m_device.ClearCalls();
    m_pRender->DrawLine(0, 0, 0, 1, 1, 0, afRgb, state);
    EXPECT_TRUE(m_device.FindCalls("DrawPrimitive").empty());
}

// A gamma value and the overlay it must produce. With bDrawn false the fields after it are not
// looked at.
struct GammaCase {
    float fGamma;
    bool bDrawn;
    bool bWhite;
    std::uint32_t nDestBlend; // additive adds, normal lays over
    std::uint8_t nAlpha;
};

void PrintTo(const GammaCase& row, std::ostream* pOut)
{
    *pOut << "gamma " << row.fGamma;
}

class RenderGammaTest : public RenderFixture, public ::testing::WithParamInterface<GammaCase> {};

TEST_P(RenderGammaTest, CoversTheScreenAtTheEndOfTheFrame)
{
    // The white texture is made first, the black one second, both 4 x 4.
    std::vector<std::int64_t> vOverlayIds;
    // Picks the overlay textures out of the creation calls by their size and keeps their ids. This
    // has to happen before the record is cleared further down.
    for (const zR_RecordedCall* pCall : m_device.FindCalls("CreateTexture")) {
        if (pCall->vArgs[0] == 4 && pCall->vArgs[1] == 4)
            vOverlayIds.push_back(pCall->vArgs[6]);
    }
    ASSERT_EQ(vOverlayIds.size(), 2u);

    const GammaCase& row = GetParam();
    m_pEngine->SetGamma(row.fGamma);
    m_pRender->BeginFrame();
    m_pRender->BeginDraw();
    m_pRender->EndDraw();
    // Cleared just before EndFrame, so the overlay is the one draw that may remain.
    m_device.ClearCalls();
    m_pRender->EndFrame();
    // The scene is closed on either path, with an overlay or without one.
    EXPECT_EQ(m_device.GetSceneDepth(), 0);

    const auto vDraws = Draws();
    if (!row.bDrawn) {
        EXPECT_TRUE(vDraws.empty());
        return;
    }
    ASSERT_EQ(vDraws.size(), 1u);
    const zR_RecordedCall& draw = *vDraws[0];
    // A gamma above 1 uses the white texture and one below 1 the black, in the order they were
    // created.
    EXPECT_EQ(static_cast<std::int64_t>(draw.nTexture), vOverlayIds[row.bWhite ? 0 : 1]);
    EXPECT_EQ(draw.aRenderStates[static_cast<int>(zR_DevRenderState::DestBlend)], row.nDestBlend);
    ASSERT_EQ(draw.vVertices.size(), 6u);
    for (const zR_DevVertex& vertex : draw.vVertices) {
        EXPECT_EQ(AlphaOf(vertex), row.nAlpha);
        // The vertex colour is white for both overlays; the darkening comes from the black
        // texture.
        EXPECT_EQ(vertex.color & 0xFFFFFFu, 0xFFFFFFu);
    }
    // Vertices 0 and 3 are the top left and bottom right corners, which is enough to show that the
    // quad covers the screen.
    EXPECT_FLOAT_EQ(draw.vVertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(draw.vVertices[0].y, 0.0f);
    EXPECT_FLOAT_EQ(draw.vVertices[3].x, static_cast<float>(kScreenWidth));
    EXPECT_FLOAT_EQ(draw.vVertices[3].y, static_cast<float>(kScreenHeight));
}

// A gamma of 1 draws nothing. At 2.0 the strength is (2 - 1) x 0.15 x 2 = 0.3, and 0.3 x 255 =
// 76.5 is cut to 76. At 0.0 the black overlay is fully opaque.
INSTANTIATE_TEST_SUITE_P(Gammas, RenderGammaTest,
                         ::testing::Values(GammaCase{1.0f, false, false, 0, 0},
                                           // (1.5 - 1) x 0.15 x 2 = 0.15 -> 38
                                           GammaCase{1.5f, true, true, ZR_DEVBLEND_ONE, 38},
                                           GammaCase{2.0f, true, true, ZR_DEVBLEND_ONE, 76},
                                           // 1 - 0.6f is just below 0.4 in floats: 101.99 truncates to 101
                                           GammaCase{0.6f, true, false, ZR_DEVBLEND_INVSRCALPHA, 101},
                                           GammaCase{0.0f, true, false, ZR_DEVBLEND_INVSRCALPHA, 255}));

TEST_F(RenderImplTest, CursorDrawsAfterTheOverlay)
{
    std::vector<std::string> vOrder;
    m_pEngine->SetGamma(1.5f);
    // Notes how many primitives the device has seen when the cursor is drawn. No sprite is drawn
    // in this test, so the expected 1 can only be the gamma overlay.
    m_pRender->SetCursorDrawer([&](zR_Render& render) {
        vOrder.push_back("cursor " + std::to_string(m_device.FindCalls("DrawPrimitive").size()));
        EXPECT_EQ(&render, m_pRender.get());
    });
    m_pRender->EndDraw();
    m_pRender->EndFrame();
    EXPECT_EQ(vOrder, std::vector<std::string>{"cursor 1"});
}

TEST_F(RenderImplTest, RenderTargetPassDrawsIntoItsTextureAndReturnsToTheBackBuffer)
{
    zR_DevSurfacePtr pBackBuffer;
    m_device.GetRenderTarget(0, pBackBuffer);
    const std::int64_t nBackBuffer = zR_RecordingDevice::GetId(pBackBuffer.get());
    // Only the id is needed, so the test does not hold on to the surface during the passes.
    pBackBuffer.reset();

    // Still waiting in a batch when the pass begins. It must be sent first, or it would land in
    // the new target.
    m_pRender->DrawSprite(m_pTexture, zR_DrawState());
    m_pRender->BeginRenderTarget(256, 128);
    EXPECT_TRUE(m_pRender->IsRenderTarget());
    m_pRender->DrawSprite(m_pTexture, zR_DrawState());
    const zR_TexturePtr pTarget = m_pRender->EndRenderTarget();
    m_pRender->DrawSprite(m_pTexture, zR_DrawState());
    m_pRender->EndDraw();

    ASSERT_TRUE(pTarget);
    EXPECT_EQ(pTarget->GetWidth(), 256.0f);
    EXPECT_EQ(pTarget->GetHeight(), 128.0f);
    const std::int64_t nTarget = zR_RecordingDevice::GetId(pTarget->GetDeviceTexture(0).get());
    const auto vDraws = Draws();
    // The sprites are equal in texture and state, so the change of target is what separates the
    // three draws.
    ASSERT_EQ(vDraws.size(), 3u);
    EXPECT_EQ(vDraws[0]->nTarget, nBackBuffer);
    EXPECT_NE(vDraws[1]->nTarget, nBackBuffer);
    EXPECT_EQ(vDraws[2]->nTarget, nBackBuffer);
    EXPECT_NE(nTarget, 0);
    // A new target starts transparent.
    const auto vClears = m_device.FindCalls("Clear");
    ASSERT_EQ(vClears.size(), 1u);
    EXPECT_EQ(vClears[0]->vArgs[1], 0);
    // The scene is still open after the pass, so the frame can go on drawing.
    EXPECT_EQ(m_device.GetSceneDepth(), 1);
}

TEST_F(RenderImplTest, FailedRenderTargetLeavesDrawingOnTheBackBuffer)
{
    m_device.SetCreateFailure(zR_RecordedCreate::RenderTarget, ZR_DEVERR_OUTOFVIDEOMEMORY);
    LogCapture log;
    m_pRender->BeginRenderTarget(256, 128);
    EXPECT_FALSE(m_pRender->IsRenderTarget());
    m_pRender->DrawSprite(m_pTexture, zR_DrawState());
    // Ending a pass that failed to begin yields an empty handle, so a caller may pair the two
    // calls and test the result.
    EXPECT_FALSE(m_pRender->EndRenderTarget());
    m_pRender->EndDraw();

    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0]->result, ZR_DEV_OK);
    // The frame's scene is still open: the failed pass ended nothing.
    EXPECT_EQ(m_device.GetSceneDepth(), 1);
    // The target was not switched, so there was nothing to restore.
    EXPECT_TRUE(m_device.FindCalls("SetRenderTarget").empty());
}

TEST_F(RenderImplTest, BlurRendersTwoPassesIntoAnEvenTarget)
{
    // The odd width of 31 must be rounded up to 32, while the height of 20 is even and stays.
    auto pPicture = std::make_shared<PagedTexture>(31.0f, 20.0f);
    pPicture->SetPage(0, MakeDeviceTexture());
    // A clip that lies outside most of the small target; if it reached the passes, the result
    // would be cut.
    m_pRender->PushClipRect(zR_Rect(100, 100, 300, 300));
    // Every texture made from here on is the blur's.
    m_device.ClearCalls();
    const float fRadius = 2.0f;
    // The two zeros ask for no size of their own, so the picture's size is used.
    const zR_TexturePtr pBlurred = m_pRender->RenderBlurred(pPicture, 0, 0, fRadius);
    m_pRender->EndDraw();

    ASSERT_TRUE(pBlurred);
    EXPECT_EQ(pBlurred->GetWidth(), 32.0f);
    EXPECT_EQ(pBlurred->GetHeight(), 20.0f);
    const std::vector<const zR_RecordedCall*> vTargets = m_device.FindCalls("CreateTexture");
    // One target for each of the two passes, both of the rounded size.
    ASSERT_EQ(vTargets.size(), 2u);
    for (const zR_RecordedCall* pCall : vTargets) {
        EXPECT_EQ(pCall->vArgs[0], 32);
        EXPECT_EQ(pCall->vArgs[1], 20);
        EXPECT_EQ(pCall->vArgs[3], ZR_DEVUSAGE_RENDERTARGET);
    }

    const auto vDraws = Draws();
    ASSERT_EQ(vDraws.size(), 2u);
    for (const zR_RecordedCall* pDraw : vDraws) {
        // The viewport covers the whole target although the caller's clip is still stacked.
        EXPECT_EQ(pDraw->viewport.width, 32u);
        EXPECT_EQ(pDraw->viewport.height, 20u);
    }
    // First pass: the picture stretched over the target.
    ASSERT_EQ(vDraws[0]->vVertices.size(), 6u);
    EXPECT_FLOAT_EQ(vDraws[0]->vVertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(vDraws[0]->vVertices[3].x, 32.0f);
    EXPECT_FLOAT_EQ(vDraws[0]->vVertices[3].y, 20.0f);
    // Second pass: nine taps of the first result in one batch.
    EXPECT_EQ(static_cast<std::int64_t>(vDraws[1]->nTexture), vTargets[0]->vArgs[6]);
    ASSERT_EQ(vDraws[1]->vVertices.size(), 54u);
    // One full tap, then four corners at 51, which is 0.2 x 255, and four sides at 25, which is
    // 0.1 x 255 = 25.5 cut.
    const std::uint8_t aAlphas[9] = {255, 51, 51, 51, 51, 25, 25, 25, 25};
    // The offsets are the radius of 2 to each side, in the order of the alphas above: centre,
    // corners, sides.
    const float aOffsets[9][2] = {{0, 0}, {-2, -2}, {2, -2}, {-2, 2}, {2, 2}, {-2, 0}, {2, 0}, {0, -2}, {0, 2}};
    for (int i = 0; i < 9; ++i) {
        // A tap has six vertices and the first of them is its top left corner, so tap i starts at
        // vertex 6 i.
        const zR_DevVertex& topLeft = vDraws[1]->vVertices[static_cast<size_t>(i) * 6];
        EXPECT_EQ(AlphaOf(topLeft), aAlphas[i]) << "tap " << i;
        EXPECT_FLOAT_EQ(topLeft.x, aOffsets[i][0]) << "tap " << i;
        EXPECT_FLOAT_EQ(topLeft.y, aOffsets[i][1]) << "tap " << i;
    }
    // The caller's clip is back.
    EXPECT_EQ(m_pRender->GetClipRect(), zR_Rect(100, 100, 300, 300));
    EXPECT_EQ(m_pRender->GetClipStack().size(), 1u);
    EXPECT_FALSE(m_pRender->RenderBlurred(nullptr, 0, 0, fRadius));
}

TEST_F(RenderImplTest, BlurOfAnImpossibleSizeIsRefusedWithALine)
{
    auto pPicture = std::make_shared<PagedTexture>(31.0f, 20.0f);
    pPicture->SetPage(0, MakeDeviceTexture());
    m_device.ClearCalls();
    LogCapture log;
    // A zero takes that side from the picture, so the logged size is 70000 x 20.
    EXPECT_FALSE(m_pRender->RenderBlurred(pPicture, 70000, 0, 2.0f));
    EXPECT_FALSE(m_pRender->RenderBlurred(pPicture, 8, -65536, 2.0f));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: RenderBlurred size 70000 x 20 is out of range",
                                                     "Error: RenderBlurred size 8 x -65536 is out of range"}));
    // The size is checked before anything is created, so a refusal leaves no half-made targets
    // behind.
    EXPECT_TRUE(m_device.FindCalls("CreateTexture").empty());
}

// A temporary install folder as the working directory, with a file manager on it.
class RenderScreenshotTest : public RenderImplTest {
protected:
    RenderScreenshotTest()
    {
        // Must be read before the change of folder, because the destructor goes back to it.
        m_previous = std::filesystem::current_path();
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        m_folder = std::filesystem::temp_directory_path() / ("zerova_shot_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder / "assets");
        std::filesystem::current_path(m_folder);
        // Runs after the change of folder, so the file manager starts out in the temporary one.
        m_files.Init();
    }
    ~RenderScreenshotTest() override
    {
        // Leaves the folder before deleting it, so the process does not stay in a directory that
        // is gone.
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
    zR_FileManager m_files;
};

TEST_F(RenderScreenshotTest, WritesTheSceneTopRowFirst)
{
    // The stand-in scene paints the upper half of whatever target is bound red.
    m_scene.m_fnDraw = [this](zR_Render*) {
        // Clearing is limited to the viewport, so just the upper half turns red and a picture
        // saved upside down would be noticed.
        zR_DevViewport upper;
        upper.width = kScreenWidth;
        upper.height = kScreenHeight / 2;
        m_device.SetViewport(upper);
        m_device.Clear(ZR_DEVCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    };
    // This gamma gives an overlay at the end of a frame, so the check below proves that the
    // screenshot leaves it out.
    m_pEngine->SetGamma(1.5f);
    m_pRender->Screenshot("assets/shot");
    m_pRender->EndDraw();
    EXPECT_EQ(m_scene.m_nDraws, 1);
    // Only the scene: no overlay went into the target.
    EXPECT_TRUE(Draws().empty());

    std::ifstream in(m_folder / "assets" / "shot.jpg", std::ios::binary);
    // The extra parentheses keep the line from being read as the declaration of a function.
    const std::vector<std::uint8_t> vBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(vBytes.empty());
    zR_ImageHelper::SImageFile image;
    ASSERT_TRUE(zR_ImageHelper::DecodeJpeg(vBytes.data(), vBytes.size(), image));
    ASSERT_EQ(image.m_nWidth, kScreenWidth);
    ASSERT_EQ(image.m_nHeight, kScreenHeight);
    // Four bytes a pixel, rows from the top: pixel (x, y) starts at byte (y x width + x) x 4.
    auto pixel = [&](int x, int y) { return image.m_vPixels.data() + (static_cast<size_t>(y) * kScreenWidth + x) * 4; };
    // Bytes blue, green, red: the first row is red, the last is black.
    EXPECT_GT(pixel(10, 10)[2], 240);
    EXPECT_LT(pixel(10, 10)[0], 15);
    EXPECT_LT(pixel(10, kScreenHeight - 10)[2], 15);
}

TEST_F(RenderScreenshotTest, NameNoProviderResolvesWritesNothing)
{
    LogCapture log;
    m_pRender->Screenshot("elsewhere/shot");
    m_pRender->EndDraw();
    // The scene is drawn although the name cannot be resolved; what does not happen is the
    // writing.
    EXPECT_EQ(m_scene.m_nDraws, 1);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "elsewhere"));
    // Counts the entries of the assets folder, so a file written there under another name would be
    // found too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder / "assets"),
                            std::filesystem::directory_iterator()),
              0);
}

TEST_F(RenderScreenshotTest, FailedReadBackCopyWritesNothing)
{
    // The surface used to read the picture back cannot be made. No file may appear, not even an
    // empty one.
    m_device.SetCreateFailure(zR_RecordedCreate::OffscreenSurface, ZR_DEVERR_OUTOFMEMORY);
    m_pRender->Screenshot("assets/shot");
    m_pRender->EndDraw();
    EXPECT_FALSE(std::filesystem::exists(m_folder / "assets" / "shot.jpg"));
}

TEST(RenderFactoryTest, MakesARendererOnlyOnADrawingDevice)
{
    zR_RecordingDevice device(64, 64);
    zR_Render_Impl::Factory factory;
    // Declared after the device, so the renderer is destroyed before the device it draws on.
    std::unique_ptr<zR_RenderSeam> pRender = factory.MakeRender(device);
    ASSERT_TRUE(pRender);
    EXPECT_NE(pRender->AsRender(), nullptr);

    // Implements the basic device functions and nothing for drawing, so the factory has to answer
    // with an empty pointer.
    class FrameOnlyDevice : public zR_Device {
    public:
        zR_DeviceState TestCooperativeLevel() override { return zR_DeviceState::Ok; }
        bool Reset(bool, int32_t, int32_t) override { return true; }
        void Present() override {}
    } frameOnly;
    EXPECT_FALSE(factory.MakeRender(frameOnly));
}

} // namespace
