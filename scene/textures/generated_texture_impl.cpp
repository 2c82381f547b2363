/*
 * Joins the two bases: the holder builds the device texture, and its sizes are then copied into
 * the fields of the texture interface. The copy follows only a successful build.
 */
#include "scene/textures/generated_texture_impl.h"

bool zR_GeneratedTexture_Impl::Create(int nWidth, int nHeight, const float* pColor)
{
    if (!CreateFilled(nWidth, nHeight, pColor))
        return false;
    TakeHolderSizes();
    return true;
}

bool zR_GeneratedTexture_Impl::CreateFromPixels(const std::uint8_t* pPixels, int nWidth, int nHeight)
{
    // The qualified name is needed: a plain CreateFromPixels would call this override again
    // without end.
    if (!zR_TexImpl_Impl::CreateFromPixels(pPixels, nWidth, nHeight))
        return false;
    TakeHolderSizes();
    return true;
}

bool zR_GeneratedTexture_Impl::UpdatePixels(const std::uint8_t* pPixels, int nWidth, int nHeight)
{
    if (!zR_TexImpl_Impl::UpdateFromPixels(pPixels, nWidth, nHeight))
        return false;
    TakeHolderSizes();
    return true;
}

bool zR_GeneratedTexture_Impl::Load(const std::string&)
{
    return true;
}

zR_DevTexturePtr zR_GeneratedTexture_Impl::GetDeviceTexture(int) const
{
    // There is a single picture, so the frame number is ignored.
    return m_pDevTexture;
}

void zR_GeneratedTexture_Impl::TakeHolderSizes()
{
    m_fWidth = m_fPicWidth;
    m_fHeight = m_fPicHeight;
    m_fTexWidth = m_fDevWidth;
    m_fTexHeight = m_fDevHeight;
}
