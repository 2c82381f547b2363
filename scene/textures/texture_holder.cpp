/*
 * Turns decoded files, plain colours and pixels from memory into device textures. Each way of
 * making one ends in CreateDeviceTexture, which tries the exact size, then the padded one, and
 * records both the picture's size and the device's; the filling code then locks level 0, writes
 * rows by the pitch and unlocks. CreateSimple stands in between for textures not read from files
 * and makes their sides even first. Only file loading touches the alpha mask, which is built from
 * the decoded pixels and not from the device texture.
 */
#include "scene/textures/texture_holder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/files/file_manager.h"
#include "core/log.h"
#include "scene/textures/image_decode.h"

std::uint32_t NextPow2(std::uint32_t n)
{
    // Keeps a zero side zero, so the padded retry in CreateDeviceTexture cannot turn an empty size
    // into a real one.
    if (n == 0)
        return 0;
    std::uint32_t nPow = 2;
    // 100 climbs through 2, 4 and so on to 128. The second condition stops at the top bit: another
    // shift would give 0, and the loop would never end for a larger n.
    while (nPow < n && nPow < 0x80000000u)
        nPow <<= 1;
    return nPow;
}

namespace {

// Rounds an odd size up; textures made by the program always have even sides.
int MakeEven(int n)
{
    return (n & 1) != 0 ? n + 1 : n;
}

// Copies rows of nRowBytes into the locked level, each at the start of its row.
void CopyRows(const zR_DevLockedRect& locked, const std::uint8_t* pPixels, std::size_t nRowBytes, int nRows)
{
    // The pitch may be larger than nRowBytes, so source and target advance by different steps.
    // Bytes past nRowBytes in a row are left as they were. The locked level must have at least
    // nRows rows.
    auto* pOut = static_cast<std::uint8_t*>(locked.pBits);
    for (int y = 0; y < nRows; ++y)
        std::memcpy(pOut + static_cast<std::size_t>(y) * locked.pitch, pPixels + y * nRowBytes, nRowBytes);
}

} // namespace

zR_TexImpl_Impl::~zR_TexImpl_Impl()
{
    m_pDevTexture.reset();
    // The mask is owned through a raw pointer, so a copied holder would delete it a second time.
    BitMaskDelete(m_pAlphaMask);
}

zR_DevResult zR_TexImpl_Impl::CreateDeviceTexture(int nWidth, int nHeight, std::uint32_t nUsage, zR_DevPool pool,
                                                  std::uint32_t& nPaddedWidth, std::uint32_t& nPaddedHeight)
{
    zR_RenderDevice* pDevice = zR_RenderDevice::GetCurrent();
    const auto nW = static_cast<std::uint32_t>(nWidth);
    const auto nH = static_cast<std::uint32_t>(nHeight);
    // Set before the device check, because callers print the padded size in their error message
    // whatever the reason for the failure.
    nPaddedWidth = NextPow2(nW);
    nPaddedHeight = NextPow2(nH);
    if (!pDevice)
        return ZR_DEVERR_INVALIDCALL;
    zR_DevResult result = pDevice->CreateTexture(nW, nH, 0, nUsage, zR_DevFormat::A8R8G8B8, pool, m_pDevTexture);
    if (!DevSucceeded(result))
        result = pDevice->CreateTexture(nPaddedWidth, nPaddedHeight, 0, nUsage, zR_DevFormat::A8R8G8B8, pool,
                                        m_pDevTexture);
    // Success without a texture is turned into an error here, so callers may use m_pDevTexture
    // unchecked after a good result.
    if (!DevSucceeded(result) || !m_pDevTexture) {
        m_pDevTexture.reset();
        return DevSucceeded(result) ? ZR_DEVERR_INVALIDCALL : result;
    }
    // Asked of the texture itself, since either attempt may have made it: a 100 x 60 picture can
    // have 100 x 60 or 128 x 64 behind it.
    zR_DevSurfaceDesc desc;
    m_pDevTexture->GetLevelDesc(0, desc);
    m_fPicWidth = static_cast<float>(nWidth);
    m_fPicHeight = static_cast<float>(nHeight);
    m_fDevWidth = static_cast<float>(desc.width);
    m_fDevHeight = static_cast<float>(desc.height);
    return ZR_DEV_OK;
}

