/*
 * Cuts one piece out of a shared picture and makes it a texture of its own. LoadResource takes the
 * decoded picture from the resource hub, or loads and registers it. LoadGraphic then needs that
 * picture and a registered mask: it takes colours from the one and alpha from the other, and fills
 * a hit mask alongside. Each failing step returns before the base class's version of the method is
 * called.
 */
#include "game/kinds/puzzle.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/data/data_table.h"
#include "core/maths/bit_mask.h"
#include "core/res_hub.h"
#include "scene/render/render.h"
#include "scene/textures/generated_texture.h"

zA_Puzzle::zA_Puzzle()
{
    Init();
}

zA_Puzzle::~zA_Puzzle()
{
    UnloadGraphic();
    zR_Object::UnloadResource();
    m_pPicture.reset();
    m_pTexture.reset();
}

zR_TexturePtr zA_Puzzle::GetTexture()
{
    return m_pTexture;
}

void zA_Puzzle::Load(const zR_DataTable& table)
{
    zR_Object::Load(table);
    table.ReadString("mask", m_sMask);
    table.ReadInt("offset_x", m_nOffsetX);
    table.ReadInt("offset_y", m_nOffsetY);
    // Below 1 becomes 1; so does a scale that is not a number at all.
    if (table.ReadFloat("mask_scale_x", m_fMaskScaleX) && !(m_fMaskScaleX >= 1.0f))
        m_fMaskScaleX = 1.0f;
    if (table.ReadFloat("mask_scale_y", m_fMaskScaleY) && !(m_fMaskScaleY >= 1.0f))
        m_fMaskScaleY = 1.0f;
}

void zA_Puzzle::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    table.WriteString("mask", m_sMask);
    table.WriteInt("offset_x", m_nOffsetX);
    table.WriteInt("offset_y", m_nOffsetY);
    table.WriteFloat("mask_scale_x", m_fMaskScaleX, 1.0f);
    table.WriteFloat("mask_scale_y", m_fMaskScaleY, 1.0f);
}

std::string zA_Puzzle::GetTypeName() const
{
    return "puzzle";
}

bool zA_Puzzle::ContainsPoint(float fX, float fY, const zR_DrawState& state)
{
    // An input rectangle that was set takes precedence over the pixel test, and without a texture
    // there are no pixels to test.
    if (m_bInputRectInit || !m_pTexture)
        return zR_Object::ContainsPoint(fX, fY, state);
    return m_pTexture->HitTest(fX, fY, state);
}

void zA_Puzzle::Init()
{
    zR_Object::Init();
    // Only the data fields return to their defaults; a picture or texture already held is kept.
    m_nOffsetX = 0;
    m_nOffsetY = 0;
    m_sMask.clear();
    m_fMaskScaleX = 1.0f;
    m_fMaskScaleY = 1.0f;
}

void zA_Puzzle::LoadResource()
{
    if (m_bResourceLoaded)
        return;
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    if (!pHub)
        return;
    const std::string sKey = PictureKey(m_sRes);
    // The cast gives null both for an unknown key and for a resource of another type, and in
    // either case the picture is loaded here.
    m_pPicture = std::dynamic_pointer_cast<zA_PuzzleRes>(pHub->FindResource(sKey));
    if (!m_pPicture) {
        auto pPicture = std::make_shared<zA_PuzzleRes>();
        // A picture that did not load is not cached: the next piece tries again.
        if (!pPicture->Load(m_sRes))
            return;
        m_pPicture = std::dynamic_pointer_cast<zA_PuzzleRes>(pHub->AddResource(sKey, pPicture));
        if (!m_pPicture)
            return;
    }
    zR_Object::LoadResource();
}

