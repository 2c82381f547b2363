// The OpenGL device under SDL's offscreen driver: what reaches the pixels.
// The device is driven the way the renderer drives it (states, projection of
// the clip rectangle, the -0.5 world shift), and read back like a screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/gl_support.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_device.h"
#include "platform/recording/recording_device.h"

namespace {

// Draws small quads through the GL device, reads the target back and compares pixels with values
// worked out in the test; further cases check result codes, resets, object lifetime and the
// presented window. GlDeviceTest opens a window and a device for each of its tests, then applies
// the states and a clip covering the back buffer. A drawing test picks a target, clears it, sends
// vertices through Fill with DrawList or DrawIndexed, and copies the pixels out with ReadBack.
// Device state carries over between calls, so tests that draw into a new target call SetClip after
// SetRenderTarget to match viewport and projection to its size.
constexpr std::int32_t kWidth = 16;
constexpr std::int32_t kHeight = 16;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

struct Pixel {
    int r;
    int g;
    int b;
    int a;
};

// The shifts bind tighter than the masks, so each byte is moved down first and then cut out:
// 0x80C86432 gives r 200, g 100, b 50, a 128. Alpha needs no mask, because an unsigned shift by 24
// leaves just the top byte.
Pixel FromArgb(std::uint32_t nArgb)
{
    return {static_cast<int>(nArgb >> 16 & 0xFF), static_cast<int>(nArgb >> 8 & 0xFF),
            static_cast<int>(nArgb & 0xFF), static_cast<int>(nArgb >> 24)};
}

std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
    return os << "(r " << p.r << ", g " << p.g << ", b " << p.b << ", a " << p.a << ")";
}

// Alpha counts like the colours, so expected pixels must state it too. A tolerance of 0 suits
// cleared or untouched pixels, while 1 leaves room for the rounding that blending and filtering do
// in 8-bit channels.
bool Near(const Pixel& a, const Pixel& b, int nTolerance)
{
    return std::abs(a.r - b.r) <= nTolerance && std::abs(a.g - b.g) <= nTolerance &&
           std::abs(a.b - b.b) <= nTolerance && std::abs(a.a - b.a) <= nTolerance;
}

// Pixels read back from a target: rows top first, bytes B, G, R, A.
struct Image {
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    std::vector<std::uint8_t> vBytes;

    // The bytes lie in B, G, R, A order, so the indices 2, 1, 0, 3 put them back into r, g, b, a.
    // In an image 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. x and y must lie
    // inside the image, as they are not checked.
    Pixel At(int x, int y) const
    {
        const std::uint8_t* p = vBytes.data() + (static_cast<std::size_t>(y) * nWidth + x) * 4;
        return {p[2], p[1], p[0], p[3]};
    }
};

class GlDeviceTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which
    // therefore has to cope with a window or device that was never created; resetting an empty
    // unique_ptr does nothing.
    void SetUp() override
    {
        zR_SdlPlatform& platform = gl_test::Platform();
        ASSERT_TRUE(platform.IsVideoReady()) << SDL_GetError();
        gl_test::OpenGlWindow(kWidth, kHeight, "gl device test", m_pWindow, m_pDevice);
        ASSERT_TRUE(m_pWindow) << SDL_GetError();
        ASSERT_TRUE(m_pDevice) << "no OpenGL 3.3 core context under the offscreen driver";
        SetRendererStates();
        SetClip(0, 0, kWidth, kHeight);
    }
    void TearDown() override
    {
        // The device goes first because its GL context was made for the window. The members are
        // declared in the order window, device, so plain destruction would release them in the
        // same order.
        m_pDevice.reset();
        m_pWindow.reset();
    }

    zR_GlDevice& Device() { return *m_pDevice; }

    // The states the renderer sets at its Init and per batch.
    void SetRendererStates()
    {
        using RS = zR_DevRenderState;
        zR_GlDevice& d = Device();
        // Culling must stay off: Quad lists top-left, top-right, bottom-left and then top-right,
        // bottom-left, bottom-right, which wind in opposite directions. With either winding
        // culled, half of each quad would vanish.
        d.SetRenderState(RS::CullMode, ZR_DEVCULL_NONE);
        d.SetRenderState(RS::Lighting, 0);
        d.SetRenderState(RS::ZEnable, 0);
        d.SetRenderState(RS::ZWriteEnable, 0);
        d.SetRenderState(RS::AlphaBlendEnable, 1);
        d.SetRenderState(RS::BlendOp, ZR_DEVBLENDOP_ADD);
        SetBlend(ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA);
        // Alpha gets its own factors so that it builds up as coverage, a + d * (1 - a). Source
        // alpha 0.4 over 0.5 gives 0.7; under the SRCALPHA factor of the colours it would be 0.16
        // + 0.3 = 0.46, and a target would turn more transparent where something is drawn onto it.
        d.SetRenderState(RS::SeparateAlphaBlendEnable, 1);
        d.SetRenderState(RS::SrcBlendAlpha, ZR_DEVBLEND_ONE);
        d.SetRenderState(RS::DestBlendAlpha, ZR_DEVBLEND_INVSRCALPHA);
        SetFilter(ZR_DEVTEXF_LINEAR);
        SetAddress(ZR_DEVTADDRESS_CLAMP);
        d.SetSamplerState(0, zR_DevSamplerState::MipFilter, ZR_DEVTEXF_NONE);
        d.SetTextureStageState(0, zR_DevStageState::ColorOp, ZR_DEVTOP_MODULATE);
        d.SetTextureStageState(0, zR_DevStageState::AlphaOp, ZR_DEVTOP_MODULATE);
        // Vectors are rows here, so the translation sits in row 3. Direct3D 9 puts pixel centres
        // at whole coordinates: a quad from 3 to 7 moves to 2.5 to 6.5, holds the centres 3, 4, 5
        // and 6, and meets each at the middle of a texel when drawn unscaled. Without the shift,
        // linear filtering would mix neighbouring texels.
        zR_DevMatrix world = zR_DevMatrix::Identity();
        world.m[3][0] = -0.5f;
        world.m[3][1] = -0.5f;
        d.SetTransform(zR_DevTransform::World, world);
        d.SetTransform(zR_DevTransform::View, zR_DevMatrix::Identity());
    }
    // Changes the colour factors alone. The alpha factors set in SetRendererStates stay in force,
    // since separate alpha blending is on.
    void SetBlend(std::uint32_t nSource, std::uint32_t nDestination)
    {
        Device().SetRenderState(zR_DevRenderState::SrcBlend, nSource);
        Device().SetRenderState(zR_DevRenderState::DestBlend, nDestination);
    }
    void SetFilter(std::uint32_t nFilter)
    {
        Device().SetSamplerState(0, zR_DevSamplerState::MagFilter, nFilter);
        Device().SetSamplerState(0, zR_DevSamplerState::MinFilter, nFilter);
    }
    void SetAddress(std::uint32_t nAddress)
    {
        Device().SetSamplerState(0, zR_DevSamplerState::AddressU, nAddress);
        Device().SetSamplerState(0, zR_DevSamplerState::AddressV, nAddress);
    }

    // The renderer's clip rectangle: a left-handed off-centre orthographic
    // projection and a viewport of the same rectangle.
    void SetClip(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h)
    {
        // Maps the rectangle's left and right edges to -1 and 1 and its top and bottom edges to 1
        // and -1. For SetClip(4, 2, 3, 5), x = 4 gives 8/3 - 11/3 = -1 and x = 7 gives 14/3 - 11/3
        // = 1; y = 2 gives -0.8 + 1.8 = 1 and y = 7 gives -2.8 + 1.8 = -1. Width and height must
        // be above 0, because both are divisors.
        const float l = static_cast<float>(x);
        const float r = static_cast<float>(x + w);
        const float t = static_cast<float>(y);
        const float b = static_cast<float>(y + h);
        zR_DevMatrix projection{};
        projection.m[0][0] = 2.0f / (r - l);
        projection.m[1][1] = 2.0f / (t - b);
        projection.m[2][2] = 1.0f;
        projection.m[3][0] = (l + r) / (l - r);
        projection.m[3][1] = (t + b) / (b - t);
        projection.m[3][3] = 1.0f;
        Device().SetTransform(zR_DevTransform::Projection, projection);
        // The viewport repeats the rectangle of the projection, so one unit stays one pixel and
        // positions remain absolute in the target: a vertex at x = 4 lands on column 4 even when
        // the clip starts there.
        zR_DevViewport viewport;
        viewport.x = x;
        viewport.y = y;
        viewport.width = w;
        viewport.height = h;
        // A fatal assertion in a helper returns from the helper alone. The calling test is marked
        // as failed but carries on with the viewport it had.
        ASSERT_EQ(Device().SetViewport(viewport), ZR_DEV_OK);
    }

    // Six vertices in the particle order: top-left, top-right, bottom-left,
    // top-right, bottom-left, bottom-right.
    static std::vector<zR_DevVertex> Quad(float x, float y, float w, float h, std::uint32_t nColor, float u0 = 0.0f,
                                          float v0 = 0.0f, float u1 = 1.0f, float v1 = 1.0f)
    {
        // The far corner is x + w and y + h, one past the last pixel: Quad(3, 5, 4, 4, ...) runs
        // to 7 and 9 and covers columns 3 to 6 and rows 5 to 8. The default coordinates stretch
        // the whole texture over the quad; a u1 of 2 asks for it twice.
        return {{x, y, 0, nColor, u0, v0},         {x + w, y, 0, nColor, u1, v0},
                {x, y + h, 0, nColor, u0, v1},     {x + w, y, 0, nColor, u1, v0},
                {x, y + h, 0, nColor, u0, v1},     {x + w, y + h, 0, nColor, u1, v1}};
    }

    // Makes a new buffer of exactly nBytes for each call and copies the data in under a lock.
    // nBytes must be above 0, since a buffer of 0 bytes is refused. The buffer is in the default
    // pool, so a caller that kept it would block a later Reset.
    zR_DevBufferPtr Fill(const void* pData, std::size_t nBytes, bool bIndices)
    {
        zR_DevBufferPtr pBuffer;
        const auto nSize = static_cast<std::uint32_t>(nBytes);
        const zR_DevResult result =
            bIndices ? Device().CreateIndexBuffer(nSize, ZR_DEVUSAGE_DYNAMIC, zR_DevFormat::Index16,
                                                  zR_DevPool::Default, pBuffer)
                     : Device().CreateVertexBuffer(nSize, ZR_DEVUSAGE_DYNAMIC, ZR_DEVFVF_SPRITE,
                                                   zR_DevPool::Default, pBuffer);
        EXPECT_EQ(result, ZR_DEV_OK);
        void* pBits = nullptr;
        EXPECT_EQ(pBuffer->Lock(0, 0, &pBits, 0), ZR_DEV_OK);
        std::memcpy(pBits, pData, nBytes);
        pBuffer->Unlock();
        return pBuffer;
    }

    // Takes a plain triangle list, three vertices to a triangle, so the six vertices of a Quad
    // give 2. A rest of one or two vertices would be dropped by the division.
    void DrawList(const std::vector<zR_DevVertex>& vVertices)
    {
        zR_DevBufferPtr pBuffer = Fill(vVertices.data(), vVertices.size() * sizeof(zR_DevVertex), false);
        Device().SetStreamSource(0, pBuffer, 0, sizeof(zR_DevVertex));
        Device().SetFVF(ZR_DEVFVF_SPRITE);
        EXPECT_EQ(Device().DrawPrimitive(zR_DevPrimitive::TriangleList, 0,
                                         static_cast<std::uint32_t>(vVertices.size() / 3)),
                  ZR_DEV_OK);
        // Unbinds the stream, so that no later draw reads from a buffer that belongs to this call.
        // The refusal of a draw without vertices depends on an empty stream as well.
        Device().SetStreamSource(0, nullptr, 0, sizeof(zR_DevVertex));
    }

    // The same quad as four vertices and six indices.
    void DrawIndexed(const std::vector<zR_DevVertex>& vQuad)
    {
        // Entries 3 and 4 of the list repeat 1 and 2, so the four corners are 0, 1, 2 and 5. The
        // indices 0, 1, 2, 1, 2, 3 then rebuild the six vertices in their old order, and both draw
        // paths must give the same pixels.
        const std::vector<zR_DevVertex> vVertices = {vQuad[0], vQuad[1], vQuad[2], vQuad[5]};
        const std::vector<std::uint16_t> vIndices = {0, 1, 2, 1, 2, 3};
        zR_DevBufferPtr pVertices = Fill(vVertices.data(), vVertices.size() * sizeof(zR_DevVertex), false);
        // Two bytes for each 16-bit index, 12 in all; the element size has to agree with the
        // Index16 format that Fill gives to index buffers.
        zR_DevBufferPtr pIndices = Fill(vIndices.data(), vIndices.size() * 2, true);
        Device().SetStreamSource(0, pVertices, 0, sizeof(zR_DevVertex));
        Device().SetFVF(ZR_DEVFVF_SPRITE);
        Device().SetIndices(pIndices);
        EXPECT_EQ(Device().DrawIndexedPrimitive(zR_DevPrimitive::TriangleList, 0, 0, 4, 0, 2), ZR_DEV_OK);
        Device().SetStreamSource(0, nullptr, 0, sizeof(zR_DevVertex));
        Device().SetIndices(nullptr);
    }

    zR_DevTexturePtr MakeTexture(std::int32_t nWidth, std::int32_t nHeight,
                                 const std::function<std::uint32_t(int x, int y)>& argbAt)
    {
        return gl_test::MakeArgbTexture(Device(), nWidth, nHeight, argbAt);
    }

    // Hands back two views of one image: the texture to sample from, and its level 0 surface for
    // SetRenderTarget and ReadBack. The default pool is required, as a managed render target is
    // refused, and it means that the target must be released before a Reset.
    zR_DevTexturePtr MakeTarget(std::int32_t nWidth, std::int32_t nHeight, zR_DevSurfacePtr& surface)
    {
        zR_DevTexturePtr pTexture;
        EXPECT_EQ(Device().CreateTexture(nWidth, nHeight, 1, ZR_DEVUSAGE_RENDERTARGET, zR_DevFormat::A8R8G8B8,
                                         zR_DevPool::Default, pTexture),
                  ZR_DEV_OK);
        EXPECT_EQ(pTexture->GetSurfaceLevel(0, surface), ZR_DEV_OK);
        return pTexture;
    }

    // A render target cannot be locked, so its pixels go through a surface in system memory. The
    // copy takes its size and format from the target's description, because GetRenderTargetData
    // refuses a surface of another size.
    Image ReadBack(const zR_DevSurfacePtr& target)
    {
        const zR_DevSurfaceDesc desc = target->GetDesc();
        zR_DevSurfacePtr pCopy;
        EXPECT_EQ(Device().CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, zR_DevPool::SystemMem,
                                                       pCopy),
                  ZR_DEV_OK);
        EXPECT_EQ(Device().GetRenderTargetData(target, pCopy), ZR_DEV_OK);
        zR_DevLockedRect locked;
        EXPECT_EQ(pCopy->LockRect(locked, ZR_DEVLOCK_READONLY), ZR_DEV_OK);
        Image image;
        image.nWidth = desc.width;
        image.nHeight = desc.height;
        const auto* pBits = static_cast<const std::uint8_t*>(locked.pBits);
        // Rows are pitch bytes apart, which may be more than their pixels fill, so each is copied
        // alone and any padding is left behind. Image::At relies on the packed result. Four bytes
        // per pixel are assumed, so the target's format must be a 32-bit one.
        for (int y = 0; y < desc.height; ++y)
            image.vBytes.insert(image.vBytes.end(), pBits + y * locked.pitch, pBits + y * locked.pitch + desc.width * 4);
        pCopy->UnlockRect();
        return image;
    }

    // Reads whatever is bound as target 0. That is the back buffer only while the test has not set
    // another target; otherwise the back buffer's surface must be saved beforehand and passed to
    // ReadBack.
    Image ReadBackBuffer()
    {
        zR_DevSurfacePtr pBack;
        EXPECT_EQ(Device().GetRenderTarget(0, pBack), ZR_DEV_OK);
        return ReadBack(pBack);
    }

    std::unique_ptr<zR_Window> m_pWindow;
    std::unique_ptr<zR_GlDevice> m_pDevice;
};

