/*
 * Decodes the pictures and masks that puzzle pieces are cut from. A picture keeps four bytes per
 * pixel, a mask only the alpha byte. Registering a mask does not touch its file; the first call
 * that needs its size or alpha does.
 */
#include "game/kinds/puzzle_mask.h"

#include <map>

#include "core/log.h"
#include "scene/textures/image_decode.h"

namespace {

std::map<std::string, zA_PuzzleMaskPtr>& MaskCache()
{
    static std::map<std::string, zA_PuzzleMaskPtr> s_mMasks;
    return s_mMasks;
}

bool ReadPicture(const std::string& sPath, zR_ImageHelper::SImageFile& image)
{
    if (zR_ImageHelper::ReadPngOrJpeg(sPath, image))
        return true;
    LogPrintf("Error: texture could not find \"%s\" file!", sPath.c_str());
    return false;
}

} // namespace

zA_PuzzleRes::~zA_PuzzleRes() = default;

bool zA_PuzzleRes::Load(const std::string& path)
{
    zR_ImageHelper::SImageFile image;
    if (!ReadPicture(path, image))
        return false;
    m_nWidth = static_cast<uint32_t>(image.m_nWidth);
    m_nHeight = static_cast<uint32_t>(image.m_nHeight);
    // Makes the buffer match the stored size exactly, so a 3 by 2 picture has 24 bytes and can be
    // indexed by width and height.
    image.m_vPixels.resize(static_cast<std::size_t>(m_nWidth) * m_nHeight * 4);
    m_vPixels = std::move(image.m_vPixels);
    return true;
}

zA_PuzzleMask::~zA_PuzzleMask() = default;

bool zA_PuzzleMask::EnsureLoaded()
{
    if (m_bLoaded)
        return true;
    zR_ImageHelper::SImageFile image;
    // A failed read leaves m_bLoaded false, so the next call tries the file again.
    if (!ReadPicture(m_sPath, image))
        return false;
    m_nWidth = static_cast<uint32_t>(image.m_nWidth);
    m_nHeight = static_cast<uint32_t>(image.m_nHeight);
    m_vData.resize(static_cast<std::size_t>(m_nWidth) * m_nHeight);
    for (std::size_t i = 0; i < m_vData.size(); ++i)
        m_vData[i] = image.m_vPixels[i * 4 + 3];
    m_bLoaded = true;
    return true;
}

uint32_t zA_PuzzleMask::GetWidth()
{
    EnsureLoaded();
    return m_nWidth;
}

uint32_t zA_PuzzleMask::GetHeight()
{
    EnsureLoaded();
    return m_nHeight;
}

std::uint8_t zA_PuzzleMask::GetAlpha(uint32_t nX, uint32_t nY)
{
    EnsureLoaded();
    // A mask that could not be decoded has size 0 by 0, so every coordinate ends here.
    if (nX >= m_nWidth || nY >= m_nHeight)
        return 0;
    return m_vData[nX + static_cast<std::size_t>(nY) * m_nWidth];
}

bool LoadPuzzleMask(const std::string& sPath)
{
    if (sPath.empty())
        return false;
    // Whoever still holds the old mask keeps it alive; only later lookups get the new one.
    MaskCache()[sPath] = std::make_shared<zA_PuzzleMask>(sPath);
    return true;
}

zA_PuzzleMaskPtr GetPuzzleMask(const std::string& sPath)
{
    const auto it = MaskCache().find(sPath);
    return it == MaskCache().end() ? nullptr : it->second;
}

void ClearPuzzleMasks()
{
    MaskCache().clear();
}
