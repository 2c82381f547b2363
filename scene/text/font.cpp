#include "scene/text/font.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include "core/files/file_manager.h"
#include "core/files/file_mode.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "platform/render_device.h"
#include "scene/text/font_library.h"
#include "scene/text/font_scramble.h"
#include "scene/text/glyph_run.h"
#include "scene/text/text_blend.h"

namespace {

const char* const kFaceSuffixes[4] = {"", "_b", "_i", "_bi"};

// Reads a whole file through the readers with the quiet flag as given.
bool ReadWhole(const std::string& sPath, std::vector<std::uint8_t>& vBytes, bool bQuiet)
{
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pFiles)
        return false;
    const bool bWasQuiet = pFiles->IsQuiet();
    if (bQuiet)
        pFiles->SetQuiet(true);
    const int nResult = pFiles->ReadFile(sPath, vBytes, zR_FileMode_Plain);
    pFiles->SetQuiet(bWasQuiet);
    return nResult == zR_FileManager::Read_Ok;
}

long long Even(long long n)
{
    return n % 2 != 0 ? n + 1 : n;
}

// The largest texture side of the current device; without one, what a
// device commonly takes.
long long MaxTextureSide()
{
    const zR_RenderDevice* pDevice = zR_RenderDevice::GetCurrent();
    return pDevice ? static_cast<long long>(pDevice->GetMaxTextureSize())
                   : static_cast<long long>(zR_ImageHelper::kMaxImageSide);
}

// A pixel offset from data, held where the int arithmetic stays defined.
int ClampOffset(float f, long long nLimit)
{
    const float fLimit = static_cast<float>(nLimit);
    if (!(f > -fLimit))
        return static_cast<int>(-nLimit);
    if (!(f < fLimit))
        return static_cast<int>(nLimit);
    return static_cast<int>(f);
}

} // namespace

// The faces of one rendering: the size set on each, the face an entry draws
// with, advances and the stroker.
class zR_FontFaces : public zR_GlyphMeasure {
public:
    zR_FontFaces(const zR_Font& font, int nFontSize) : m_font(font)
    {
        for (const auto& face : font.m_mFaces)
            FT_Set_Char_Size(face.second.pFace, 0, static_cast<FT_F26Dot6>(nFontSize) * 64, 72, 72);
    }

    bool HasFace(int nStyle) const override { return m_font.HasFace(nStyle); }

    int Advance(const zR_GlyphEntry& entry, int nStyle) const override
    {
        return AdvanceIn(m_font.GetFace(nStyle), entry);
    }

    // The glyph's advance in whole pixels, else the picture's width.
    static int AdvanceIn(FT_Face pFace, const zR_GlyphEntry& entry)
    {
        if (!pFace)
            return 0;
        if (HasGlyph(pFace, entry)) {
            if (FT_Load_Char(pFace, entry.nCode, FT_LOAD_NO_HINTING) != 0)
                return 0;
            return static_cast<int>(pFace->glyph->metrics.horiAdvance / 64);
        }
        return entry.pPicture ? entry.pPicture->m_nWidth : 0;
    }

    static bool HasGlyph(FT_Face pFace, const zR_GlyphEntry& entry)
    {
        return entry.nCode != 0 && FT_Get_Char_Index(pFace, entry.nCode) != 0;
    }

    FT_Library Library() const { return m_font.m_pLibrary->GetHandle(); }

private:
    const zR_Font& m_font;
};

namespace {

// The face an entry draws with: its style's, or the last one that existed.
class FaceTracker {
public:
    // Until an entry names a face that exists, the default face draws.
    FaceTracker(const zR_Font& font, int nDefaultStyle)
        : m_font(font), m_nDefaultStyle(nDefaultStyle), m_pFace(font.GetFace(nDefaultStyle))
    {
    }

