/*
 * Joins the drawable texture to the holder: Load lets the holder read the file, then copies its
 * sizes into the fields that the base class's geometry and hit tests use.
 */
#include "scene/textures/texture_impl.h"

void zR_Texture_Impl::RegisterKind(zR_ResHub& hub)
{
    hub.RegisterKind(
        ZR_RES_IMAGE_TEXTURE, []() -> zR_Resource* { return new zR_Texture_Impl(); },
        [](const zR_Resource& resource) { return dynamic_cast<const zR_Texture_Impl*>(&resource) != nullptr; });
}

bool zR_Texture_Impl::Load(const std::string& path)
{
    SetName(path);
    const bool bLoaded = LoadFromFile(path);
    // After a failed load the earlier sizes stay, 1 x 1 for a new texture, so GetUVRect still has
    // a divisor.
    if (bLoaded) {
        m_fWidth = m_fPicWidth;
        m_fHeight = m_fPicHeight;
        m_fTexWidth = m_fDevWidth;
        m_fTexHeight = m_fDevHeight;
    }
    return bLoaded;
}

bool zR_Texture_Impl::IsTransparentAt(int nX, int nY) const
{
    if (!m_pAlphaMask)
        return false;
    return BitMaskGetBit(m_pAlphaMask, nX, nY) == 0;
}

zR_DevTexturePtr zR_Texture_Impl::GetDeviceTexture(int) const
{
    return m_pDevTexture;
}
