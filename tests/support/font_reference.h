// The text renderer in its plainest form, as the pixels are defined: every
// glyph loaded from the face again for the measuring, the line widths and
// each of the three passes, a new stroker for every stroked glyph, each
// bitmap blended straight from FreeType's slot. The font's own renderer,
// which loads and strokes each glyph once, must give the same bytes.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "core/files/file_mode.h"
#include "scene/text/font.h"
#include "scene/text/font_library.h"
#include "scene/text/glyph_run.h"
#include "scene/text/text_blend.h"
#include "scene/textures/image_decode.h"

namespace font_reference {

// Code 0 and codes the face lacks, for which FreeType gives index 0, count as no glyph; the
// callers then fall back to the entry's picture.
inline bool HasGlyph(FT_Face pFace, const zR_GlyphEntry& entry)
{
    return entry.nCode != 0 && FT_Get_Char_Index(pFace, entry.nCode) != 0;
}

inline int AdvanceIn(FT_Face pFace, const zR_GlyphEntry& entry)
{
    if (!pFace)
        return 0;
    if (HasGlyph(pFace, entry)) {
        // Loading overwrites the face's single glyph slot, so the advance is read at once and
        // nothing loaded earlier may be relied on afterwards.
        if (FT_Load_Char(pFace, entry.nCode, FT_LOAD_NO_HINTING) != 0)
            return 0;
        // Metrics are in 1/64 pixel and the fraction is dropped: 650 gives 10 pixels.
        return static_cast<int>(pFace->glyph->metrics.horiAdvance / 64);
    }
    return entry.pPicture ? entry.pPicture->m_nWidth : 0;
}

// Looks up the face of the given style for each call and keeps no state. A null face measures as 0
// here, where Tracker would stay with the last face it had.
class Measure : public zR_GlyphMeasure {
public:
    explicit Measure(const zR_Font& font) : m_font(font) {}
    bool HasFace(int nStyle) const override { return m_font.HasFace(nStyle); }
    int Advance(const zR_GlyphEntry& entry, int nStyle) const override
    {
        return AdvanceIn(m_font.GetFace(nStyle), entry);
    }

private:
    const zR_Font& m_font;
};

// Follows the style changes along a run. What it returns depends on the entries seen before, so
// the width count and each pass start with a new one and feed it the entries in the same order.
class Tracker {
public:
    Tracker(const zR_Font& font, int nDefaultStyle)
        : m_font(font), m_nDefaultStyle(nDefaultStyle), m_pFace(font.GetFace(nDefaultStyle))
    {
    }
    FT_Face For(const zR_GlyphEntry& entry)
    {
        // A style of -1 means the entry has none of its own and takes the text's default.
        const int nStyle = entry.nStyle == -1 ? m_nDefaultStyle : entry.nStyle;
        if (nStyle != m_nStyle) {
            // Noted even when the style has no face, so the failed lookup is not repeated for each
            // entry. The last good face stays: style 0, then a style 2 without a face, goes on
            // with the face of style 0.
            m_nStyle = nStyle;
            if (FT_Face pFace = m_font.GetFace(nStyle))
                m_pFace = pFace;
        }
        return m_pFace;
    }

private:
    const zR_Font& m_font;
    int m_nDefaultStyle;
    // Differs from the -1 mark and from the styles 0 to 3, so the first entry is looked up.
    int m_nStyle = -2;
    FT_Face m_pFace;
};

inline void Blend(zR_PixelBlock& block, const FT_Bitmap& bitmap, int nX, int nY, float fR, float fG, float fB,
                  float fAlpha)
{
    // Blank glyphs such as a space may have no buffer, and the coverage is read as one byte per
    // pixel, which only the gray mode gives.
    if (!bitmap.buffer || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    const int nPitch = bitmap.pitch;
    const std::uint8_t* pRows = bitmap.buffer;
    // With a negative pitch the buffer begins at the bottom row, so the pointer is moved to the
    // top one: pitch -16 and 10 rows move it 144 bytes forward. The pitch is passed on negative,
    // so adding it still leads one row down.
    if (nPitch < 0)
        pRows -= static_cast<std::ptrdiff_t>(nPitch) * (static_cast<int>(bitmap.rows) - 1);
    BlendCoverage(block, nX, nY, pRows, static_cast<int>(bitmap.rows), static_cast<int>(bitmap.width), nPitch, fR, fG,
                  fB, fAlpha);
}

inline void BlendStroked(FT_Library pLibrary, FT_Face pFace, zR_PixelBlock& block, int nOutlineSize, int nPenX,
                         int nBaseline, float fR, float fG, float fB, float fAlpha)
{
    FT_Glyph pGlyph = nullptr;
    // Works on a copy, so the outline in the face's slot stays whole for a BlendRendered that
    // follows.
    if (FT_Get_Glyph(pFace->glyph, &pGlyph) != 0)
        return;
    FT_Stroker pStroker = nullptr;
    if (FT_Stroker_New(pLibrary, &pStroker) != 0) {
        FT_Done_Glyph(pGlyph);
        return;
    }
    // The radius is in 1/64 pixel, so 32 is half a pixel per unit: an outline size of 3 gives 96,
    // a radius of 1.5 pixels and a stroke 3 pixels wide.
    FT_Stroker_Set(pStroker, static_cast<FT_Fixed>(nOutlineSize) * 32, FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    // The final 1 in both calls frees the former glyph on success and puts the new one in pGlyph;
    // on failure the old one stays. Either way one FT_Done_Glyph below is enough.
    if (FT_Glyph_Stroke(&pGlyph, pStroker, 1) == 0 && FT_Glyph_To_Bitmap(&pGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        const auto* pBitmap = reinterpret_cast<FT_BitmapGlyph>(pGlyph);
        // FreeType measures top upwards from the baseline while rows count downwards, hence the
        // minus.
        Blend(block, pBitmap->bitmap, nPenX + pBitmap->left, nBaseline - pBitmap->top, fR, fG, fB, fAlpha);
    }
    FT_Done_Glyph(pGlyph);
    FT_Stroker_Done(pStroker);
}

inline void BlendRendered(FT_Face pFace, zR_PixelBlock& block, int nPenX, int nBaseline, float fR, float fG, float fB,
                          float fAlpha)
{
    // Renders in place: the slot's outline becomes a bitmap, so a stroke of the same glyph has to
    // be taken before this call.
    if (FT_Render_Glyph(pFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_GlyphSlot pSlot = pFace->glyph;
    Blend(block, pSlot->bitmap, nPenX + pSlot->bitmap_left, nBaseline - pSlot->bitmap_top, fR, fG, fB, fAlpha);
}

// Small texts only: no texture limit, sizes in int.
inline std::unique_ptr<zR_PixelBlock> TextPixels(const zR_Font& font, const std::string& sText, int nMaxWidth,
                                                 const zR_TextStyle& style)
{
    if (!font.GetFace(style.m_nFontType))
        return nullptr;
    const int nSize = zR_Font::ClampFontSize(style.m_nFontSize);
    // Markup may switch styles within the text, so each face present gets the size. At 72 dpi a
    // point is a pixel: 24 is passed as 1536 and gives 24 pixels. The size stays set on the font's
    // faces after the return.
    for (int nStyle = 0; nStyle < 4; ++nStyle) {
        if (FT_Face pFace = font.GetFace(nStyle))
            FT_Set_Char_Size(pFace, 0, static_cast<FT_F26Dot6>(nSize) * 64, 72, 72);
    }
    zR_GlyphRun vRun = DecodeGlyphs(sText);
    ApplyMarkup(vRun, [&](const std::string& sTag) -> zR_PicturePtr {
        std::vector<std::uint8_t> vBytes;
        // The picture's name uses the clamped size: font "main", tag "coin" and size 24 ask for
        // "main_coin_24.png". A file that cannot be read or decoded gives no picture.
        const std::string sFile = font.GetName() + "_" + sTag + "_" + std::to_string(nSize) + ".png";
        if (zR_FileManager::GetInstance()->ReadFile(sFile, vBytes, zR_FileMode_Plain) != zR_FileManager::Read_Ok)
            return nullptr;
        auto pPicture = std::make_shared<zR_ImageHelper::SImageFile>();
        if (!zR_ImageHelper::DecodePng(vBytes.data(), vBytes.size(), *pPicture))
            return nullptr;
        return pPicture;
    });
    const zR_GlyphLayout layout = LayoutGlyphs(vRun, nMaxWidth, style.m_nFontType, style.m_bBreakWords, Measure(font));
    const int nLines = layout.nLines;
    // Room for the lines after the first: size 20, spacing 1.5 and 3 lines give 20 * 1.5 * 2 = 60.
    const float fExtra =
        nLines > 1 ? static_cast<float>(nSize) * style.m_fLineSpacing * static_cast<float>(nLines - 1) : 0.0f;
    const auto even = [](int n) { return n % 2 != 0 ? n + 1 : n; };
    // Half the font size is the side margin, and odd sizes are rounded up to even ones: a layout
    // width of 95 at size 20 gives 105, then 106.
    const int nWidth = even(std::max(1, layout.nWidth + nSize / 2));
    const int nHeight = even(std::max(0, static_cast<int>(static_cast<float>(nSize) * 1.5f + fExtra)));
    auto pBlock = std::make_unique<zR_PixelBlock>(nWidth, nHeight);

    // Starts with one line, and each newline (code 10) adds another, so an empty text and empty
    // lines have an entry too. The faces come from a Tracker as in the passes, so the widths agree
    // with the way the pen moves.
    std::vector<int> vLineWidths(1, 0);
    {
        Tracker tracker(font, style.m_nFontType);
        for (const zR_GlyphEntry& entry : vRun) {
            if (entry.nCode == 10) {
                vLineWidths.push_back(0);
                continue;
            }
            vLineWidths.back() += AdvanceIn(tracker.For(entry), entry);
        }
    }
    // The step is cut to whole pixels for each line, whereas fExtra keeps the fraction: size 15
    // with spacing 1.25 steps by 18, not 18.75. Changing either rounding changes the bytes.
    const int nLineStep = static_cast<int>(static_cast<float>(nSize) * style.m_fLineSpacing);
    const auto lineStart = [&](int nLineWidth) {
        int nX = 0;
        // With size 20, a block of 106 and a line of 95, the starts are 5 for left, 11 / 2 = 5 for
        // centre and 106 - 5 - 95 = 6 for right. A line too wide for the block starts at 0, and so
        // does an unknown alignment.
        if (style.m_nAlign == 0)
            nX = nSize / 4;
        else if (style.m_nAlign == 1)
            nX = (nWidth - nLineWidth) / 2;
        else if (style.m_nAlign == 2)
            nX = nWidth - nSize / 4 - nLineWidth;
        return std::max(0, nX);
    };
    // Cut towards zero, so an offset of -1.5 moves the shadow by -1.
    const int nShadowX = static_cast<int>(style.m_fShadowPosX);
    const int nShadowY = static_cast<int>(style.m_fShadowPosY);
    const FT_Library pLibrary = zR_FontLibrary::Get()->GetHandle();
    enum class Pass { Shadow, Outline, Main };
    std::vector<Pass> vPasses;
    // Listed from back to front. Each pass runs over the whole text before the next begins, so the
    // shadow of one letter is blended before its neighbour's main pixels.
    if (style.m_bDisplayShadow)
        vPasses.push_back(Pass::Shadow);
    if (style.m_bDisplayOutline)
        vPasses.push_back(Pass::Outline);
    vPasses.push_back(Pass::Main);
    for (const Pass pass : vPasses) {
        Tracker tracker(font, style.m_nFontType);
        int nBaseline = nSize;
        std::size_t nLine = 0;
        bool bLineStart = true;
        int nPen = 0;
        for (const zR_GlyphEntry& entry : vRun) {
            // The pen is left alone here and placed by the next entry that is no newline; an empty
            // line just moves the baseline and the index on.
            if (entry.nCode == 10) {
                nBaseline += nLineStep;
                ++nLine;
                bLineStart = true;
                continue;
            }
            if (bLineStart) {
                // The index stays in range because vLineWidths was filled by the same newlines of
                // the same run.
                nPen = lineStart(vLineWidths[nLine]);
                bLineStart = false;
            }
            FT_Face pFace = tracker.For(entry);
            if (!pFace)
                continue;
            if (!HasGlyph(pFace, entry)) {
                if (!entry.pPicture)
                    continue;
                const zR_ImageHelper::SImageFile& picture = *entry.pPicture;
                // A picture has no shadow or outline and is blended once, but moves the pen in
                // each pass so that the glyphs after it line up.
                if (pass == Pass::Main) {
                    // The picture's middle lies half a line step above the baseline: baseline 50,
                    // step 30 and height 16 give 50 - 15 - 8 = 27.
                    const int nY = nBaseline - nLineStep / 2 - picture.m_nHeight / 2;
                    BlendPicture(*pBlock, nPen, nY, picture.m_vPixels.data(), picture.m_nWidth, picture.m_nHeight);
                }
                nPen += picture.m_nWidth;
                continue;
            }
            // A glyph that fails to load leaves the pen where it is, just as AdvanceIn counts it
            // as 0.
            if (FT_Load_Char(pFace, entry.nCode, FT_LOAD_NO_HINTING) != 0)
                continue;
            // The same sum as in AdvanceIn; if they differed, centred and right-aligned lines
            // would drift.
            const int nAdvance = static_cast<int>(pFace->glyph->metrics.horiAdvance / 64);
            switch (pass) {
            case Pass::Shadow:
                // With an outline the shadow takes its shape too, so the stroke is blended along
                // with the filled glyph. It has to come first, while the slot still holds the
                // outline.
                if (style.m_bDisplayOutline)
                    BlendStroked(pLibrary, pFace, *pBlock, style.m_nOutlineSize, nPen + nShadowX, nBaseline + nShadowY,
                                 style.m_fShadowColorR, style.m_fShadowColorG, style.m_fShadowColorB,
                                 style.m_fShadowAlpha);
                BlendRendered(pFace, *pBlock, nPen + nShadowX, nBaseline + nShadowY, style.m_fShadowColorR,
                              style.m_fShadowColorG, style.m_fShadowColorB, style.m_fShadowAlpha);
                break;
            case Pass::Outline:
                // The stroke runs along both sides of the glyph's edge; the main pass later blends
                // the letter over its inner half.
                BlendStroked(pLibrary, pFace, *pBlock, style.m_nOutlineSize, nPen, nBaseline, style.m_fOutlineColorR,
                             style.m_fOutlineColorG, style.m_fOutlineColorB, style.m_fOutlineAlpha);
                break;
            case Pass::Main:
                // A colour set for the entry counts in this pass alone; shadow and outline keep
                // the colours of the style.
                if (entry.bColorSet)
                    BlendRendered(pFace, *pBlock, nPen, nBaseline, entry.fColorR, entry.fColorG, entry.fColorB, 1.0f);
                else
                    BlendRendered(pFace, *pBlock, nPen, nBaseline, style.m_fFontColorR, style.m_fFontColorG,
                                  style.m_fFontColorB, 1.0f);
                break;
            }
            nPen += nAdvance;
        }
    }
    return pBlock;
}

} // namespace font_reference