TEST_F(GlDeviceTest, ClearFillsTheViewportRectangleOnlyCountingRowsFromTheTop)
{
    ASSERT_EQ(Device().Clear(ZR_DEVCLEAR_TARGET, 0xFF000000u, 1.0f, 0), ZR_DEV_OK);
    // Covers columns 4 to 6 and rows 2 to 6. The rectangle is off centre and not square, so
    // swapped axes would show, and so would rows counted from the bottom, which would colour rows
    // 9 to 13.
    SetClip(4, 2, 3, 5);
    ASSERT_EQ(Device().Clear(ZR_DEVCLEAR_TARGET, 0xFF20C040u, 1.0f, 0), ZR_DEV_OK);

    const Image image = ReadBackBuffer();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool bInside = x >= 4 && x < 7 && y >= 2 && y < 7;
            const Pixel expected = bInside ? Pixel{0x20, 0xC0, 0x40, 255} : Pixel{0, 0, 0, 255};
            ASSERT_TRUE(Near(image.At(x, y), expected, 0)) << "at " << x << ", " << y << ": " << image.At(x, y);
        }
    }
}

TEST_F(GlDeviceTest, ClearOfATargetKeepsItsAlpha)
{
    zR_DevSurfacePtr pSurface;
    zR_DevTexturePtr pTarget = MakeTarget(4, 4, pSurface);
    ASSERT_EQ(Device().SetRenderTarget(0, pSurface), ZR_DEV_OK);
    Device().Clear(ZR_DEVCLEAR_TARGET, 0x00000000u, 1.0f, 0);
    // Alpha 0 and then 128 must come back exactly. A target that stored no alpha would read as
    // opaque in both checks.
    EXPECT_TRUE(Near(ReadBack(pSurface).At(3, 3), Pixel{0, 0, 0, 0}, 0));
    Device().Clear(ZR_DEVCLEAR_TARGET, 0x80FF0000u, 1.0f, 0);
    EXPECT_TRUE(Near(ReadBack(pSurface).At(0, 0), Pixel{255, 0, 0, 128}, 0));
}

