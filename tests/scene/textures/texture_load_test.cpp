/*
 * Checks how a texture finds, decodes and uploads an image named by a path without extension, and
 * what state and log lines a failed load leaves. Fixture images written by zR_ImageWriter go into
 * a TextureSandbox, the load runs against its recording device, and the tests then read back the
 * texture's sizes, its pixels, the log and the recorded device calls. PictureRows cuts any padding
 * from the device pixels so that they can be compared with ToBgra's bytes. A sandbox has to stand
 * before a texture loads, since the current device is global state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/res_hub.h"
#include "scene/textures/texture_impl.h"
#include "support/texture_support.h"

namespace {

using texture_test::TextureSandbox;
using texture_test::ToBgra;

// The device texture's pixels as rows of the picture's width (the rest of a
// padded row dropped).
std::vector<std::uint8_t> PictureRows(const zR_Texture& texture, int nWidth, int nHeight)
{
    const zR_DevTexturePtr pDevice = texture.GetDeviceTexture(0);
    const std::vector<std::uint8_t>* pPixels = zR_RecordingDevice::GetPixels(pDevice.get());
    std::vector<std::uint8_t> vRows;
    // No pixels give an empty result, so a comparison with a real picture fails instead of reading
    // through null.
    if (!pPixels)
        return vRows;
    // The step between rows comes from the texture's width, not the picture's: a 300 wide picture
    // in a 512 wide texture has rows 2048 bytes apart, of which the first 1200 are copied.
    const std::size_t nPitch = static_cast<std::size_t>(texture.GetTexWidth()) * 4;
    for (int y = 0; y < nHeight; ++y) {
        const auto itRow = pPixels->begin() + static_cast<std::ptrdiff_t>(y * nPitch);
        vRows.insert(vRows.end(), itRow, itRow + nWidth * 4);
    }
    return vRows;
}

class TextureLoadTest : public ::testing::Test {
protected:
    // Declared before the texture, so it is destroyed after it and the texture lets go of its
    // device texture while the sandbox still stands.
    TextureSandbox m_sandbox;
    zR_Texture_Impl m_texture;
};

TEST_F(TextureLoadTest, PngLoadsWithItsSizesPixelsAndName)
{
    EXPECT_EQ(m_texture.GetName(), "zr_dummytex");
    const zR_FixtureImage picture = zR_ImageWriter::MakePattern(64, 32);
    m_sandbox.Put("assets/pics/ball.png", zR_ImageWriter::Png(picture));

    ASSERT_TRUE(m_texture.Load("assets/pics/ball"));
    EXPECT_EQ(m_texture.GetName(), "assets/pics/ball");
    EXPECT_FALSE(m_texture.IsFromJpeg());
    EXPECT_EQ(m_texture.GetWidth(), 64.0f);
    EXPECT_EQ(m_texture.GetHeight(), 32.0f);
    EXPECT_EQ(m_texture.GetTexWidth(), 64.0f);
    EXPECT_EQ(m_texture.GetTexHeight(), 32.0f);
    // The rectangle is position, then size, centred on the origin: 64 x 32 starts at -32, -16.
    // Frame 5 of a single picture is still the whole picture.
    EXPECT_EQ(m_texture.GetFrameRect(5), zR_Rect(-32.0f, -16.0f, 64.0f, 32.0f));
    EXPECT_EQ(m_texture.GetUVRect(0), zR_Rect(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(PictureRows(m_texture, 64, 32), ToBgra(picture));
    EXPECT_TRUE(m_sandbox.Log().Lines().empty());

    // A managed texture, level 0 locked for a discarding write.
    const std::vector<const zR_RecordedCall*> vCreates = m_sandbox.Device().FindCalls("CreateTexture");
    // The device takes 64 x 32 at the first try, so there is no second, padded attempt.
    ASSERT_EQ(vCreates.size(), 1u);
    EXPECT_EQ(vCreates[0]->vArgs[3], 0);
    EXPECT_EQ(vCreates[0]->vArgs[5], static_cast<std::int64_t>(zR_DevPool::Managed));
    const std::vector<const zR_RecordedCall*> vLocks = m_sandbox.Device().FindCalls("Texture.LockRect");
    ASSERT_FALSE(vLocks.empty());
    EXPECT_EQ(vLocks[0]->vArgs[2], ZR_DEVLOCK_DISCARD);
    EXPECT_EQ(m_sandbox.Device().FindCalls("Texture.UnlockRect").size(), vLocks.size());
}

TEST_F(TextureLoadTest, PngIsPreferredOverJpeg)
{
    // The two files differ in size so that the width tells which was read: 8 for the PNG, 16 for
    // the JPEG.
    m_sandbox.Put("assets/both.png", zR_ImageWriter::Png(zR_ImageWriter::MakePattern(8, 8)));
    m_sandbox.Put("assets/both.jpg", zR_ImageWriter::Jpeg(zR_ImageWriter::MakePattern(16, 16), zR_FixtureJpeg::Rgb));
    ASSERT_TRUE(m_texture.Load("assets/both"));
    EXPECT_FALSE(m_texture.IsFromJpeg());
    EXPECT_EQ(m_texture.GetWidth(), 8.0f);
}

TEST_F(TextureLoadTest, RefusedPngFallsBackToJpegWhoseEveryPixelIsOpaque)
{
    m_sandbox.Put("assets/both.png", zR_ImageWriter::Png(zR_ImageWriter::MakePattern(8, 8), zR_FixturePng::Rgb8));
    m_sandbox.Put("assets/both.jpg", zR_ImageWriter::Jpeg(zR_ImageWriter::MakePattern(10, 6), zR_FixtureJpeg::Rgb));
    ASSERT_TRUE(m_texture.Load("assets/both"));
    EXPECT_TRUE(m_texture.IsFromJpeg());
    EXPECT_EQ(m_texture.GetWidth(), 10.0f);
    // The refused PNG is reported even though the load succeeds.
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{"Error: PNG image is not 32 bit format. File assets/both.png"});

    const std::vector<std::uint8_t> vRows = PictureRows(m_texture, 10, 6);
    // Checked first, because the loop below would pass on an empty vector.
    ASSERT_EQ(vRows.size(), 10u * 6u * 4u);
    // Alpha is the last of each pixel's four bytes: index 3 is pixel 0, index 7 pixel 1.
    for (std::size_t i = 3; i < vRows.size(); i += 4)
        ASSERT_EQ(vRows[i], 255) << "pixel " << i / 4;
    // No alpha mask: transparent nowhere, not even outside the picture.
    EXPECT_FALSE(m_texture.IsTransparentAt(0, 0));
    EXPECT_FALSE(m_texture.IsTransparentAt(100, -3));
}

struct MissingCase {
    const char* szName;
    // Tells a missing file from an empty one; vPng is empty in both cases.
    bool bPutPng;
    std::vector<std::uint8_t> vPng;
    std::vector<std::string> vLines;
};

TEST(TextureLoadFailures, NothingUsableLeavesTheTextureEmpty)
{
    const std::vector<MissingCase> vCases = {
        {"no file", false, {}, {"Error: texture could not find \"assets/gone\" file!"}},
        {"only an RGB PNG",
         true,
         zR_ImageWriter::Png(zR_ImageWriter::MakePattern(4, 4), zR_FixturePng::Rgb8),
         {"Error: PNG image is not 32 bit format. File assets/gone.png",
          "Error: texture \"assets/gone\" could not be loaded from \"assets/gone.png\"!"}},
        // Found, but no reader reads an empty file.
        {"an empty PNG",
         true,
         {},
         {"Error: the file assets/gone.png is empty.", "Error: texture could not find \"assets/gone\" file!"}},
    };
    for (const MissingCase& row : vCases) {
        SCOPED_TRACE(row.szName);
        // Made anew for each row, because the whole log is compared below and must hold this row's
        // lines alone.
        TextureSandbox sandbox;
        if (row.bPutPng)
            sandbox.Put("assets/gone.png", row.vPng);
        zR_Texture_Impl texture;
        EXPECT_FALSE(texture.Load("assets/gone"));
        EXPECT_EQ(sandbox.Log().Lines(), row.vLines);
        // A texture with nothing loaded reports a size of 1, not 0.
        EXPECT_EQ(texture.GetWidth(), 1.0f);
        EXPECT_EQ(texture.GetTexHeight(), 1.0f);
        EXPECT_EQ(texture.GetDeviceTexture(0), nullptr);
        EXPECT_TRUE(sandbox.Device().FindCalls("CreateTexture").empty());
    }
}

TEST(TextureLoadFailures, WithoutDeviceNothingIsRead)
{
    TextureSandbox sandbox;
    sandbox.Put("assets/pic.png", zR_ImageWriter::Png(zR_ImageWriter::MakePattern(4, 4)));
    // The picture is there and readable, so only the missing device can make this load fail.
    zR_RenderDevice::SetCurrent(nullptr);
    zR_Texture_Impl texture;
    EXPECT_FALSE(texture.Load("assets/pic"));
    EXPECT_TRUE(sandbox.Log().Lines().empty());
    EXPECT_EQ(texture.GetDeviceTexture(0), nullptr);
}

TEST_F(TextureLoadTest, RefusedSizeIsPaddedToPowersOfTwo)
{
    m_sandbox.Device().SetRefuseNonPow2(true);
    const zR_FixtureImage picture = zR_ImageWriter::MakePattern(300, 200);
    m_sandbox.Put("assets/wide.png", zR_ImageWriter::Png(picture));

    ASSERT_TRUE(m_texture.Load("assets/wide"));
    EXPECT_EQ(m_texture.GetWidth(), 300.0f);
    EXPECT_EQ(m_texture.GetHeight(), 200.0f);
    EXPECT_EQ(m_texture.GetTexWidth(), 512.0f);
    EXPECT_EQ(m_texture.GetTexHeight(), 256.0f);
    // Only the picture's part of the texture is mapped: 0.5859375 by 0.78125. Both fractions are
    // exact in binary, so comparing for equality holds.
    EXPECT_EQ(m_texture.GetUVRect(0), zR_Rect(0.0f, 0.0f, 300.0f / 512.0f, 200.0f / 256.0f));

    const std::vector<const zR_RecordedCall*> vCreates = m_sandbox.Device().FindCalls("CreateTexture");
    // The picture's own size is tried first; its refusal leads to the next powers of two, 512 for
    // 300 and 256 for 200.
    ASSERT_EQ(vCreates.size(), 2u);
    EXPECT_EQ(vCreates[0]->vArgs[0], 300);
    EXPECT_EQ(vCreates[0]->result, ZR_DEVERR_INVALIDCALL);
    EXPECT_EQ(vCreates[1]->vArgs[0], 512);
    EXPECT_EQ(vCreates[1]->vArgs[1], 256);

    // The picture sits in the top-left corner; the padding stays transparent black.
    EXPECT_EQ(PictureRows(m_texture, 300, 200), ToBgra(picture));
    const std::vector<std::uint8_t>& vAll = *zR_RecordingDevice::GetPixels(m_texture.GetDeviceTexture(0).get());
    const std::size_t nPitch = 512 * 4;
    bool bPaddingClear = true;
    for (std::size_t y = 0; y < 256; ++y) {
        // Rows 0 to 199 are checked from byte 1200, just past the picture; rows 200 to 255 lie
        // wholly below it and are checked from their start.
        const std::size_t nFrom = y < 200 ? 300 * 4 : 0;
        bPaddingClear = bPaddingClear && std::all_of(vAll.begin() + y * nPitch + nFrom,
                                                     vAll.begin() + (y + 1) * nPitch, [](auto b) { return b == 0; });
    }
    EXPECT_TRUE(bPaddingClear);
}

TEST_F(TextureLoadTest, DeviceRefusingBothSizesLogsThePaddedSizeAndTheError)
{
    // Unlike a refusal of odd sizes, this fails the padded attempt too, and the log names the size
    // tried last.
    m_sandbox.Device().SetCreateFailure(zR_RecordedCreate::Texture, ZR_DEVERR_OUTOFVIDEOMEMORY);
    m_sandbox.Put("assets/wide.png", zR_ImageWriter::Png(zR_ImageWriter::MakePattern(300, 200)));
    EXPECT_FALSE(m_texture.Load("assets/wide"));
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{
                  "Error: could not load \"assets/wide\" texture. Size: 512 x 256. Error: D3DERR_OUTOFVIDEOMEMORY"});
    EXPECT_EQ(m_texture.GetWidth(), 1.0f);
    EXPECT_EQ(m_texture.GetDeviceTexture(0), nullptr);
}

TEST_F(TextureLoadTest, FailedLockIsAFailedLoad)
{
    m_sandbox.Device().SetLockFailure(true);
    m_sandbox.Put("assets/pic.png", zR_ImageWriter::Png(zR_ImageWriter::MakePattern(16, 16)));
    EXPECT_FALSE(m_texture.Load("assets/pic"));
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{"Error: could not lock \"assets/pic\" texture. Error: D3DERR_INVALIDCALL"});
    EXPECT_EQ(m_texture.GetDeviceTexture(0), nullptr);
    EXPECT_EQ(m_texture.GetWidth(), 1.0f);
    // m_texture is still alive here, so the count shows that the failed load itself released the
    // texture it had created.
    EXPECT_EQ(m_sandbox.Device().GetLiveTextureCount(), 0);
}

TEST_F(TextureLoadTest, ResourceCacheMakesAndSharesImageTextures)
{
    zR_ResHub hub;
    // Has to come before the first request, as it gives the hub its way to make image textures.
    zR_Texture_Impl::RegisterKind(hub);
    m_sandbox.Put("assets/pic.png", zR_ImageWriter::Png(zR_ImageWriter::MakePattern(6, 6)));

    const std::shared_ptr<zR_Resource> pFirst = hub.GetImageTexture("assets/pic");
    const auto pTexture = std::dynamic_pointer_cast<zR_Texture_Impl>(pFirst);
    // Fails both for a null resource and for one of another type.
    ASSERT_NE(pTexture, nullptr);
    EXPECT_EQ(pTexture->GetWidth(), 6.0f);
    // The same pointer, not an equal copy: the second request loads nothing new.
    EXPECT_EQ(hub.GetImageTexture("assets/pic"), pFirst);
    // A failed load comes back from the hub as null, not as an empty texture.
    EXPECT_EQ(hub.GetImageTexture("assets/absent"), nullptr);
}

} // namespace
