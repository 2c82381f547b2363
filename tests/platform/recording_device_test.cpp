/*
 * Checks a render device that keeps its pixels, buffers and calls in memory, where a test can read
 * them back. Result codes and colour conversion are tested first, without any device. The fixture
 * then gives each test a fresh device and helpers that make textures and buffers; a test binds
 * these, draws inside a scene and looks up the recorded calls. Loss, reset, locking and refused
 * creation are driven through the same device, since objects of the default pool decide whether a
 * reset may succeed. The last tests make their own devices to check what happens when one is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <limits>
#include <vector>

#include "platform/recording/recording_device.h"

namespace {

TEST(DeviceCodes, ValuesAndNames)
{
    EXPECT_EQ(DevResultOf(zR_DeviceState::Lost), 0x88760868u);
    EXPECT_EQ(DevResultOf(zR_DeviceState::NotReset), 0x88760869u);
    EXPECT_EQ(DevResultOf(zR_DeviceState::Ok), ZR_DEV_OK);
    EXPECT_EQ(ZR_DEVFVF_SPRITE, 0x142u);
    // Each constant against the code the Direct3D 9 headers give its name.
    struct Row {
        // The constant as the code under test defines it; nCode is the same value written out by
        // hand.
        zR_DevResult nConstant;
        zR_DevResult nCode;
        const char* szName;
    };
    const std::vector<Row> vRows = {
        {ZR_DEV_OK, 0x00000000u, "D3D_OK"},
        {ZR_DEVERR_INVALIDCALL, 0x8876086Cu, "D3DERR_INVALIDCALL"},
        {ZR_DEVERR_OUTOFVIDEOMEMORY, 0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
        {ZR_DEVERR_OUTOFMEMORY, 0x8007000Eu, "E_OUTOFMEMORY"},
        {ZR_DEVERR_NOTAVAILABLE, 0x8876086Au, "D3DERR_NOTAVAILABLE"},
        {ZR_DEVERR_DEVICELOST, 0x88760868u, "D3DERR_DEVICELOST"},
        {ZR_DEVERR_DEVICENOTRESET, 0x88760869u, "D3DERR_DEVICENOTRESET"},
    };
    for (const Row& row : vRows) {
        EXPECT_EQ(row.nConstant, row.nCode) << row.szName;
        // Looked up by the written-out code, so a wrong constant and a wrong name fail separately.
        EXPECT_STREQ(GetDevResultName(row.nCode), row.szName) << std::hex << row.nCode;
    }
    // An unlisted code still gives a printable string, not null.
    EXPECT_STREQ(GetDevResultName(0x12345678u), "Unknown");
}

TEST(DeviceCodes, ColourChannelsAreClampedBeforeTheyBecomeBytes)
{
    struct Row {
        float fR, fG, fB, fA;
        std::uint32_t nColor;
    };
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    // The result is ordered alpha, red, green, blue, and fractions are cut off: 0.5 * 255 = 127.5
    // gives 0x7F, 0.1 * 255 = 25.5 gives 0x19. In the last row NaN becomes 0, and 2.0 and 1e30
    // both become 0xFF.
    const std::vector<Row> vRows = {
        {1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
        {0.0f, 0.0f, 0.0f, 1.0f, 0xFF000000u},
        {1.2f, 0.5f, -0.3f, 0.5f, 0x7FFF7F00u}, // 1.2 saturates instead of wrapping to 50
        {kNan, 2.0f, 0.1f, 1e30f, 0xFF00FF19u},
    };
    for (const Row& row : vRows)
        EXPECT_EQ(DevColorFromFloats(row.fR, row.fG, row.fB, row.fA), row.nColor) << std::hex << row.nColor;
}

class RecordingDeviceTest : public ::testing::Test {
protected:
    // bTarget chooses the usage and the pool together, so it also decides whether the texture
    // stands in the way of a reset: a render target does, a managed texture does not.
    zR_DevTexturePtr Texture(std::uint32_t nW, std::uint32_t nH, bool bTarget)
    {
        zR_DevTexturePtr pTexture;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function
        // returning void. After a failure the caller may get a null pointer.
        EXPECT_EQ(m_device.CreateTexture(nW, nH, 0, bTarget ? ZR_DEVUSAGE_RENDERTARGET : 0, zR_DevFormat::A8R8G8B8,
                                         bTarget ? zR_DevPool::Default : zR_DevPool::Managed, pTexture),
                  ZR_DEV_OK);
        return pTexture;
    }
    // Lives in the default pool, so it has to be released before a reset.
    zR_DevBufferPtr VertexBuffer(std::uint32_t nBytes)
    {
        zR_DevBufferPtr pBuffer;
        EXPECT_EQ(m_device.CreateVertexBuffer(nBytes, ZR_DEVUSAGE_DYNAMIC, ZR_DEVFVF_SPRITE, zR_DevPool::Default,
                                              pBuffer),
                  ZR_DEV_OK);
        return pBuffer;
    }

    // Built anew for each test, so loss, bindings and failure hooks do not carry over from one
    // test to the next.
    zR_RecordingDevice m_device{320, 200};
};

// LoseDevice(2) makes two level checks answer Lost: the one right after it and the one after the
// early reset. The third answers NotReset, and so does every later one here until a reset
// succeeds. The refused reset uses up none of the two.
TEST_F(RecordingDeviceTest, LossIsLostThenNotResetUntilAResetSucceeds)
{
    EXPECT_EQ(m_device.TestCooperativeLevel(), zR_DeviceState::Ok);
    m_device.LoseDevice(2);
    EXPECT_EQ(m_device.TestCooperativeLevel(), zR_DeviceState::Lost);
    // Too early: a lost device cannot be reset yet.
    EXPECT_FALSE(m_device.Reset(false, 320, 200));
    EXPECT_EQ(m_device.TestCooperativeLevel(), zR_DeviceState::Lost);
    EXPECT_EQ(m_device.TestCooperativeLevel(), zR_DeviceState::NotReset);
    EXPECT_EQ(m_device.TestCooperativeLevel(), zR_DeviceState::NotReset);
    // A present on a device that is not ready is not counted.
    m_device.Present();
    EXPECT_EQ(m_device.GetPresentCount(), 0);

    // The new size reaches both the back buffer, at four bytes a pixel, and the viewport.
    EXPECT_TRUE(m_device.Reset(false, 800, 600));
    EXPECT_EQ(m_device.TestCooperativeLevel(), zR_DeviceState::Ok);
    m_device.Present();
    EXPECT_EQ(m_device.GetPresentCount(), 1);
    EXPECT_EQ(m_device.GetBackBufferPixels().size(), 800u * 600u * 4u);
    EXPECT_EQ(m_device.GetViewport().width, 800u);
}

TEST_F(RecordingDeviceTest, ResetFailsWhileAnythingOfTheDefaultPoolIsHeld)
{
    // Each row holds something in vHeld or binds it to the device; fnRelease undoes the binding.
    struct Row {
        const char* szName;
        std::function<void(std::vector<std::shared_ptr<void>>&)> fnHold;
        std::function<void(std::vector<std::shared_ptr<void>>&)> fnRelease;
    };
    // For rows where vHeld is the only holder: clearing it is release enough.
    const auto nothing = [](auto&) {};
    const std::vector<Row> vRows = {
        {"render-target texture", [&](auto& v) { v.push_back(Texture(64, 64, true)); }, nothing},
        {"its level surface",
         [&](auto& v) {
             // The texture is a temporary and is gone after the next statement; the surface alone
             // must keep the reset from succeeding.
             zR_DevSurfacePtr pSurface;
             Texture(64, 64, true)->GetSurfaceLevel(0, pSurface);
             v.push_back(pSurface);
         },
         nothing},
        {"render target still set",
         [&](auto& v) {
             // The back buffer is saved as v[0] so that the release step can set it again.
             zR_DevSurfacePtr pBackBuffer;
             m_device.GetRenderTarget(0, pBackBuffer);
             v.push_back(pBackBuffer);
             zR_DevSurfacePtr pSurface;
             Texture(64, 64, true)->GetSurfaceLevel(0, pSurface);
             // Once the local pointer is gone, the device's own binding is what holds the
             // texture's surface.
             m_device.SetRenderTarget(0, pSurface);
         },
         [&](auto& v) {
             // Setting the back buffer makes the device let go of the texture's surface. The entry
             // was stored from a surface pointer, so the cast returns it to its own type.
             m_device.SetRenderTarget(0, std::static_pointer_cast<zR_DevSurface>(v[0]));
         }},
        {"render target still bound for sampling", [&](auto&) { m_device.SetTexture(0, Texture(8, 8, true)); },
         [&](auto&) { m_device.SetTexture(0, nullptr); }},
        {"dynamic vertex buffer", [&](auto& v) { v.push_back(VertexBuffer(96)); }, nothing},
        {"vertex buffer still the stream source", [&](auto&) { m_device.SetStreamSource(0, VertexBuffer(96), 0, 24); },
         [&](auto&) { m_device.SetStreamSource(0, nullptr, 0, 24); }},
        {"dynamic index buffer",
         [&](auto& v) {
             zR_DevBufferPtr pBuffer;
             m_device.CreateIndexBuffer(8, ZR_DEVUSAGE_DYNAMIC, zR_DevFormat::Index16, zR_DevPool::Default, pBuffer);
             v.push_back(pBuffer);
         },
         nothing},
        {"saved back buffer",
         [&](auto& v) {
             zR_DevSurfacePtr pSurface;
             m_device.GetRenderTarget(0, pSurface);
             v.push_back(pSurface);
         },
         nothing},
        {"open scene", [&](auto&) { m_device.BeginScene(); }, [&](auto&) { m_device.EndScene(); }},
    };
    // All rows share one device, so anything a row left behind would also make the following rows
    // fail.
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        std::vector<std::shared_ptr<void>> vHeld;
        row.fnHold(vHeld);
        EXPECT_FALSE(m_device.Reset(false, 320, 200));
        // A failed reset leaves the device waiting for one that can succeed.
        EXPECT_EQ(m_device.TestCooperativeLevel(), zR_DeviceState::NotReset);
        // Has to come before the clear, because the render-target row reads v[0].
        row.fnRelease(vHeld);
        vHeld.clear();
        // Zero although the device has a back buffer of its own: that one counts only while
        // someone outside holds it.
        EXPECT_EQ(m_device.GetLiveDefaultPoolCount(), 0);
        EXPECT_TRUE(m_device.Reset(false, 320, 200));
        EXPECT_EQ(m_device.TestCooperativeLevel(), zR_DeviceState::Ok);
    }
}

// A managed texture is not counted, so it may be held across the reset, and it keeps its size.
TEST_F(RecordingDeviceTest, ManagedTexturesSurviveAReset)
{
    const zR_DevTexturePtr pManaged = Texture(16, 16, false);
    EXPECT_EQ(m_device.GetLiveDefaultPoolCount(), 0);
    EXPECT_TRUE(m_device.Reset(true, 1024, 768));
    zR_DevSurfaceDesc desc;
    EXPECT_EQ(pManaged->GetLevelDesc(0, desc), ZR_DEV_OK);
    EXPECT_EQ(desc.width, 16);
}
// Copies into the start of the buffer through a lock of the whole of it. nBytes must not exceed
// the buffer's size, since nothing here checks it. A failed ASSERT leaves only this function; the
// calling test goes on.
void Fill(const zR_DevBufferPtr& pBuffer, const void* pData, std::size_t nBytes)
{
    void* pOut = nullptr;
    ASSERT_EQ(pBuffer->Lock(0, 0, &pOut, 0), ZR_DEV_OK);
    std::memcpy(pOut, pData, nBytes);
    ASSERT_EQ(pBuffer->Unlock(), ZR_DEV_OK);
}

TEST_F(RecordingDeviceTest, DrawsRecordWhatTheyReadAndTheStateTheyRanWith)
{
    const zR_DevVertex aVertices[4] = {{0, 0, 0, 0xFF0000FFu, 0, 0},
                                       {10, 0, 0, 0xFF00FF00u, 1, 0},
                                       {0, 10, 0, 0xFFFF0000u, 0, 1},
                                       {10, 10, 0, 0x80FFFFFFu, 1, 1}};
    // Two triangles sharing the edge between vertices 1 and 2.
    const std::uint16_t aIndices[6] = {0, 1, 2, 1, 3, 2};
    const zR_DevBufferPtr pVertices = VertexBuffer(sizeof aVertices);
    Fill(pVertices, aVertices, sizeof aVertices);
    zR_DevBufferPtr pIndices;
    ASSERT_EQ(m_device.CreateIndexBuffer(sizeof aIndices, ZR_DEVUSAGE_DYNAMIC, zR_DevFormat::Index16,
                                         zR_DevPool::Default, pIndices),
              ZR_DEV_OK);
    Fill(pIndices, aIndices, sizeof aIndices);
    const zR_DevTexturePtr pTexture = Texture(4, 4, false);

    // The stride of 24 is one vertex: five floats and a colour, four bytes each.
    m_device.SetStreamSource(0, pVertices, 0, 24);
    m_device.SetFVF(ZR_DEVFVF_SPRITE);
    m_device.SetIndices(pIndices);
    m_device.SetTexture(0, pTexture);
    m_device.SetRenderState(zR_DevRenderState::DestBlend, ZR_DEVBLEND_ONE);
    // Outside a scene nothing is drawn.
    EXPECT_EQ(m_device.DrawPrimitive(zR_DevPrimitive::TriangleList, 0, 1), ZR_DEVERR_INVALIDCALL);

    m_device.BeginScene();
    // Starts at vertex 1, so it reads vertices 1, 2 and 3. That is why the record below begins
    // with x = 10 and ends with colour 0x80FFFFFF.
    EXPECT_EQ(m_device.DrawPrimitive(zR_DevPrimitive::TriangleList, 1, 1), ZR_DEV_OK);
    // Vertex range 0 to 3, then two triangles from index 0, which is six indices.
    EXPECT_EQ(m_device.DrawIndexedPrimitive(zR_DevPrimitive::TriangleList, 0, 0, 4, 0, 2), ZR_DEV_OK);
    // A strip of one line reads two vertices.
    EXPECT_EQ(m_device.DrawPrimitive(zR_DevPrimitive::LineStrip, 0, 1), ZR_DEV_OK);
    // Past the end of the buffer.
    EXPECT_EQ(m_device.DrawPrimitive(zR_DevPrimitive::TriangleList, 2, 1), ZR_DEVERR_INVALIDCALL);
    // An index outside the vertex range.
    EXPECT_EQ(m_device.DrawIndexedPrimitive(zR_DevPrimitive::TriangleList, 0, 0, 3, 3, 1), ZR_DEVERR_INVALIDCALL);
    m_device.EndScene();

    // Refused calls are recorded too. The four are the draw outside the scene, the triangle, the
    // line strip and the draw past the end, so the triangle is entry 1.
    const std::vector<const zR_RecordedCall*> vDraws = m_device.FindCalls("DrawPrimitive");
    ASSERT_EQ(vDraws.size(), 4u);
    const zR_RecordedCall& triangles = *vDraws[1];
    ASSERT_EQ(triangles.vVertices.size(), 3u);
    EXPECT_EQ(triangles.vVertices[0].x, 10.0f);
    EXPECT_EQ(triangles.vVertices[2].color, 0x80FFFFFFu);
    EXPECT_EQ(triangles.nTexture, zR_RecordingDevice::GetId(pTexture.get()));
    // The states are indexed by the enum's value and kept with each draw.
    EXPECT_EQ(triangles.aRenderStates[static_cast<int>(zR_DevRenderState::DestBlend)], ZR_DEVBLEND_ONE);
    EXPECT_EQ(vDraws[2]->vVertices.size(), 2u);

    const std::vector<const zR_RecordedCall*> vIndexed = m_device.FindCalls("DrawIndexedPrimitive");
    ASSERT_EQ(vIndexed.size(), 2u);
    // An indexed draw records its vertex range once, four vertices, with the six indices beside
    // it.
    EXPECT_EQ(vIndexed[0]->vVertices.size(), 4u);
    EXPECT_EQ(vIndexed[0]->vIndices, std::vector<std::uint16_t>(aIndices, aIndices + 6));
    // The refused draw had a range of three vertices, 0 to 2, but its indices were 1, 3, 2.
    EXPECT_EQ(vIndexed[1]->result, ZR_DEVERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, BuffersLockWhole)
{
    const zR_DevBufferPtr pBuffer = VertexBuffer(96);
    EXPECT_EQ(pBuffer->GetSize(), 96u);
    void* pData = nullptr;
    EXPECT_EQ(pBuffer->Lock(0, 0, &pData, 0), ZR_DEV_OK);
    void* pAgain = nullptr;
    // A buffer can be locked once at a time, and the unlock after it must match: a second unlock
    // is refused as well.
    EXPECT_EQ(pBuffer->Lock(0, 0, &pAgain, 0), ZR_DEVERR_INVALIDCALL);
    EXPECT_EQ(pBuffer->Unlock(), ZR_DEV_OK);
    EXPECT_EQ(pBuffer->Unlock(), ZR_DEVERR_INVALIDCALL);
    // 90 + 10 = 100 runs past the 96 bytes. The buffer is unlocked by now, so the range alone is
    // the reason.
    EXPECT_EQ(pBuffer->Lock(90, 10, &pData, 0), ZR_DEVERR_INVALIDCALL);

    m_device.SetCreateFailure(zR_RecordedCreate::VertexBuffer, ZR_DEVERR_OUTOFVIDEOMEMORY);
    zR_DevBufferPtr pRefused;
    EXPECT_EQ(m_device.CreateVertexBuffer(96, ZR_DEVUSAGE_DYNAMIC, ZR_DEVFVF_SPRITE, zR_DevPool::Default, pRefused),
              ZR_DEVERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(pRefused, nullptr);
}

TEST_F(RecordingDeviceTest, TexturesLockWithAPitchOfFourBytesAPixel)
{
    const zR_DevTexturePtr pManaged = Texture(6, 3, false);
    zR_DevLockedRect locked;
    ASSERT_EQ(pManaged->LockRect(0, locked, ZR_DEVLOCK_DISCARD), ZR_DEV_OK);
    // Six pixels of four bytes, with no padding after the row.
    EXPECT_EQ(locked.pitch, 24);
    // Byte 5 is the second byte of the second pixel. It is read back after the unlock to show that
    // the lock gave access to the texture's own pixels.
    static_cast<std::uint8_t*>(locked.pBits)[5] = 42;
    EXPECT_EQ(pManaged->LockRect(0, locked, 0), ZR_DEVERR_INVALIDCALL);
    EXPECT_EQ(pManaged->UnlockRect(0), ZR_DEV_OK);
    EXPECT_EQ((*zR_RecordingDevice::GetPixels(pManaged.get()))[5], 42);

    // Render targets live in video memory; level 1 does not exist.
    zR_DevLockedRect refused;
    EXPECT_EQ(Texture(8, 8, true)->LockRect(0, refused, 0), ZR_DEVERR_INVALIDCALL);
    EXPECT_EQ(pManaged->LockRect(1, refused, 0), ZR_DEVERR_INVALIDCALL);
    // Level 0 exists and is unlocked here, so only this hook can make the next lock fail.
    m_device.SetLockFailure(true);
    EXPECT_EQ(pManaged->LockRect(0, refused, 0), ZR_DEVERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, CreationHooksRefuseSizesAndKinds)
{
    struct Row {
        const char* szName;
        std::uint32_t nWidth;
        std::uint32_t nHeight;
        bool bTarget;
        bool bRefuseNpot;
        // The kind of creation made to fail; Count stands for none.
        zR_RecordedCreate failKind;
        zR_DevResult expected;
    };
    const zR_RecordedCreate kNone = zR_RecordedCreate::Count;
    // A zero side and a side of 32768 are refused without any hook. The two kinds of failure
    // differ in reach: RenderTarget leaves managed textures alone.
    const std::vector<Row> vRows = {
        {"plain", 300, 200, false, false, kNone, ZR_DEV_OK},
        {"npot refused", 300, 200, false, true, kNone, ZR_DEVERR_INVALIDCALL},
        {"pot passes the npot hook", 512, 256, true, true, kNone, ZR_DEV_OK},
        {"zero side", 0, 4, false, false, kNone, ZR_DEVERR_INVALIDCALL},
        {"beyond the largest texture", 32768, 4, false, false, kNone, ZR_DEVERR_INVALIDCALL},
        {"every texture failing", 8, 8, false, false, zR_RecordedCreate::Texture, ZR_DEVERR_OUTOFVIDEOMEMORY},
        {"render targets failing", 8, 8, true, false, zR_RecordedCreate::RenderTarget, ZR_DEVERR_OUTOFVIDEOMEMORY},
        {"render-target failure spares managed textures", 8, 8, false, false, zR_RecordedCreate::RenderTarget,
         ZR_DEV_OK},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        // A new device for each row, so a hook set for one row cannot refuse the next.
        zR_RecordingDevice device(64, 64);
        device.SetRefuseNonPow2(row.bRefuseNpot);
        if (row.failKind != kNone)
            device.SetCreateFailure(row.failKind, ZR_DEVERR_OUTOFVIDEOMEMORY);
        zR_DevTexturePtr pTexture;
        EXPECT_EQ(device.CreateTexture(row.nWidth, row.nHeight, 0, row.bTarget ? ZR_DEVUSAGE_RENDERTARGET : 0,
                                       zR_DevFormat::A8R8G8B8,
                                       row.bTarget ? zR_DevPool::Default : zR_DevPool::Managed, pTexture),
                  row.expected);
        // The pointer is set exactly when the creation succeeded.
        EXPECT_EQ(pTexture != nullptr, row.expected == ZR_DEV_OK);
    }
}

TEST_F(RecordingDeviceTest, ClearFillsTheViewportAndReadBackCopiesTheTarget)
{
    const zR_DevTexturePtr pTarget = Texture(8, 4, true);
    zR_DevSurfacePtr pBackBuffer;
    m_device.GetRenderTarget(0, pBackBuffer);
    zR_DevSurfacePtr pSurface;
    ASSERT_EQ(pTarget->GetSurfaceLevel(0, pSurface), ZR_DEV_OK);
    // Setting a target also resets the viewport to the target's full size.
    ASSERT_EQ(m_device.SetRenderTarget(0, pSurface), ZR_DEV_OK);
    EXPECT_EQ(m_device.GetViewport().width, 8u);
    EXPECT_EQ(m_device.GetViewport().height, 4u);

    zR_DevViewport viewport;
    viewport.x = 4;
    // 4 + 5 = 9 is beyond the target's width of 8, so this viewport is refused. With width 4 it
    // just fits.
    viewport.width = 5;
    viewport.height = 4;
    EXPECT_EQ(m_device.SetViewport(viewport), ZR_DEVERR_INVALIDCALL);
    viewport.width = 4;
    viewport.height = 2;
    EXPECT_EQ(m_device.SetViewport(viewport), ZR_DEV_OK);
    // Only columns 4 to 7 of rows 0 and 1 are filled.
    m_device.Clear(ZR_DEVCLEAR_TARGET, 0x80112233u, 1.0f, 0);

    zR_DevSurfacePtr pCopy;
    // The target cannot be locked, so its pixels are read through a system-memory copy of the same
    // size.
    ASSERT_EQ(m_device.CreateOffscreenPlainSurface(8, 4, zR_DevFormat::A8R8G8B8, zR_DevPool::SystemMem, pCopy),
              ZR_DEV_OK);
    ASSERT_EQ(m_device.GetRenderTargetData(pSurface, pCopy), ZR_DEV_OK);
    zR_DevLockedRect locked;
    ASSERT_EQ(pCopy->LockRect(locked, ZR_DEVLOCK_READONLY), ZR_DEV_OK);
    EXPECT_EQ(locked.pitch, 32);
    const auto* pBits = static_cast<const std::uint8_t*>(locked.pBits);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool bCleared = x >= 4 && y < 2;
            // The colour 0x80112233 lies in memory as blue, green, red, alpha: 33 22 11 80. Pixels
            // outside the viewport are still the zeros the target started with.
            const std::uint8_t aExpected[4] = {static_cast<std::uint8_t>(bCleared ? 0x33 : 0),
                                               static_cast<std::uint8_t>(bCleared ? 0x22 : 0),
                                               static_cast<std::uint8_t>(bCleared ? 0x11 : 0),
                                               static_cast<std::uint8_t>(bCleared ? 0x80 : 0)};
            EXPECT_EQ(std::memcmp(pBits + y * 32 + x * 4, aExpected, 4), 0) << x << ", " << y;
        }
    }
    pCopy->UnlockRect();

    // Back to the back buffer: the whole of it is the viewport again.
    ASSERT_EQ(m_device.SetRenderTarget(0, pBackBuffer), ZR_DEV_OK);
    EXPECT_EQ(m_device.GetViewport().width, 320u);
    // Read-back needs matching sizes, a render target and a system-memory copy.
    EXPECT_EQ(m_device.GetRenderTargetData(pBackBuffer, pCopy), ZR_DEVERR_INVALIDCALL);
    // The sizes match and the destination is in system memory, so what fails here is the source,
    // which is no render target.
    EXPECT_EQ(m_device.GetRenderTargetData(pCopy, pCopy), ZR_DEVERR_INVALIDCALL);
    // A plain surface is no render target.
    EXPECT_EQ(m_device.SetRenderTarget(0, pCopy), ZR_DEVERR_INVALIDCALL);
}

// The depth goes 1, 2, 1, 0. An end without a begin is refused and does not take the depth below
// zero.
TEST_F(RecordingDeviceTest, ScenesNestAndMustBalance)
{
    EXPECT_EQ(m_device.EndScene(), ZR_DEVERR_INVALIDCALL);
    m_device.BeginScene();
    m_device.BeginScene();
    EXPECT_EQ(m_device.GetSceneDepth(), 2);
    EXPECT_EQ(m_device.EndScene(), ZR_DEV_OK);
    EXPECT_EQ(m_device.EndScene(), ZR_DEV_OK);
    EXPECT_EQ(m_device.GetSceneDepth(), 0);
}

TEST(RecordingDeviceLifetime, ObjectsMayOutliveTheDevice)
{
    zR_DevTexturePtr pTexture;
    {
        zR_RecordingDevice device(16, 16);
        device.CreateTexture(4, 4, 0, 0, zR_DevFormat::A8R8G8B8, zR_DevPool::Managed, pTexture);
        EXPECT_EQ(pTexture->GetDevice(), &device);
    }
    // Destroying the device clears the texture's link to it, so no pointer to a dead device is
    // left. The pixels belong to the texture and can still be locked.
    EXPECT_EQ(pTexture->GetDevice(), nullptr);
    zR_DevLockedRect locked;
    EXPECT_EQ(pTexture->LockRect(0, locked, 0), ZR_DEV_OK);
    EXPECT_EQ(pTexture->UnlockRect(0), ZR_DEV_OK);
}

TEST(RecordingDeviceLifetime, FirstDeviceMadeIsCurrentUntilDestroyed)
{
    // Holds only if no other device is alive in the process, so devices made by other tests must
    // be gone by now.
    ASSERT_EQ(zR_RenderDevice::GetCurrent(), nullptr);
    {
        zR_RecordingDevice first(8, 8);
        EXPECT_EQ(zR_RenderDevice::GetCurrent(), &first);
        EXPECT_EQ(first.GetRenderDevice(), &first);
        {
            zR_RecordingDevice second(8, 8);
            // The second device neither takes the place of the first nor clears it when it is
            // destroyed.
            EXPECT_EQ(zR_RenderDevice::GetCurrent(), &first);
        }
        EXPECT_EQ(zR_RenderDevice::GetCurrent(), &first);
    }
    EXPECT_EQ(zR_RenderDevice::GetCurrent(), nullptr);
}

} // namespace