struct QuadRow {
    const char* szName;
    bool bRenderTarget; // else the back buffer
    bool bIndexed;
};

// GoogleTest finds PrintTo through the namespace of the argument, so it has to stand beside the
// type. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const QuadRow& row, std::ostream* os)
{
    *os << row.szName;
}

class GlQuadTest : public GlDeviceTest, public ::testing::WithParamInterface<QuadRow> {};

// Every texel has its own colour, so a quad shifted or stretched by a fraction
// of a pixel shows as blended or misplaced texels even with linear filtering.
TEST_P(GlQuadTest, AnUnscaledTexturedQuadCoversExactlyItsPixels)
{
    const QuadRow& row = GetParam();
    auto texel = [](int x, int y) {
        // Red and green step by 60 and end at 190, blue ends at 48 + 12 + 1 = 61, so no channel
        // spills into the next. A shift by half a texel changes red or green by about 30, far more
        // than the tolerance of 1.
        return 0xFF000000u | static_cast<std::uint32_t>(x * 60 + 10) << 16 |
               static_cast<std::uint32_t>(y * 60 + 10) << 8 | static_cast<std::uint32_t>(x * 16 + y * 4 + 1);
    };
    zR_DevTexturePtr pTexture = MakeTexture(4, 4, texel);
    zR_DevSurfacePtr pSurface;
    zR_DevTexturePtr pTarget;
    if (row.bRenderTarget) {
        pTarget = MakeTarget(kWidth, kHeight, pSurface);
        ASSERT_EQ(Device().SetRenderTarget(0, pSurface), ZR_DEV_OK);
        SetClip(0, 0, kWidth, kHeight);
    } else {
        // Stores the back buffer's surface in the same variable as the target's, so that the
        // read-back below is the same code for both cases.
        Device().GetRenderTarget(0, pSurface);
    }
    Device().Clear(ZR_DEVCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Device().SetTexture(0, pTexture);
    const std::vector<zR_DevVertex> vQuad = Quad(3, 5, 4, 4, kWhite);
    if (row.bIndexed)
        DrawIndexed(vQuad);
    else
        DrawList(vQuad);
    Device().SetTexture(0, nullptr);

    const Image image = ReadBack(pSurface);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Pixel (4, 6) is inside and takes texel (1, 1), which is r 70, g 70, b 21. Outside
            // the quad the tolerance is 0, because those pixels must still hold the clear colour
            // untouched.
            const bool bInside = x >= 3 && x < 7 && y >= 5 && y < 9;
            const Pixel expected = bInside ? FromArgb(texel(x - 3, y - 5)) : Pixel{0, 0, 0, 255};
            ASSERT_TRUE(Near(image.At(x, y), expected, bInside ? 1 : 0))
                << "at " << x << ", " << y << ": " << image.At(x, y) << " instead of " << expected;
        }
    }
}

// Crosses both kinds of target with both draw calls against one expected picture, so a flip or an
// offset that affects a single path fails just its own row and names it.
INSTANTIATE_TEST_SUITE_P(Rows, GlQuadTest,
                         ::testing::Values(QuadRow{"BackBufferList", false, false},
                                           QuadRow{"BackBufferIndexed", false, true},
                                           QuadRow{"TargetList", true, false},
                                           QuadRow{"TargetIndexed", true, true}),
                         [](const ::testing::TestParamInfo<QuadRow>& info) { return info.param.szName; });