    FT_Face For(const zR_GlyphEntry& entry)
    {
        const int nStyle = entry.nStyle == -1 ? m_nDefaultStyle : entry.nStyle;
        if (nStyle != m_nStyle) {
            m_nStyle = nStyle;
            if (FT_Face pFace = m_font.GetFace(nStyle))
                m_pFace = pFace;
        }
        return m_pFace;
    }

private:
    const zR_Font& m_font;
    int m_nDefaultStyle;
    int m_nStyle = -2;
    FT_Face m_pFace;
};

enum class Pass { Shadow, Outline, Main };

void BlendBitmap(zR_PixelBlock& block, const FT_Bitmap& bitmap, int nX, int nY, float fR, float fG, float fB,
                 float fAlpha)
{
    if (!bitmap.buffer || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return;
    const int nPitch = bitmap.pitch;
    const std::uint8_t* pRows = bitmap.buffer;
    // A negative pitch stores the rows bottom up.
    if (nPitch < 0)
        pRows -= static_cast<std::ptrdiff_t>(nPitch) * (static_cast<int>(bitmap.rows) - 1);
    BlendCoverage(block, nX, nY, pRows, static_cast<int>(bitmap.rows), static_cast<int>(bitmap.width), nPitch, fR, fG,
                  fB, fAlpha);
}

// The outline of the loaded glyph, stroked with the style's radius, blended.
void BlendStroked(FT_Library pLibrary, FT_Face pFace, zR_PixelBlock& block, int nOutlineSize, int nPenX, int nBaseline,
                  float fR, float fG, float fB, float fAlpha)
{
    FT_Glyph pGlyph = nullptr;
    if (FT_Get_Glyph(pFace->glyph, &pGlyph) != 0)
        return;
    FT_Stroker pStroker = nullptr;
    if (FT_Stroker_New(pLibrary, &pStroker) != 0) {
        FT_Done_Glyph(pGlyph);
        return;
    }
    FT_Stroker_Set(pStroker, static_cast<FT_Fixed>(nOutlineSize) * 32, FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    if (FT_Glyph_Stroke(&pGlyph, pStroker, 1) == 0 && FT_Glyph_To_Bitmap(&pGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        const auto* pBitmap = reinterpret_cast<FT_BitmapGlyph>(pGlyph);
        BlendBitmap(block, pBitmap->bitmap, nPenX + pBitmap->left, nBaseline - pBitmap->top, fR, fG, fB, fAlpha);
    }
    FT_Done_Glyph(pGlyph);
    FT_Stroker_Done(pStroker);
}

// The loaded glyph rendered, blended. Stroking works on a copy, so the slot
// still holds the outline.
void BlendRendered(FT_Face pFace, zR_PixelBlock& block, int nPenX, int nBaseline, float fR, float fG, float fB,
                   float fAlpha)
{
    if (FT_Render_Glyph(pFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_GlyphSlot pSlot = pFace->glyph;
    BlendBitmap(block, pSlot->bitmap, nPenX + pSlot->bitmap_left, nBaseline - pSlot->bitmap_top, fR, fG, fB, fAlpha);
}

} // namespace

zR_Font::zR_Font()
{
    m_sName = "dummyfont";
}

zR_Font::~zR_Font()
{
    // The faces go before the library share that made them.
    for (auto& face : m_mFaces)
        FT_Done_Face(face.second.pFace);
    m_mFaces.clear();
}

bool zR_Font::Load(const std::string& path)
{
    m_sName = path;
    if (!m_pLibrary)
        m_pLibrary = zR_FontLibrary::Get();
    std::string sRefused;
    int nRefusedError = 0;
    if (m_pLibrary) {
        for (int nStyle = 0; nStyle < 4; ++nStyle) {
            const std::string sFileName = path + kFaceSuffixes[nStyle] + ".zrfnt";
            const int nError = LoadFace(nStyle, sFileName);
            if (nError != 0 && sRefused.empty()) {
                sRefused = sFileName;
                nRefusedError = nError;
            }
        }
    }
    if (m_mFaces.empty()) {
        // A file that is there but holds no font is not a missing file.
        if (!sRefused.empty())
            LogPrintf("Error: font %s could not load \"%s\": the file is there but holds no font FreeType reads "
                      "(error %d).",
                      m_sName.c_str(), sRefused.c_str(), nRefusedError);
        else
            LogPrintf("Error: font %s could not find \"%s\" file to load!", m_sName.c_str(), path.c_str());
        return false;
    }
    return true;
}

int zR_Font::LoadFace(int nStyle, const std::string& sFileName)
{
    std::vector<std::uint8_t> vFile;
    if (!ReadWhole(sFileName, vFile, true))
        return 0;
    FaceEntry entry;
    entry.vBlock = UnscrambleFontBytes(vFile.data(), vFile.size());
    const auto nSize = static_cast<FT_Long>(entry.vBlock.size());
    entry.vBlock.push_back(0);
    const FT_Error nError = FT_New_Memory_Face(m_pLibrary->GetHandle(), entry.vBlock.data(), nSize, 0, &entry.pFace);
    if (nError != 0)
        return nError;
    auto& stored = m_mFaces[nStyle];
    if (stored.pFace)
        FT_Done_Face(stored.pFace);
    // Moving the vector keeps its buffer, which the face points into.
    stored = std::move(entry);
    return 0;
}

FT_Face zR_Font::GetFace(int nStyle) const
{
    const auto it = m_mFaces.find(nStyle);
    return it == m_mFaces.end() ? nullptr : it->second.pFace;
}


std::shared_ptr<zR_ImageHelper::SImageFile> zR_Font::LoadPicture(const std::string& sTag, int nFontSize) const
{
    // Tag texts can come from what a player typed: they name a file beside
    // the font, never one elsewhere.
    if (sTag.find('/') != std::string::npos || sTag.find('\\') != std::string::npos ||
        sTag.find("..") != std::string::npos) {
        LogPrintf("Warning: font %s ignores the picture tag \"%s\": it names no file.", m_sName.c_str(), sTag.c_str());
        return nullptr;
    }
    const std::string sFileName = m_sName + "_" + sTag + "_" + std::to_string(nFontSize) + ".png";
    std::vector<std::uint8_t> vBytes;
    if (!ReadWhole(sFileName, vBytes, false))
        return nullptr;
    auto pPicture = std::make_shared<zR_ImageHelper::SImageFile>();
    pPicture->m_sFileName = sFileName;
    if (!zR_ImageHelper::DecodePng(vBytes.data(), vBytes.size(), *pPicture))
        return nullptr;
    return pPicture;
}

std::unique_ptr<zR_PixelBlock> zR_Font::RenderTextPixels(const std::string& sText, int nMaxWidth,
                                                         const zR_TextStyle& style, int* pLines)
{
    if (!GetFace(style.m_nFontType))
        return nullptr;
    const int nSize = ClampFontSize(style.m_nFontSize);
    zR_FontFaces faces(*this, nSize);

    zR_GlyphRun vRun = DecodeGlyphs(sText);
    // One picture per tag: a text of many equal tags reads its file once.
    std::map<std::string, zR_PicturePtr> mPictures;
    ApplyMarkup(vRun, [this, nSize, &mPictures](const std::string& sTag) {
        const auto found = mPictures.find(sTag);
        if (found != mPictures.end())
            return found->second;
        zR_PicturePtr pPicture = LoadPicture(sTag, nSize);
        mPictures.emplace(sTag, pPicture);
        return pPicture;
    });
    // Sizes come from the text: they are worked out in 64 bits, and the
    // layout stops as soon as the texture could not be made.
    const long long nLimit = MaxTextureSide();
    zR_LayoutBounds bounds;
    bounds.nMaxLineWidth = nLimit;
    bounds.nMaxLines = nLimit;
    const zR_GlyphLayout layout = LayoutGlyphs(vRun, nMaxWidth, style.m_nFontType, style.m_bBreakWords, faces, bounds);

    const int nLines = layout.nLines;
    const float fExtra = nLines > 1 ? static_cast<float>(nSize) * style.m_fLineSpacing * static_cast<float>(nLines - 1) : 0.0f;
    const float fHeight = static_cast<float>(nSize) * 1.5f + fExtra;
    // At least one pixel, so that even a text whose glyphs have no width at
    // size 1 makes a texture.
    const long long nWidthLong = Even(std::max(1LL, static_cast<long long>(layout.nWidth) + nSize / 2));
    if (layout.bOverBounds || nWidthLong > nLimit || !(fHeight < static_cast<float>(nLimit + 1))) {
        LogPrintf("Error: font %s refuses a text of %zu bytes: its texture would pass the device's limit of %lld "
                  "pixels a side.",
                  m_sName.c_str(), sText.size(), nLimit);
        return nullptr;
    }
    const int nWidth = static_cast<int>(nWidthLong);
    const int nHeight = static_cast<int>(Even(fHeight > 0.0f ? static_cast<long long>(fHeight) : 0LL));
    auto pBlock = std::make_unique<zR_PixelBlock>(nWidth, nHeight);
    if (pLines)
        *pLines = nLines;

    // Every line's width for the alignment, walked with the faces the passes use.
    std::vector<long long> vLineWidths(1, 0);
    {
        FaceTracker tracker(*this, style.m_nFontType);
        for (const zR_GlyphEntry& entry : vRun) {
            if (entry.nCode == 10) {
                vLineWidths.push_back(0);
                continue;
            }
            vLineWidths.back() += zR_FontFaces::AdvanceIn(tracker.For(entry), entry);
        }
    }
    const int nLineStep = ClampOffset(static_cast<float>(nSize) * style.m_fLineSpacing, nLimit);
    const auto lineStart = [&](long long nLineWidth) {
        long long nX = 0;
        if (style.m_nAlign == 0)
            nX = nSize / 4;
        else if (style.m_nAlign == 1)
            nX = (nWidth - nLineWidth) / 2;
        else if (style.m_nAlign == 2)
            nX = nWidth - nSize / 4 - nLineWidth;
        return static_cast<int>(std::max(0LL, nX));
    };

    const int nShadowX = ClampOffset(style.m_fShadowPosX, nLimit);
    const int nShadowY = ClampOffset(style.m_fShadowPosY, nLimit);
    const int nOutlineSize = std::min(std::max(style.m_nOutlineSize, -2 * kMaxFontSize), 2 * kMaxFontSize);
    std::vector<Pass> vPasses;
    if (style.m_bDisplayShadow)
        vPasses.push_back(Pass::Shadow);
    if (style.m_bDisplayOutline)
        vPasses.push_back(Pass::Outline);
    vPasses.push_back(Pass::Main);

    for (const Pass pass : vPasses) {
        FaceTracker tracker(*this, style.m_nFontType);
        int nBaseline = nSize;
        std::size_t nLine = 0;
        bool bLineStart = true;
        int nPen = 0;
        for (const zR_GlyphEntry& entry : vRun) {
            if (entry.nCode == 10) {
                nBaseline += nLineStep;
                ++nLine;
                bLineStart = true;
                continue;
            }
            if (bLineStart) {
                nPen = lineStart(vLineWidths[nLine]);
                bLineStart = false;
            }
            FT_Face pFace = tracker.For(entry);
            if (!pFace)
                continue;
            if (!zR_FontFaces::HasGlyph(pFace, entry)) {
                if (!entry.pPicture)
                    continue;
                const zR_ImageHelper::SImageFile& picture = *entry.pPicture;
                if (pass == Pass::Main) {
                    const int nY = nBaseline - nLineStep / 2 - picture.m_nHeight / 2;
                    BlendPicture(*pBlock, nPen, nY, picture.m_vPixels.data(), picture.m_nWidth, picture.m_nHeight);
                }
                nPen += picture.m_nWidth;
                continue;
            }
            if (FT_Load_Char(pFace, entry.nCode, FT_LOAD_NO_HINTING) != 0)
                continue;
            const int nAdvance = static_cast<int>(pFace->glyph->metrics.horiAdvance / 64);
            switch (pass) {
            case Pass::Shadow:
                if (style.m_bDisplayOutline)
                    BlendStroked(faces.Library(), pFace, *pBlock, nOutlineSize, nPen + nShadowX,
                                 nBaseline + nShadowY, style.m_fShadowColorR, style.m_fShadowColorG,
                                 style.m_fShadowColorB, style.m_fShadowAlpha);
                BlendRendered(pFace, *pBlock, nPen + nShadowX, nBaseline + nShadowY, style.m_fShadowColorR,
                              style.m_fShadowColorG, style.m_fShadowColorB, style.m_fShadowAlpha);
                break;
            case Pass::Outline:
                BlendStroked(faces.Library(), pFace, *pBlock, nOutlineSize, nPen, nBaseline,
                             style.m_fOutlineColorR, style.m_fOutlineColorG, style.m_fOutlineColorB,
                             style.m_fOutlineAlpha);
                break;
            case Pass::Main:
                if (entry.bColorSet)
                    BlendRendered(pFace, *pBlock, nPen, nBaseline, entry.fColorR, entry.fColorG,
                                  entry.fColorB, 1.0f);
                else
                    BlendRendered(pFace, *pBlock, nPen, nBaseline, style.m_fFontColorR,
                                  style.m_fFontColorG, style.m_fFontColorB, 1.0f);
                break;
            }
            nPen += nAdvance;
        }
    }
    return pBlock;
}

zR_GeneratedTexturePtr zR_Font::CreateTextTexture(const std::string& sText, int nMaxWidth, const zR_TextStyle& style,
                                                  int* pLines)
{
    const std::unique_ptr<zR_PixelBlock> pBlock = RenderTextPixels(sText, nMaxWidth, style, pLines);
    if (!pBlock)
        return nullptr;
    zR_GeneratedTexturePtr pTexture = zR_GeneratedTexture::Create();
    if (!pTexture || !pTexture->CreateFromPixels(pBlock->vPixels.data(), pBlock->nWidth, pBlock->nHeight))
        return nullptr;
    return pTexture;
}

void zR_Font::RegisterKind(zR_ResHub& hub)
{
    hub.RegisterKind(
        ZR_RES_FONT, [] { return new zR_Font(); },
        [](const zR_Resource& resource) { return dynamic_cast<const zR_Font*>(&resource) != nullptr; });
}
