/*
 * Holds what generated textures share: an owned hit mask and an optional pair of rectangles
 * overriding the centred defaults. Create() hands out the concrete class through this base.
 */
#include "scene/textures/generated_texture.h"

#include <new>

#include "scene/textures/generated_texture_impl.h"

std::shared_ptr<zR_GeneratedTexture> zR_GeneratedTexture::Create()
{
    zR_GeneratedTexture* pTexture = new (std::nothrow) zR_GeneratedTexture_Impl();
    return std::shared_ptr<zR_GeneratedTexture>(pTexture);
}

zR_GeneratedTexture::~zR_GeneratedTexture()
{
    BitMaskDelete(m_pHitMask);
}

bool zR_GeneratedTexture::IsTransparentAt(int nX, int nY) const
{
    if (!m_pHitMask)
        return false;
    return BitMaskGetBit(m_pHitMask, nX, nY) == 0;
}

void zR_GeneratedTexture::SetAlphaMask(BitMask* pMask)
{
    // Setting the current mask again must do nothing, or the delete below would free the mask
    // about to be kept.
    if (pMask == m_pHitMask)
        return;
    BitMaskDelete(m_pHitMask);
    m_pHitMask = pMask;
}

void zR_GeneratedTexture::SetFrameRects(const zR_Rect& frame, const zR_Rect& content)
{
    m_bFrameRectsSet = true;
    m_frameRect = frame;
    m_contentRect = content;
}

zR_Rect zR_GeneratedTexture::GetFrameRect(int nFrame) const
{
    // Once set, the one rectangle answers for every frame number.
    return m_bFrameRectsSet ? m_frameRect : zR_Texture::GetFrameRect(nFrame);
}

zR_Rect zR_GeneratedTexture::GetContentRect(int nFrame) const
{
    return m_bFrameRectsSet ? m_contentRect : zR_Texture::GetFrameRect(nFrame);
}