TEST_F(GlDeviceTest, ARenderTargetReadsBackTopRowFirstAndSamplesTheRightWayUp)
{
    zR_DevSurfacePtr pBack;
    // Saved before the target changes, since afterwards GetRenderTarget would return the new
    // surface and there would be no way back to the back buffer.
    Device().GetRenderTarget(0, pBack);
    zR_DevSurfacePtr pSurface;
    zR_DevTexturePtr pTarget = MakeTarget(8, 4, pSurface);
    ASSERT_EQ(Device().SetRenderTarget(0, pSurface), ZR_DEV_OK);
    SetClip(0, 0, 8, 4);
    // Cleared to transparent, so the rows below the white one differ from it in alpha as well as
    // in colour.
    Device().Clear(ZR_DEVCLEAR_TARGET, 0x00000000u, 1.0f, 0);
    // Untextured: the diffuse colour alone, as for lines.
    DrawList(Quad(0, 0, 8, 1, 0xFFFFFFFFu));

    const Image target = ReadBack(pSurface);
    for (int x = 0; x < 8; ++x) {
        EXPECT_TRUE(Near(target.At(x, 0), Pixel{255, 255, 255, 255}, 0)) << x;
        EXPECT_TRUE(Near(target.At(x, 1), Pixel{0, 0, 0, 0}, 0)) << x;
    }
    EXPECT_TRUE(Near(target.At(7, 3), Pixel{0, 0, 0, 0}, 0));

    // The target must stop being drawn to before it is sampled: in OpenGL, reading a texture while
    // rendering into it gives undefined results.
    ASSERT_EQ(Device().SetRenderTarget(0, pBack), ZR_DEV_OK);
    SetClip(0, 0, kWidth, kHeight);
    Device().Clear(ZR_DEVCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // ONE and ZERO replace the destination outright, so a transparent texel writes its own black
    // and the check sees the stored colour, not a blend with the background.
    SetBlend(ZR_DEVBLEND_ONE, ZR_DEVBLEND_ZERO);
    Device().SetTexture(0, pTarget);
    // The quad has the target's size, so row 0 lands on row 2 and row 3 on row 5. Sampled upside
    // down, the white row would appear at row 5, which is why both ends are checked.
    DrawList(Quad(2, 2, 8, 4, kWhite));
    Device().SetTexture(0, nullptr);

    const Image back = ReadBack(pBack);
    EXPECT_TRUE(Near(back.At(2, 2), Pixel{255, 255, 255, 255}, 1)) << back.At(2, 2);
    EXPECT_TRUE(Near(back.At(9, 2), Pixel{255, 255, 255, 255}, 1)) << back.At(9, 2);
    // The back buffer has no alpha of its own: it reads back opaque.
    EXPECT_TRUE(Near(back.At(2, 3), Pixel{0, 0, 0, 255}, 1)) << back.At(2, 3);
    EXPECT_TRUE(Near(back.At(2, 5), Pixel{0, 0, 0, 255}, 1)) << back.At(2, 5);
}

// The formulas may return more than 1, since the test clamps them. They capture nothing, which is
// what lets the lambdas convert to plain function pointers.
struct BlendRow {
    const char* szName;
    std::uint32_t nSource;
    std::uint32_t nDestination;
    // One colour channel of the result from source, destination and source alpha, all 0..1.
    double (*formula)(double s, double d, double a);
};

void PrintTo(const BlendRow& row, std::ostream* os)
{
    *os << row.szName;
}

class GlBlendTest : public GlDeviceTest, public ::testing::WithParamInterface<BlendRow> {};

TEST_P(GlBlendTest, TheBlendStateMatchesItsFormula)
{
    const BlendRow& row = GetParam();
    zR_DevSurfacePtr pSurface;
    zR_DevTexturePtr pTarget = MakeTarget(4, 4, pSurface);
    ASSERT_EQ(Device().SetRenderTarget(0, pSurface), ZR_DEV_OK);
    SetClip(0, 0, 4, 4);
    // With source alpha 102 / 255 = 0.4, the red channel comes to 60 * 0.4 + 200 * 0.6 = 144 for
    // Normal, 24 + 200 = 224 for Additive, 200 * 195 / 255 = 153 for InverseSourceColour and 200 *
    // 60 / 255 = 47 for Multiply. The results lie far enough apart to tell the modes from one
    // another.
    const std::uint32_t nDestination = 0x80C86432u; // a 128, r 200, g 100, b 50
    const std::uint32_t nSource = 0x663CB4F0u;      // a 102, r 60, g 180, b 240
    Device().Clear(ZR_DEVCLEAR_TARGET, nDestination, 1.0f, 0);
    SetBlend(row.nSource, row.nDestination);
    DrawList(Quad(0, 0, 4, 4, nSource));

    const Pixel s = FromArgb(nSource);
    const Pixel d = FromArgb(nDestination);
    const double a = s.a / 255.0;
    // Works in the range 0 to 1 as the blend unit does, clamps as an 8-bit target does, and rounds
    // to the nearest step.
    auto channel = [&](int nS, int nD) {
        const double fValue = row.formula(nS / 255.0, nD / 255.0, a);
        return static_cast<int>(std::lround(std::clamp(fValue, 0.0, 1.0) * 255.0));
    };
    // The alpha channel blends on its own: ONE and INVSRCALPHA in every mode.
    const Pixel expected{channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b),
                         static_cast<int>(std::lround((a + d.a / 255.0 * (1.0 - a)) * 255.0))};
    const Pixel actual = ReadBack(pSurface).At(1, 2);
    EXPECT_TRUE(Near(actual, expected, 1)) << actual << " instead of " << expected;
}

// The last two rows ignore the alpha argument. Their factors use the source colour alone, so the
// quad's alpha of 0.4 must leave the colour result unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rows, GlBlendTest,
    ::testing::Values(BlendRow{"Normal", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA,
                               [](double s, double d, double a) { return s * a + d * (1.0 - a); }},
                      BlendRow{"Additive", ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_ONE,
                               [](double s, double d, double a) { return s * a + d; }},
                      BlendRow{"InverseSourceColour", ZR_DEVBLEND_ZERO, ZR_DEVBLEND_INVSRCCOLOR,
                               [](double s, double d, double) { return d * (1.0 - s); }},
                      BlendRow{"Multiply", ZR_DEVBLEND_ZERO, ZR_DEVBLEND_SRCCOLOR,
                               [](double s, double d, double) { return d * s; }}),
    [](const ::testing::TestParamInfo<BlendRow>& info) { return info.param.szName; });