bool zR_TexImpl_Impl::LoadFromFile(const std::string& path)
{
    if (!zR_RenderDevice::GetCurrent())
        return false;

    zR_ImageHelper::SImageFile image;
    zR_ImageHelper::ReadPngOrJpeg(path, image, &m_bFromJpeg);
    if (image.m_vPixels.empty()) {
        // A file that was read but not decoded has had its own line already.
        if (image.m_sFileName.empty())
            LogPrintf("Error: texture could not find \"%s\" file!", path.c_str());
        else
            LogPrintf("Error: texture \"%s\" could not be loaded from \"%s\"!", path.c_str(),
                      image.m_sFileName.c_str());
        return false;
    }

    std::uint32_t nPaddedWidth = 0;
    std::uint32_t nPaddedHeight = 0;
    const zR_DevResult result = CreateDeviceTexture(image.m_nWidth, image.m_nHeight, 0, zR_DevPool::Managed,
                                                    nPaddedWidth, nPaddedHeight);
    if (!DevSucceeded(result)) {
        LogPrintf("Error: could not load \"%s\" texture. Size: %d x %d. Error: %s", path.c_str(),
                  static_cast<int>(nPaddedWidth), static_cast<int>(nPaddedHeight), GetDevResultName(result));
        return false;
    }

    zR_DevLockedRect locked;
    const zR_DevResult lockResult = m_pDevTexture->LockRect(0, locked, ZR_DEVLOCK_DISCARD);
    if (!DevSucceeded(lockResult)) {
        // An unfilled texture would draw garbage: better none at all.
        LogPrintf("Error: could not lock \"%s\" texture. Error: %s", path.c_str(), GetDevResultName(lockResult));
        m_pDevTexture.reset();
        return false;
    }
    const std::size_t nRowBytes = static_cast<std::size_t>(image.m_nWidth) * 4;
    // One block copy is right only when rows follow each other without gaps. A picture 100 wide
    // has rows of 400 bytes; with a pitch of 512 a single copy would shear it, so it goes row by
    // row.
    if (static_cast<std::size_t>(locked.pitch) == nRowBytes && m_fDevHeight == m_fPicHeight)
        std::memcpy(locked.pBits, image.m_vPixels.data(), static_cast<std::size_t>(image.m_nSize));
    else
        CopyRows(locked, image.m_vPixels.data(), nRowBytes, image.m_nHeight);
    m_pDevTexture->UnlockRect(0);

    if (!m_bFromJpeg) {
        BuildAlphaMask(image.m_vPixels.data(), image.m_nWidth, image.m_nHeight);
    } else {
        // A mask left from an earlier load would make the opaque picture transparent in hit tests.
        BitMaskDelete(m_pAlphaMask);
        m_pAlphaMask = nullptr;
    }
    return true;
}

void zR_TexImpl_Impl::BuildAlphaMask(const std::uint8_t* pPixels, int nWidth, int nHeight)
{
    // A mask of the same size is kept and reused; the loop below rewrites each of its bits, so
    // nothing of the old picture remains.
    if (m_pAlphaMask && (m_pAlphaMask->width != nWidth || m_pAlphaMask->height != nHeight)) {
        BitMaskDelete(m_pAlphaMask);
        m_pAlphaMask = nullptr;
    }
    if (!m_pAlphaMask)
        m_pAlphaMask = BitMaskCreate(nWidth, nHeight);
    if (!m_pAlphaMask)
        return;
    for (int y = 0; y < nHeight; ++y) {
        const std::uint8_t* pRow = pPixels + static_cast<std::size_t>(y) * nWidth * 4;
        // Alpha is the fourth byte of a pixel. Any value but 0 counts as solid, so even a barely
        // visible pixel with alpha 1 can be hit.
        for (int x = 0; x < nWidth; ++x)
            BitMaskSetBit(m_pAlphaMask, x, y, pRow[x * 4 + 3] != 0 ? 1 : 0);
    }
}

bool zR_TexImpl_Impl::CreateSimple(int& nWidth, int& nHeight, std::uint32_t nUsage, zR_DevPool pool)
{
    // The sizes are references so that the caller sees the rounded values: 33 comes back as 34.
    nWidth = MakeEven(nWidth);
    nHeight = MakeEven(nHeight);
    // Let go before the new one is made, so a failure leaves no texture rather than the old
    // picture.
    m_pDevTexture.reset();
    std::uint32_t nPaddedWidth = 0;
    std::uint32_t nPaddedHeight = 0;
    const zR_DevResult result = CreateDeviceTexture(nWidth, nHeight, nUsage, pool, nPaddedWidth, nPaddedHeight);
    if (DevSucceeded(result))
        return true;
    LogPrintf("Error: could not create texture. Size: %d x %d. Error: %s", static_cast<int>(nPaddedWidth),
              static_cast<int>(nPaddedHeight), GetDevResultName(result));
    return false;
}

