/*
 * Checks textures made in code: filled with a colour, copied from memory, or created as render
 * targets. The tests run on a recording device inside a sandbox, then read back stored pixels,
 * recorded calls and log lines. Two sizes matter: the picture size, rounded up to even numbers,
 * and the texture size, which grows to powers of two when the device refuses the first. Render
 * targets must also give up their device textures before a device reset, and the last test follows
 * one through to a JPEG file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "scene/textures/generated_texture.h"
#include "scene/textures/image_decode.h"
#include "scene/textures/render_target_texture.h"
#include "support/texture_support.h"

namespace {

using texture_test::TextureSandbox;

// Returns a reference to the recording device's pixels, so it must not outlive them. Where there
// are none, a static empty vector gives the reference something lasting to point at.
const std::vector<std::uint8_t>& DevicePixels(const zR_Texture& texture)
{
    static const std::vector<std::uint8_t> kNone;
    const std::vector<std::uint8_t>* pPixels = zR_RecordingDevice::GetPixels(texture.GetDeviceTexture(0).get());
    return pPixels ? *pPixels : kNone;
}

// Gives four bytes in blue, green, red, alpha order. Rows are as wide as the device texture, not
// the picture: in an 8 wide texture, (3, 1) starts at byte (8 + 3) * 4 = 44. The position isn't
// checked, so callers must stay within the texture.
std::vector<std::uint8_t> Texel(const zR_Texture& texture, int nX, int nY)
{
    const std::vector<std::uint8_t>& vPixels = DevicePixels(texture);
    const std::size_t nAt = (static_cast<std::size_t>(nY) * static_cast<std::size_t>(texture.GetTexWidth()) + nX) * 4;
    return std::vector<std::uint8_t>(vPixels.begin() + nAt, vPixels.begin() + nAt + 4);
}

// The sandbox is declared first, so the device is there before the texture and is destroyed after
// it.
class GeneratedTextureTest : public ::testing::Test {
protected:
    TextureSandbox m_sandbox;
    zR_GeneratedTexturePtr m_pTexture = zR_GeneratedTexture::Create();
};

TEST_F(GeneratedTextureTest, FilledSizesAreMadeEven)
{
    const float aWhite[3] = {1.0f, 1.0f, 1.0f};
    struct Row {
        int nWidth;
        int nHeight;
        float fWidth;
        float fHeight;
    };
    for (const Row& row : std::vector<Row>{{7, 5, 8, 6}, {5, 3, 6, 4}, {4, 4, 4, 4}, {1, 1, 2, 2}}) {
        SCOPED_TRACE(row.nWidth);
        ASSERT_TRUE(m_pTexture->Create(row.nWidth, row.nHeight, aWhite));
        EXPECT_EQ(m_pTexture->GetWidth(), row.fWidth);
        EXPECT_EQ(m_pTexture->GetHeight(), row.fHeight);
        EXPECT_EQ(m_pTexture->GetTexWidth(), row.fWidth);
        EXPECT_EQ(m_pTexture->GetTexHeight(), row.fHeight);
    }
}

TEST_F(GeneratedTextureTest, ColourFillsThePictureRowsOpaque)
{
    m_sandbox.Device().SetRefuseNonPow2(true);
    const float aColor[3] = {1.0f, 0.5f, 0.2f};
    ASSERT_TRUE(m_pTexture->Create(7, 5, aColor));
    // 8 x 6 refused, so 8 x 8: the two rows below the picture stay clear.
    EXPECT_EQ(m_pTexture->GetHeight(), 6.0f);
    EXPECT_EQ(m_pTexture->GetTexHeight(), 8.0f);
    // Blue comes first: 0.2 * 255 is 51, 0.5 * 255 is 127.5 and is cut to 127, red is 255, and
    // alpha is set to opaque.
    const std::vector<std::uint8_t> vColor = {51, 127, 255, 255};
    const std::vector<std::uint8_t> vClear = {0, 0, 0, 0};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Texel(*m_pTexture, x, y), y < 6 ? vColor : vClear) << x << ", " << y;
    }
}

TEST_F(GeneratedTextureTest, WithoutColourTheWholeTextureIsTransparentBlack)
{
    ASSERT_TRUE(m_pTexture->Create(5, 3, nullptr));
    const std::vector<std::uint8_t>& vPixels = DevicePixels(*m_pTexture);
    // all_of is true for an empty range, so the size is checked first: 5 x 3 becomes 6 x 4, at
    // four bytes a pixel.
    ASSERT_EQ(vPixels.size(), 6u * 4u * 4u);
    EXPECT_TRUE(std::all_of(vPixels.begin(), vPixels.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(GeneratedTextureTest, PixelsAreCopiedRowByRowIntoAZeroedTexture)
{
    std::vector<std::uint8_t> vPixels(3 * 3 * 4);
    // Values run from 1 to 36, so a copied byte can't be mistaken for a cleared 0.
    for (std::size_t i = 0; i < vPixels.size(); ++i)
        vPixels[i] = static_cast<std::uint8_t>(i + 1);
    ASSERT_TRUE(m_pTexture->CreateFromPixels(vPixels.data(), 3, 3));
    EXPECT_EQ(m_pTexture->GetWidth(), 4.0f);
    EXPECT_EQ(m_pTexture->GetHeight(), 4.0f);
    // Source rows are 12 bytes long and texture rows 16, so one block copy would misplace the
    // later rows. Texel (0, 1) must start with source byte 12, value 13; the fourth column and row
    // stay zero.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::vector<std::uint8_t> vExpected(4, 0);
            if (x < 3 && y < 3)
                vExpected.assign(vPixels.begin() + (y * 3 + x) * 4, vPixels.begin() + (y * 3 + x) * 4 + 4);
            ASSERT_EQ(Texel(*m_pTexture, x, y), vExpected) << x << ", " << y;
        }
    }
    // Each call replaces the device texture.
    const zR_DevTexturePtr pFirst = m_pTexture->GetDeviceTexture(0);
    ASSERT_TRUE(m_pTexture->CreateFromPixels(vPixels.data(), 3, 3));
    EXPECT_NE(m_pTexture->GetDeviceTexture(0), pFirst);
}

TEST_F(GeneratedTextureTest, FailuresKeepThePreviousSizesAndLogTheirLine)
{
    const float aWhite[3] = {1.0f, 1.0f, 1.0f};
    std::vector<std::uint8_t> vPixels(6 * 6 * 4, 9);
    struct Row {
        const char* szName;
        std::function<void(zR_RecordingDevice&)> fnBreak;
        std::function<bool(zR_GeneratedTexture&)> fnCreate;
        std::vector<std::string> vLines;
    };
    // The logged size is that of the last attempt. With creation refused, 6 x 6 is retried as 8 x
    // 8 and that is reported; when the lock fails, 6 x 6 has already been created. Height 3
    // becomes 4, and a width of 0 or -5 is reported as 0.
    const std::vector<Row> vRows = {
        {"filled, device refuses",
         [](auto& device) { device.SetCreateFailure(zR_RecordedCreate::Texture, ZR_DEVERR_OUTOFVIDEOMEMORY); },
         [&](auto& texture) { return texture.Create(6, 6, aWhite); },
         {"Error: could not create texture. Size: 8 x 8. Error: D3DERR_OUTOFVIDEOMEMORY"}},
        {"from pixels, device refuses",
         [](auto& device) { device.SetCreateFailure(zR_RecordedCreate::Texture, ZR_DEVERR_OUTOFMEMORY); },
         [&](auto& texture) { return texture.CreateFromPixels(vPixels.data(), 6, 6); },
         {"Error: could not create texture. Size: 8 x 8. Error: E_OUTOFMEMORY"}},
        {"from pixels, lock fails", [](auto& device) { device.SetLockFailure(true); },
         [&](auto& texture) { return texture.CreateFromPixels(vPixels.data(), 6, 6); },
         {"Error: could not lock texture. Size: 6 x 6. Error: D3DERR_INVALIDCALL"}},
        {"zero size", [](auto&) {}, [&](auto& texture) { return texture.Create(0, 4, aWhite); }, {}},
        // Unlike a filled texture, pixels of a zero size are not refused up
        // front: the device refuses them, and that is logged.
        {"from pixels, zero size", [](auto&) {},
         [&](auto& texture) { return texture.CreateFromPixels(vPixels.data(), 0, 3); },
         {"Error: could not create texture. Size: 0 x 4. Error: D3DERR_INVALIDCALL"}},
        {"from pixels, negative size", [](auto&) {},
         [&](auto& texture) { return texture.CreateFromPixels(vPixels.data(), -5, 3); },
         {"Error: could not create texture. Size: 0 x 4. Error: D3DERR_INVALIDCALL"}},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        // A sandbox for each row keeps the set failure and the log from reaching the next one.
        TextureSandbox sandbox;
        zR_GeneratedTexturePtr pTexture = zR_GeneratedTexture::Create();
        row.fnBreak(sandbox.Device());
        EXPECT_FALSE(row.fnCreate(*pTexture));
        EXPECT_EQ(sandbox.Log().Lines(), row.vLines);
        // 1 is the size before anything has been created. After a failed lock, the device texture
        // already made isn't kept either.
        EXPECT_EQ(pTexture->GetWidth(), 1.0f);
        EXPECT_EQ(pTexture->GetTexWidth(), 1.0f);
        EXPECT_EQ(pTexture->GetDeviceTexture(0), nullptr);
    }
}

TEST_F(GeneratedTextureTest, HitEverywhereUntilAHitMaskIsSet)
{
    std::vector<std::uint8_t> vPixels(4 * 2 * 4, 0); // fully transparent pixels
    ASSERT_TRUE(m_pTexture->CreateFromPixels(vPixels.data(), 4, 2));
    const zR_DrawState state;
    // Frame rectangle (-2, -1, 4, 2).
    EXPECT_TRUE(m_pTexture->HitTest(-2.0f, -1.0f, state));
    EXPECT_TRUE(m_pTexture->HitTest(1.9f, 0.9f, state));
    EXPECT_FALSE(m_pTexture->HitTest(2.1f, 0.0f, state));

    BitMask* pMask = BitMaskCreate(4, 2);
    ASSERT_NE(pMask, nullptr);
    BitMaskSetBit(pMask, 3, 1, 1);
    // The texture takes ownership of the mask, so the test doesn't free it. Adding 2 and 1 to a
    // point gives its pixel: (1.5, 0.5) falls in (3, 1), the one set bit, and (-2, -1) in (0, 0).
    m_pTexture->SetAlphaMask(pMask);
    EXPECT_FALSE(m_pTexture->HitTest(-2.0f, -1.0f, state));
    EXPECT_TRUE(m_pTexture->HitTest(1.5f, 0.5f, state));
    // Column 4 is one past the last, and counts as transparent.
    EXPECT_TRUE(m_pTexture->IsTransparentAt(4, 1));
    // Replacing the mask frees the old one (the sanitizer checks).
    m_pTexture->SetAlphaMask(BitMaskCreate(4, 2));
    EXPECT_FALSE(m_pTexture->HitTest(1.5f, 0.5f, state));
}

TEST_F(GeneratedTextureTest, TheLocalHitTestAnswersAsTheIdentityDrawState)
{
    std::vector<std::uint8_t> vPixels(6 * 4 * 4, 0);
    ASSERT_TRUE(m_pTexture->CreateFromPixels(vPixels.data(), 6, 4));
    BitMask* pMask = BitMaskCreate(6, 4);
    ASSERT_NE(pMask, nullptr);
    BitMaskSetBit(pMask, 0, 0, 1);
    BitMaskSetBit(pMask, 4, 2, 1);
    m_pTexture->SetAlphaMask(pMask);
    // Drawn off centre, as a text with a shadow is.
    m_pTexture->SetFrameRects(zR_Rect(-1.0f, -3.0f, 6.0f, 4.0f), zR_Rect(-1.0f, -3.0f, 5.0f, 3.0f));
    EXPECT_EQ(texture_test::ExpectLocalHitTestAsIdentity(*m_pTexture, 0), 8) << "two pixels of four points each";
}

TEST_F(GeneratedTextureTest, LoadDoesNothing)
{
    EXPECT_TRUE(m_pTexture->Load("assets/anything"));
    EXPECT_EQ(m_pTexture->GetDeviceTexture(0), nullptr);
    EXPECT_TRUE(m_sandbox.Log().Lines().empty());
}

class RenderTargetTest : public ::testing::Test {
protected:
    TextureSandbox m_sandbox;
};

TEST_F(RenderTargetTest, TargetsAreDefaultPoolTexturesWithEvenSizes)
{
    zR_RenderTargetTexture_Impl target;
    ASSERT_TRUE(target.Create(31, 20, nullptr));
    EXPECT_EQ(target.GetWidth(), 32.0f);
    EXPECT_EQ(target.GetHeight(), 20.0f);
    const std::vector<const zR_RecordedCall*> vCreates = m_sandbox.Device().FindCalls("CreateTexture");
    ASSERT_EQ(vCreates.size(), 1u);
    // CreateTexture takes width, height, levels, usage, format and pool in that order, so index 3
    // is the usage and 5 the pool.
    EXPECT_EQ(vCreates[0]->vArgs[3], ZR_DEVUSAGE_RENDERTARGET);
    EXPECT_EQ(vCreates[0]->vArgs[5], static_cast<std::int64_t>(zR_DevPool::Default));
    // Nothing is written into a new target.
    EXPECT_TRUE(m_sandbox.Device().FindCalls("Texture.LockRect").empty());
    EXPECT_FALSE(target.CreateFromPixels(DevicePixels(target).data(), 2, 2));
}

TEST_F(RenderTargetTest, FailedTargetLogsAndKeepsItsSizes)
{
    m_sandbox.Device().SetRefuseNonPow2(true);
    m_sandbox.Device().SetCreateFailure(zR_RecordedCreate::RenderTarget, ZR_DEVERR_OUTOFVIDEOMEMORY);
    zR_RenderTargetTexture_Impl target;
    // 300 x 200 is already even, so the logged 512 x 256 is the power-of-two size tried after it.
    EXPECT_FALSE(target.Create(300, 200, nullptr));
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{"Error: could not create texture. Size: 512 x 256. Error: D3DERR_OUTOFVIDEOMEMORY"});
    EXPECT_EQ(target.GetWidth(), 1.0f);
    EXPECT_EQ(target.GetDeviceTexture(0), nullptr);
}

TEST_F(RenderTargetTest, ResetReleasesTargetsWhileGeneratedTexturesKeepTheirs)
{
    // The count is static and shared by all targets, so changes are measured against a starting
    // value.
    const std::size_t nBefore = zR_RenderTargetTexture_Impl::GetLiveCount();
    const float aWhite[3] = {1.0f, 1.0f, 1.0f};
    zR_GeneratedTexturePtr pWhite = zR_GeneratedTexture::Create();
    ASSERT_TRUE(pWhite->Create(4, 4, aWhite));
    auto pFirst = std::make_shared<zR_RenderTargetTexture_Impl>();
    auto pSecond = std::make_shared<zR_RenderTargetTexture_Impl>();
    ASSERT_TRUE(pFirst->Create(64, 32, nullptr));
    ASSERT_TRUE(pSecond->Create(16, 16, nullptr));
    EXPECT_EQ(zR_RenderTargetTexture_Impl::GetLiveCount(), nBefore + 2);

    // Like the real device, the reset is refused while the targets hold device memory.
    EXPECT_FALSE(m_sandbox.Device().Reset(false, 800, 600));
    // One static call empties both targets. Their sizes are kept, so they can still be read after
    // the release.
    zR_RenderTargetTexture_Impl::ReleaseDeviceTextures();
    EXPECT_EQ(pFirst->GetDeviceTexture(0), nullptr);
    EXPECT_EQ(pSecond->GetDeviceTexture(0), nullptr);
    EXPECT_EQ(pFirst->GetWidth(), 64.0f);
    EXPECT_EQ(pFirst->GetTexHeight(), 32.0f);
    EXPECT_TRUE(m_sandbox.Device().Reset(false, 800, 600));
    EXPECT_NE(pWhite->GetDeviceTexture(0), nullptr);

    // A destroyed target leaves the list and later releases pass it by.
    pSecond.reset();
    // The destructor takes the target out of the list; an entry left behind would have the next
    // release reach into freed memory.
    EXPECT_EQ(zR_RenderTargetTexture_Impl::GetLiveCount(), nBefore + 1);
    ASSERT_TRUE(pFirst->Create(64, 32, nullptr));
    zR_RenderTargetTexture_Impl::ReleaseDeviceTextures();
    EXPECT_EQ(pFirst->GetDeviceTexture(0), nullptr);
    EXPECT_EQ(m_sandbox.Device().GetLiveDefaultPoolCount(), 0);
}

// What a screenshot does: draw into a target, read it back, write it as JPEG.
TEST_F(RenderTargetTest, TargetReadBackWrittenAsJpegReadsBack)
{
    zR_RecordingDevice& device = m_sandbox.Device();
    zR_RenderTargetTexture_Impl target;
    ASSERT_TRUE(target.Create(40, 30, nullptr));
    zR_DevSurfacePtr pBackBuffer;
    device.GetRenderTarget(0, pBackBuffer);
    zR_DevSurfacePtr pSurface;
    ASSERT_EQ(target.GetDeviceTexture(0)->GetSurfaceLevel(0, pSurface), ZR_DEV_OK);
    device.SetRenderTarget(0, pSurface);
    // Colours are alpha, red, green, blue from the high byte down. This clear covers the whole
    // target; the next is limited by the viewport to rows 15 to 29.
    device.Clear(ZR_DEVCLEAR_TARGET, 0xFF204080u, 1.0f, 0);
    zR_DevViewport lower;
    lower.y = 15;
    lower.width = 40;
    lower.height = 15;
    device.SetViewport(lower);
    device.Clear(ZR_DEVCLEAR_TARGET, 0xFFE0C010u, 1.0f, 0);
    device.SetRenderTarget(0, pBackBuffer);

    const zR_DevSurfaceDesc desc = pSurface->GetDesc();
    zR_DevSurfacePtr pCopy;
    // GetRenderTargetData needs a system memory surface of the same size and format as its source,
    // so both are taken from the description.
    ASSERT_EQ(device.CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, zR_DevPool::SystemMem, pCopy),
              ZR_DEV_OK);
    ASSERT_EQ(device.GetRenderTargetData(pSurface, pCopy), ZR_DEV_OK);
    zR_DevLockedRect locked;
    ASSERT_EQ(pCopy->LockRect(locked, ZR_DEVLOCK_READONLY), ZR_DEV_OK);
    const std::string path = (m_sandbox.Root() / "shot.jpg").string();
    ASSERT_TRUE(zR_ImageHelper::WriteJpeg(static_cast<const std::uint8_t*>(locked.pBits), desc.width, desc.height,
                                          path));
    // The locked bits may be used just until the unlock, so the file is written first.
    pCopy->UnlockRect();

    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being read as a function
    // declaration.
    const std::vector<std::uint8_t> vFile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    zR_ImageHelper::SImageFile image;
    ASSERT_TRUE(zR_ImageHelper::DecodeJpeg(vFile.data(), vFile.size(), image));
    ASSERT_EQ(image.m_nWidth, 40);
    ASSERT_EQ(image.m_nHeight, 30);
    // Rows top first: the upper half has the first colour, the lower the second.
    const auto near = [&](int nX, int nY, int nB, int nG, int nR) {
        const std::uint8_t* p = image.m_vPixels.data() + (nY * 40 + nX) * 4;
        return std::abs(p[0] - nB) <= 6 && std::abs(p[1] - nG) <= 6 && std::abs(p[2] - nR) <= 6 && p[3] == 255;
    };
    // Rows 5 and 25 are each ten rows from the colour change at row 15. 0xFF204080 reads back as
    // blue 0x80, green 0x40, red 0x20.
    EXPECT_TRUE(near(20, 5, 0x80, 0x40, 0x20));
    EXPECT_TRUE(near(20, 25, 0x10, 0xC0, 0xE0));
    EXPECT_TRUE(m_sandbox.Log().Lines().empty());
}

} // namespace