void zA_Puzzle::LoadGraphic()
{
    if (m_bGraphicLoaded || !m_bResourceLoaded || !m_pPicture)
        return;
    const zA_PuzzleMaskPtr pMask = GetPuzzleMask(m_sMask);
    if (!pMask || !pMask->EnsureLoaded())
        return;
    const float fWidth = static_cast<float>(pMask->GetWidth()) * m_fMaskScaleX;
    const float fHeight = static_cast<float>(pMask->GetHeight()) * m_fMaskScaleY;
    // A region wider or higher than the picture lies outside it; checked
    // before the cast, which an infinite scale would overflow.
    if (!(fWidth < static_cast<float>(m_pPicture->GetWidth()) + 1.0f) ||
        !(fHeight < static_cast<float>(m_pPicture->GetHeight()) + 1.0f))
        return;
    // The cast drops the fraction: a mask 50 wide at scale 1.25 gives 62.5 and so a piece 62 wide.
    const int64_t nWidth = static_cast<int64_t>(fWidth);
    const int64_t nHeight = static_cast<int64_t>(fHeight);
    // Negative offsets would read before the picture.
    if (m_nOffsetX < 0 || m_nOffsetY < 0 || nWidth <= 0 || nHeight <= 0 ||
        m_nOffsetX + nWidth > static_cast<int64_t>(m_pPicture->GetWidth()) ||
        m_nOffsetY + nHeight > static_cast<int64_t>(m_pPicture->GetHeight()))
        return;

    const int nW = static_cast<int>(nWidth);
    const int nH = static_cast<int>(nHeight);
    // This is a raw pointer, so the exit below, where no texture could be made, has to delete it
    // by hand.
    BitMask* pHitMask = BitMaskCreate(nW, nH);
    if (!pHitMask)
        return;
    std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(nW) * nH * 4, 0);
    const std::vector<std::uint8_t>& vPicture = m_pPicture->GetPixels();
    const std::size_t nPictureWidth = m_pPicture->GetWidth();
    // The size check above proved the mask at least one pixel wide and high, so these subtractions
    // cannot wrap around.
    const uint32_t nMaskRight = pMask->GetWidth() - 1;
    const uint32_t nMaskBottom = pMask->GetHeight() - 1;
    for (int i = 0; i < nH; ++i) {
        // Maps an output row back to its mask row: at scale 2, rows 4 and 5 both read mask row 2.
        // The minimum keeps a rounded quotient from passing the last row.
        const uint32_t nMy = std::min(static_cast<uint32_t>(static_cast<float>(i) / m_fMaskScaleY), nMaskBottom);
        for (int j = 0; j < nW; ++j) {
            const uint32_t nMx = std::min(static_cast<uint32_t>(static_cast<float>(j) / m_fMaskScaleX), nMaskRight);
            // The picture is read at mask coordinates, so it is enlarged together with the mask:
            // with offset_x 10 and scale 2, output column 6 reads picture column 13.
            const std::size_t nSource = (m_nOffsetX + nMx) + nPictureWidth * (m_nOffsetY + nMy);
            std::uint8_t* pOut = &vPixels[(static_cast<std::size_t>(i) * nW + j) * 4];
            std::copy_n(&vPicture[nSource * 4], 4, pOut);
            // The mask's alpha replaces the picture's own, which was copied with the colours.
            pOut[3] = pMask->GetAlpha(nMx, nMy);
            if (pOut[3] != 0)
                BitMaskSetBit(pHitMask, j, i, 1);
        }
    }

    std::shared_ptr<zR_GeneratedTexture> pTexture = zR_GeneratedTexture::Create();
    if (!pTexture) {
        BitMaskDelete(pHitMask);
        return;
    }
    pTexture->CreateFromPixels(vPixels.data(), nW, nH);
    pTexture->SetAlphaMask(pHitMask);
    // Assigned only once the new texture is complete, so every early return above leaves the
    // previous one in place.
    m_pTexture = pTexture;
    zR_Object::LoadGraphic();
}

void zA_Puzzle::UnloadGraphic()
{
    // The texture stays until the next composition replaces it.
    zR_Object::UnloadGraphic();
}

void zA_Puzzle::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    if (pRender && m_pTexture)
        pRender->DrawSprite(m_pTexture, state);
}