bool zR_TexImpl_Impl::CreateFilled(int nWidth, int nHeight, const float* pColor)
{
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    if (!CreateSimple(nWidth, nHeight, 0, zR_DevPool::Managed))
        return false;
    zR_DevLockedRect locked;
    if (!DevSucceeded(m_pDevTexture->LockRect(0, locked, ZR_DEVLOCK_DISCARD)))
        return true;
    const auto nTexWidth = static_cast<std::size_t>(m_fDevWidth);
    const auto nTexHeight = static_cast<std::size_t>(m_fDevHeight);
    auto* pBits = static_cast<std::uint8_t*>(locked.pBits);
    if (!pColor) {
        for (std::size_t y = 0; y < nTexHeight; ++y)
            std::memset(pBits + y * locked.pitch, 0, nTexWidth * 4);
    } else {
        // The test is negated so that NaN also ends as 0 instead of reaching the cast. 0.5 gives
        // 127.5, stored as 127.
        const auto channel = [](float fValue) {
            // Truncated like the device's own conversion; out-of-range values saturate.
            if (!(fValue > 0.0f))
                return std::uint8_t{0};
            return fValue >= 1.0f ? std::uint8_t{255} : static_cast<std::uint8_t>(fValue * 255.0f);
        };
        // The colour comes as r, g, b, while A8R8G8B8 lies in memory as blue, green, red, alpha,
        // hence the reversed indices.
        const std::uint8_t aBgra[4] = {channel(pColor[2]), channel(pColor[1]), channel(pColor[0]), 255};
        for (int y = 0; y < nHeight; ++y) {
            std::uint8_t* pRow = pBits + static_cast<std::size_t>(y) * locked.pitch;
            for (std::size_t x = 0; x < nTexWidth; ++x)
                std::memcpy(pRow + x * 4, aBgra, 4);
        }
    }
    m_pDevTexture->UnlockRect(0);
    return true;
}

bool zR_TexImpl_Impl::CreateRenderTarget(int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    return CreateSimple(nWidth, nHeight, ZR_DEVUSAGE_RENDERTARGET, zR_DevPool::Default);
}

bool zR_TexImpl_Impl::UpdateFromPixels(const std::uint8_t* pPixels, int nWidth, int nHeight)
{
    // Whatever does not fit the present texture is handed on, including null pixels and bad sizes,
    // which CreateFromPixels deals with. Odd sides go there too, as their extra column or row
    // needs clearing.
    if (!m_pDevTexture || !pPixels || nWidth <= 0 || nHeight <= 0 || (nWidth & 1) != 0 || (nHeight & 1) != 0 ||
        static_cast<float>(nWidth) != m_fPicWidth || static_cast<float>(nHeight) != m_fPicHeight)
        return CreateFromPixels(pPixels, nWidth, nHeight);
    // Not discarded: the padding keeps the transparent black it was made with.
    zR_DevLockedRect locked;
    const zR_DevResult lockResult = m_pDevTexture->LockRect(0, locked, 0);
    if (!DevSucceeded(lockResult)) {
        LogPrintf("Error: could not lock texture. Size: %d x %d. Error: %s", nWidth, nHeight,
                  GetDevResultName(lockResult));
        // With no texture held, the next update takes the CreateFromPixels path and makes a new
        // one.
        m_pDevTexture.reset();
        return false;
    }
    CopyRows(locked, pPixels, static_cast<std::size_t>(nWidth) * 4, nHeight);
    m_pDevTexture->UnlockRect(0);
    return true;
}

bool zR_TexImpl_Impl::CreateFromPixels(const std::uint8_t* pPixels, int nWidth, int nHeight)
{
    // A zero or negative side goes on to the device as zero, whose refusal is
    // the logged error.
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);
    if (!pPixels && nWidth > 0 && nHeight > 0) {
        m_pDevTexture.reset();
        return false;
    }
    // Kept apart from nWidth and nHeight, which still describe the source. Pixels 33 wide have
    // rows of 132 bytes even though the picture becomes 34 wide; stepping by 136 would slant the
    // image.
    int nEvenWidth = nWidth;
    int nEvenHeight = nHeight;
    if (!CreateSimple(nEvenWidth, nEvenHeight, 0, zR_DevPool::Managed))
        return false;
    zR_DevLockedRect locked;
    const zR_DevResult lockResult = m_pDevTexture->LockRect(0, locked, ZR_DEVLOCK_DISCARD);
    if (!DevSucceeded(lockResult)) {
        LogPrintf("Error: could not lock texture. Size: %d x %d. Error: %s", nEvenWidth, nEvenHeight,
                  GetDevResultName(lockResult));
        m_pDevTexture.reset();
        return false;
    }
    auto* pBits = static_cast<std::uint8_t*>(locked.pBits);
    const auto nTexWidth = static_cast<std::size_t>(m_fDevWidth);
    // The discarding lock leaves the contents undefined, so everything is cleared before the copy.
    // This gives the padding and the column or row added by rounding their transparent black,
    // which UpdateFromPixels later relies on.
    for (std::size_t y = 0; y < static_cast<std::size_t>(m_fDevHeight); ++y)
        std::memset(pBits + y * locked.pitch, 0, nTexWidth * 4);
    CopyRows(locked, pPixels, static_cast<std::size_t>(nWidth) * 4, nHeight);
    m_pDevTexture->UnlockRect(0);
    return true;
}