// The colour operation of stage 0: the texture times the vertex colour, or
// the vertex colour alone in the texture's alpha, over opaque black with the
// additive blend the cheat highlight draws with. The texture: an opaque dark
// blue texel and a transparent white one.
TEST_F(GlDeviceTest, TheColourOperationTakesTheTextureTimesTheColourOrTheColourInTheTexturesShape)
{
    zR_DevTexturePtr pTexture = MakeTexture(2, 1, [](int x, int) { return x == 0 ? 0xFF2B4A6Fu : 0x00FFFFFFu; });
    zR_DevSurfacePtr pSurface;
    zR_DevTexturePtr pTarget = MakeTarget(2, 1, pSurface);
    ASSERT_EQ(Device().SetRenderTarget(0, pSurface), ZR_DEV_OK);
    SetClip(0, 0, 2, 1);
    // Point sampling gives each of the two pixels exactly one texel, so the opaque one cannot
    // bleed into the transparent one.
    SetFilter(ZR_DEVTEXF_POINT);
    SetBlend(ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_ONE);
    // MODULATE with red keeps the texel's red, 0x2B * 1, and zeroes the rest. SELECTARG2 drops the
    // texel's colour and leaves the full 0xFF. In the third row the vertex alpha 0x80 still scales
    // the added green to 0x80, because the alpha operation stays MODULATE. Target alpha stays 255,
    // as a + 1 * (1 - a) is 1.
    const struct {
        std::uint32_t nOperation;
        std::uint32_t nColour;
        Pixel opaque;
    } rows[] = {
        {ZR_DEVTOP_MODULATE, 0xFFFF0000u, {0x2B, 0, 0, 255}},
        {ZR_DEVTOP_SELECTARG2, 0xFFFF0000u, {0xFF, 0, 0, 255}},
        {ZR_DEVTOP_SELECTARG2, 0x8000FF00u, {0, 0x80, 0, 255}},
    };
    for (const auto& row : rows) {
        // The blend adds to what is there, so without a clear for each row the colours of the row
        // before would remain in the sum.
        Device().Clear(ZR_DEVCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Device().SetTextureStageState(0, zR_DevStageState::ColorOp, row.nOperation);
        Device().SetTexture(0, pTexture);
        DrawList(Quad(0, 0, 2, 1, row.nColour));
        Device().SetTexture(0, nullptr);
        const Image image = ReadBack(pSurface);
        EXPECT_TRUE(Near(image.At(0, 0), row.opaque, 1))
            << "operation " << row.nOperation << ": " << image.At(0, 0) << " instead of " << row.opaque;
        // The texel's alpha of 0 makes the source factor 0, so nothing is added, whichever colour
        // the operation picks.
        EXPECT_TRUE(Near(image.At(1, 0), Pixel{0, 0, 0, 255}, 1))
            << "operation " << row.nOperation << ", transparent texel: " << image.At(1, 0);
    }
}

struct AddressRow {
    const char* szName;
    std::uint32_t nAddress;
    const char* szExpected; // r for the red texel, b for the blue one, per pixel
};

void PrintTo(const AddressRow& row, std::ostream* os)
{
    *os << row.szName;
}

class GlAddressTest : public GlDeviceTest, public ::testing::WithParamInterface<AddressRow> {};

// The quad is 8 pixels wide and u runs from 0 to 2, so pixel x samples u = (x + 0.5) / 4. Pixels 0
// and 1 (0.125, 0.375) hit the red texel, 2 and 3 the blue one. From pixel 4 on, at 1.125,
// wrapping starts again with red while clamping stays on the last texel, blue.
TEST_P(GlAddressTest, TextureCoordinatesPastOneWrapOrClamp)
{
    const AddressRow& row = GetParam();
    zR_DevTexturePtr pTexture = MakeTexture(2, 1, [](int x, int) { return x == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    Device().Clear(ZR_DEVCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // Linear filtering would mix red and blue between the texel centres, for example at u = 0.375,
    // and the loop below would record such a pixel as '?'.
    SetFilter(ZR_DEVTEXF_POINT);
    SetAddress(row.nAddress);
    Device().SetTexture(0, pTexture);
    DrawList(Quad(0, 0, 8, 1, kWhite, 0.0f, 0.0f, 2.0f, 1.0f));
    Device().SetTexture(0, nullptr);

    const Image image = ReadBackBuffer();
    std::string sActual;
    for (int x = 0; x < 8; ++x)
        sActual += image.At(x, 0).r == 255 ? 'r' : image.At(x, 0).b == 255 ? 'b' : '?';
    EXPECT_EQ(sActual, row.szExpected);
}

INSTANTIATE_TEST_SUITE_P(Rows, GlAddressTest,
                         ::testing::Values(AddressRow{"Wrap", ZR_DEVTADDRESS_WRAP, "rrbbrrbb"},
                                           AddressRow{"Clamp", ZR_DEVTADDRESS_CLAMP, "rrbbbbbb"}),
                         [](const ::testing::TestParamInfo<AddressRow>& info) { return info.param.szName; });

// Each row holds one thing that must be let go before the device can be reset.
struct ResetRow {
    const char* szName;
    // Returned as shared_ptr<void>, so one test can hold a texture, a buffer or a surface alike;
    // the last release still runs the right deleter. The pointer must not be null, as the test
    // asserts that it holds something.
    std::function<std::shared_ptr<void>(zR_GlDevice&)> hold;
};

void PrintTo(const ResetRow& row, std::ostream* os)
{
    *os << row.szName;
}

class GlResetTest : public GlDeviceTest, public ::testing::WithParamInterface<ResetRow> {};

TEST_P(GlResetTest, ResetFailsWhileTheResourceLivesAndSucceedsOnceItIsReleased)
{
    std::shared_ptr<void> pHeld = GetParam().hold(Device());
    ASSERT_TRUE(pHeld);
    // Asks for a size other than the fixture's 16 x 16, so the checks after the second Reset show
    // that the new size was really applied.
    EXPECT_FALSE(Device().Reset(false, 32, 24));

    pHeld.reset();
    Device().EndScene(); // for the open scene; refused otherwise, harmlessly
    ASSERT_TRUE(Device().Reset(false, 32, 24));
    zR_DevSurfacePtr pBack;
    Device().GetRenderTarget(0, pBack);
    EXPECT_EQ(pBack->GetDesc().width, 32);
    EXPECT_EQ(pBack->GetDesc().height, 24);
    // No viewport has been set since the reset, so it has to follow the new back buffer by itself.
    EXPECT_EQ(Device().GetViewport().width, 32u);
    // pBack still holds the back buffer here, so the expected 0 means that this surface is not
    // part of the count, although holding it blocks a Reset, as the SavedBackBuffer row shows.
    EXPECT_EQ(Device().GetLiveDefaultPoolCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GlResetTest,
    ::testing::Values(
        ResetRow{"RenderTargetTexture",
                 [](zR_GlDevice& d) -> std::shared_ptr<void> {
                     zR_DevTexturePtr p;
                     d.CreateTexture(8, 8, 1, ZR_DEVUSAGE_RENDERTARGET, zR_DevFormat::A8R8G8B8,
                                     zR_DevPool::Default, p);
                     return p;
                 }},
        ResetRow{"DynamicVertexBuffer",
                 [](zR_GlDevice& d) -> std::shared_ptr<void> {
                     zR_DevBufferPtr p;
                     d.CreateVertexBuffer(96, ZR_DEVUSAGE_DYNAMIC, ZR_DEVFVF_SPRITE, zR_DevPool::Default, p);
                     return p;
                 }},
        ResetRow{"DynamicIndexBuffer",
                 [](zR_GlDevice& d) -> std::shared_ptr<void> {
                     zR_DevBufferPtr p;
                     d.CreateIndexBuffer(8, ZR_DEVUSAGE_DYNAMIC, zR_DevFormat::Index16, zR_DevPool::Default, p);
                     return p;
                 }},
        ResetRow{"SavedBackBuffer",
                 [](zR_GlDevice& d) -> std::shared_ptr<void> {
                     zR_DevSurfacePtr p;
                     d.GetRenderTarget(0, p);
                     return p;
                 }},
        ResetRow{"OpenScene",
                 [](zR_GlDevice& d) -> std::shared_ptr<void> {
                     d.BeginScene();
                     // An open scene is a state and not an object, so a dummy stands in to satisfy
                     // the non-null check. Releasing it changes nothing; the EndScene call in the
                     // test is what lifts the block.
                     return std::make_shared<int>(0);
                 }}),
    [](const ::testing::TestParamInfo<ResetRow>& info) { return info.param.szName; });

TEST_F(GlDeviceTest, ManagedTexturesDoNotHoldAResetBackAndStayDrawable)
{
    // Kept across the Reset on purpose, in contrast to the resources of GlResetTest, which have to
    // be released first.
    zR_DevTexturePtr pTexture = MakeTexture(2, 2, [](int, int) { return 0xFF00FF00u; });
    ASSERT_TRUE(Device().Reset(true, kWidth, kHeight));
    EXPECT_EQ(Device().TestCooperativeLevel(), zR_DeviceState::Ok);
    // A Direct3D 9 reset returns the states to their defaults, so states and clip are set again
    // before drawing. The texture is not filled again: its green must have survived.
    SetRendererStates();
    SetClip(0, 0, kWidth, kHeight);
    Device().SetTexture(0, pTexture);
    DrawList(Quad(0, 0, 2, 2, kWhite));
    Device().SetTexture(0, nullptr);
    EXPECT_TRUE(Near(ReadBackBuffer().At(1, 1), Pixel{0, 255, 0, 255}, 1));
}

TEST_F(GlDeviceTest, RefusesWhatDirect3DRefuses)
{
    zR_DevSurfacePtr pSurface;
    zR_DevTexturePtr pTarget = MakeTarget(4, 4, pSurface);
    zR_DevSurfacePtr pSmall;
    ASSERT_EQ(Device().CreateOffscreenPlainSurface(2, 2, zR_DevFormat::A8R8G8B8, zR_DevPool::SystemMem, pSmall),
              ZR_DEV_OK);

    struct Refusal {
        const char* szName;
        std::function<zR_DevResult()> call;
    };
    // The calls capture by reference and run in the loop at the end, while the target and the
    // small surface made above are still alive.
    zR_GlDevice& d = Device();
    const std::vector<Refusal> vRefusals = {
        {"viewport past the target",
         [&] {
             zR_DevViewport viewport;
             viewport.x = 8;
             // 8 + 9 = 17 is one column past the 16 wide target, the smallest overrun, so a bound
             // that is off by one would be noticed.
             viewport.width = kWidth - 7;
             viewport.height = 1;
             return d.SetViewport(viewport);
         }},
        {"lock of a render target",
         [&] {
             zR_DevLockedRect locked;
             return pTarget->LockRect(0, locked, 0);
         }},
        {"texture of size 0",
         [&] {
             zR_DevTexturePtr p;
             return d.CreateTexture(0, 4, 0, 0, zR_DevFormat::A8R8G8B8, zR_DevPool::Managed, p);
         }},
        {"managed render target",
         [&] {
             zR_DevTexturePtr p;
             return d.CreateTexture(4, 4, 1, ZR_DEVUSAGE_RENDERTARGET, zR_DevFormat::A8R8G8B8, zR_DevPool::Managed,
                                    p);
         }},
        {"read-back into a surface of another size", [&] { return d.GetRenderTargetData(pSurface, pSmall); }},
        {"a plain surface as render target", [&] { return d.SetRenderTarget(0, pSmall); }},
        {"draw without vertices", [&] { return d.DrawPrimitive(zR_DevPrimitive::TriangleList, 0, 2); }},
    };
    // Compares with the exact error code and not just with failure, and goes on after a mismatch
    // so that each wrong answer is listed by name.
    for (const Refusal& refusal : vRefusals)
        EXPECT_EQ(refusal.call(), ZR_DEVERR_INVALIDCALL) << refusal.szName;
}

// Both devices apply one set of argument rules: the recording device stands in
// for the GL one in the fast tests, so it must refuse exactly what GL refuses.
TEST_F(GlDeviceTest, TheRecordingDeviceRefusesTheSameCreationsAsGl)
{
    using Create = std::function<zR_DevResult(zR_RenderDevice&)>;
    // Returns a call that carries copies of its arguments, so one row can be run on both devices
    // through their common base. The created object is local to the call and released when it
    // returns, leaving nothing behind for the next row.
    auto texture = [](std::uint32_t nWidth, std::uint32_t nUsage, zR_DevFormat format, zR_DevPool pool) {
        return Create([=](zR_RenderDevice& device) {
            zR_DevTexturePtr p;
            return device.CreateTexture(nWidth, 4, 1, nUsage, format, pool, p);
        });
    };
    auto surface = [](std::uint32_t nWidth, zR_DevFormat format, zR_DevPool pool) {
        return Create([=](zR_RenderDevice& device) {
            zR_DevSurfacePtr p;
            return device.CreateOffscreenPlainSurface(nWidth, 4, format, pool, p);
        });
    };
    auto indices = [](std::uint32_t nBytes, zR_DevFormat format) {
        return Create([=](zR_RenderDevice& device) {
            zR_DevBufferPtr p;
            return device.CreateIndexBuffer(nBytes, 0, format, zR_DevPool::Managed, p);
        });
    };
    struct Row {
        const char* szName;
        Create create;
        // Each device is compared with a fixed result rather than with the other one, so a rule
        // that both get wrong in the same way still fails.
        zR_DevResult expected;
    };
    const zR_DevFormat kArgb = zR_DevFormat::A8R8G8B8;
    const std::vector<Row> vRows = {
        {"managed texture", texture(4, 0, kArgb, zR_DevPool::Managed), ZR_DEV_OK},
        {"texture of side 0", texture(0, 0, kArgb, zR_DevPool::Managed), ZR_DEVERR_INVALIDCALL},
        {"texture of an index format", texture(4, 0, zR_DevFormat::Index16, zR_DevPool::Managed),
         ZR_DEVERR_INVALIDCALL},
        {"texture in system memory", texture(4, 0, kArgb, zR_DevPool::SystemMem), ZR_DEVERR_INVALIDCALL},
        {"render target in the default pool", texture(4, ZR_DEVUSAGE_RENDERTARGET, kArgb, zR_DevPool::Default),
         ZR_DEV_OK},
        {"managed render target", texture(4, ZR_DEVUSAGE_RENDERTARGET, kArgb, zR_DevPool::Managed),
         ZR_DEVERR_INVALIDCALL},
        {"system-memory surface", surface(4, zR_DevFormat::X8R8G8B8, zR_DevPool::SystemMem), ZR_DEV_OK},
        {"surface of side 0", surface(0, kArgb, zR_DevPool::SystemMem), ZR_DEVERR_INVALIDCALL},
        {"surface of no pixel format", surface(4, zR_DevFormat::Unknown, zR_DevPool::SystemMem),
         ZR_DEVERR_INVALIDCALL},
        {"managed surface", surface(4, kArgb, zR_DevPool::Managed), ZR_DEVERR_INVALIDCALL},
        {"16-bit indices", indices(12, zR_DevFormat::Index16), ZR_DEV_OK},
        {"indices of a pixel format", indices(12, kArgb), ZR_DEVERR_INVALIDCALL},
        {"index buffer of 0 bytes", indices(0, zR_DevFormat::Index16), ZR_DEVERR_INVALIDCALL},
        {"vertex buffer of 0 bytes",
         [](zR_RenderDevice& device) {
             zR_DevBufferPtr p;
             return device.CreateVertexBuffer(0, 0, ZR_DEVFVF_SPRITE, zR_DevPool::Managed, p);
         },
         ZR_DEVERR_INVALIDCALL},
    };
    zR_RecordingDevice recording(kWidth, kHeight);
    for (const Row& row : vRows) {
        EXPECT_EQ(row.create(Device()), row.expected) << row.szName;
        EXPECT_EQ(row.create(recording), row.expected) << row.szName;
    }
}

TEST_F(GlDeviceTest, ObjectsHeldPastTheDeviceAreReleasedSafely)
{
    zR_DevTexturePtr pTexture = MakeTexture(2, 2, [](int, int) { return kWhite; });
    zR_DevSurfacePtr pSurface;
    zR_DevTexturePtr pTarget = MakeTarget(4, 4, pSurface);
    ASSERT_EQ(pTexture->GetDevice(), m_pDevice.get());
    // Destroys the device while two textures and a surface are still held. They are released at
    // the end of the test, after the device, which is the order under examination.
    m_pDevice.reset();
    // The textures' link to the device has to be cleared and not left dangling. Locking must still
    // work without a device, so it cannot depend on a call into it.
    EXPECT_EQ(pTexture->GetDevice(), nullptr);
    zR_DevLockedRect locked;
    EXPECT_EQ(pTexture->LockRect(0, locked, 0), ZR_DEV_OK);
    EXPECT_EQ(pTexture->UnlockRect(0), ZR_DEV_OK);
}

} // namespace

namespace {

// The offscreen driver draws into a pbuffer, which keeps its pixels after the
// swap: the presented picture can be read back from the window.
TEST(GlPresent, ScalesTheBackBufferIntoTheWindowWithBlackBars)
{
    zR_SdlPlatform& platform = gl_test::Platform();
    ASSERT_TRUE(platform.IsVideoReady());
    // Far wider than any desktop: bars above and below whatever the desktop's size.
    std::unique_ptr<zR_Window> pWindow = platform.CreateAppWindow(true, 400, 100, "present test");
    ASSERT_TRUE(pWindow);
    std::unique_ptr<zR_Device> pDevice = platform.CreateDevice(*pWindow, true, 400, 100);
    auto* pGl = dynamic_cast<zR_GlDevice*>(pDevice.get());
    ASSERT_TRUE(pGl);
    // Fills the whole back buffer red first; the smaller viewport then limits the second clear to
    // rows 50 to 99, which leaves red above and green below.
    ASSERT_EQ(pGl->Clear(ZR_DEVCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), ZR_DEV_OK);
    zR_DevViewport lower;
    lower.y = 50;
    lower.width = 400;
    lower.height = 50;
    ASSERT_EQ(pGl->SetViewport(lower), ZR_DEV_OK);
    ASSERT_EQ(pGl->Clear(ZR_DEVCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), ZR_DEV_OK);
    pGl->Present();

    int nWidth = 0;
    int nHeight = 0;
    // The window's real size in pixels may differ from the 400 x 100 asked for, so the sample
    // points are derived from it.
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &nWidth, &nHeight);
    ASSERT_GT(nWidth, 0);
    // The test loads its own GL functions, which needs the device's context to be current, and
    // binds framebuffer 0 to read from the window instead of an offscreen buffer.
    zR_GlApi gl;
    ASSERT_TRUE(gl.Load());
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows count from the bottom of the window.
    auto rgba = [&](int x, int yFromTop) {
        std::uint8_t a[4] = {};
        // Flips the row: 0 from the top becomes nHeight - 1 in GL. The window's alpha is not part
        // of the check, so 255 is filled in.
        gl.ReadPixels(x, nHeight - 1 - yFromTop, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, a);
        return Pixel{a[0], a[1], a[2], 255};
    };
    // The upper half red, the lower half green, the picture as wide as the window.
    const int nQuarter = nWidth / 16;
    EXPECT_TRUE(Near(rgba(nWidth / 2, nHeight / 2 - nQuarter), Pixel{255, 0, 0, 255}, 0));
    EXPECT_TRUE(Near(rgba(0, nHeight / 2 - nQuarter), Pixel{255, 0, 0, 255}, 0));
    EXPECT_TRUE(Near(rgba(nWidth - 1, nHeight / 2 + nQuarter), Pixel{0, 255, 0, 255}, 0));
    // The first and last rows belong to the bars as long as the window is higher than a quarter of
    // its width.
    EXPECT_TRUE(Near(rgba(nWidth / 2, 0), Pixel{0, 0, 0, 255}, 0));
    EXPECT_TRUE(Near(rgba(nWidth / 2, nHeight - 1), Pixel{0, 0, 0, 255}, 0));
    pDevice.reset();
}

} // namespace
