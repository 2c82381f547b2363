#include "scene/text/font.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include "core/files/file_manager.h"
#include "core/files/file_mode.h"
#include "core/files/logical_path.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "platform/render_device.h"
#include "scene/text/font_library.h"
#include "scene/text/font_scramble.h"
#include "scene/text/glyph_run.h"
#include "scene/text/text_blend.h"

namespace {

const char* const kFaceSuffixes[4] = {"", "_b", "_i", "_bi"};

// A text up to this long is held whole once laid out: a few megabytes of
// entries at most.
constexpr std::size_t kLaidOutOnceBytes = 64 * 1024;

// The picture tags of one text whose pictures are kept.
constexpr std::size_t kMaxPictureTags = 256;

// The most pixels a text texture holds (32 MB of them): four full-screen
// pages, a scroll 2048 wide and 4096 high, or a line of several glyphs at
// the largest font size. The pixels are held three times while the texture
// is made (the block, the texture's copy and the device's), so a side within
// the device's limit is not bound enough.
constexpr long long kMaxTextPixels = 2048LL * 4096LL;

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

// The texture height of a text of nLines lines.
float TextHeight(int nSize, float fLineSpacing, long long nLines)
{
    const float fExtra =
        nLines > 1 ? static_cast<float>(nSize) * fLineSpacing * static_cast<float>(nLines - 1) : 0.0f;
    return static_cast<float>(nSize) * 1.5f + fExtra;
}

bool HeightWithin(float fHeight, long long nLimit)
{
    return fHeight < static_cast<float>(nLimit + 1);
}

// The most lines, up to nLimit, whose height stays within the limit: a
// layout with more could never be shown. Whether a count fits holds from
// one line up to some count and then no more (or for all of them), so
// halving finds the last.
long long MaxLinesWithin(int nSize, float fLineSpacing, long long nLimit)
{
    const auto fits = [&](long long nLines) { return HeightWithin(TextHeight(nSize, fLineSpacing, nLines), nLimit); };
    long long nLow = 1;
    long long nHigh = nLimit;
    if (nHigh <= nLow || fits(nHigh))
        return std::max(nLow, nHigh);
    while (nHigh - nLow > 1) {
        const long long nMiddle = nLow + (nHigh - nLow) / 2;
        (fits(nMiddle) ? nLow : nHigh) = nMiddle;
    }
    return nLow;
}

} // namespace

namespace {

// One glyph's coverage, rows top first, and the box of its nonzero values.
struct GlyphBitmap {
    int nLeft = 0; // from the pen
    int nTop = 0;  // above the baseline
    int nColumns = 0;
    int nRows = 0;
    std::vector<std::uint8_t> vCoverage;
    int nInkLeft = 0;
    int nInkTop = 0;
    int nInkRight = -1; // past the last column with ink; -1 without ink
    int nInkBottom = -1;

    bool HasInk() const { return nInkRight >= 0; }
};

// Copies a grey bitmap; false for any other kind, which is not drawn.
bool CopyBitmap(const FT_Bitmap& bitmap, int nLeft, int nTop, GlyphBitmap& out)
{
    if (!bitmap.buffer || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    const int nPitch = bitmap.pitch;
    const std::uint8_t* pRows = bitmap.buffer;
    // A negative pitch stores the rows bottom up.
    if (nPitch < 0)
        pRows -= static_cast<std::ptrdiff_t>(nPitch) * (static_cast<int>(bitmap.rows) - 1);
    out.nLeft = nLeft;
    out.nTop = nTop;
    out.nColumns = static_cast<int>(bitmap.width);
    out.nRows = static_cast<int>(bitmap.rows);
    out.vCoverage.resize(static_cast<std::size_t>(out.nColumns) * static_cast<std::size_t>(out.nRows));
    for (int row = 0; row < out.nRows; ++row) {
        const std::uint8_t* pRow = pRows + static_cast<std::ptrdiff_t>(row) * nPitch;
        std::uint8_t* pOut = out.vCoverage.data() + static_cast<std::size_t>(row) * out.nColumns;
        std::copy(pRow, pRow + out.nColumns, pOut);
        for (int column = 0; column < out.nColumns; ++column) {
            if (pOut[column] == 0)
                continue;
            if (!out.HasInk()) {
                out.nInkLeft = column;
                out.nInkTop = row;
                out.nInkRight = column + 1;
                out.nInkBottom = row + 1;
            }
            out.nInkLeft = std::min(out.nInkLeft, column);
            out.nInkRight = std::max(out.nInkRight, column + 1);
            out.nInkBottom = row + 1;
        }
    }
    return true;
}

// One code in one face: whether the face has it, its advance, and its
// rendered and stroked coverage, made once for all the passes.
struct CachedGlyph {
    bool bHasGlyph = false; // the code is not 0 and the face maps it
    bool bLoaded = false;   // FT_Load_Char took it
    int nAdvance = 0;
    bool bRendered = false;
    GlyphBitmap rendered;
    bool bStroked = false;
    GlyphBitmap stroked;
};

} // namespace

// The glyphs of one rendering, each loaded, stroked and rendered once, with
// one stroker for the font at this size.
class zR_GlyphCache {
public:
    zR_GlyphCache(FT_Library pLibrary, bool bStroke, int nOutlineSize)
        : m_pLibrary(pLibrary), m_bStroke(bStroke), m_nOutlineSize(nOutlineSize)
    {
    }
    ~zR_GlyphCache()
    {
        if (m_pStroker)
            FT_Stroker_Done(m_pStroker);
    }
    zR_GlyphCache(const zR_GlyphCache&) = delete;
    zR_GlyphCache& operator=(const zR_GlyphCache&) = delete;

    const CachedGlyph& Get(FT_Face pFace, std::uint32_t nCode)
    {
        const auto found = m_mGlyphs.find(Key{pFace, nCode});
        if (found != m_mGlyphs.end())
            return found->second;
        // A code the face lacks is asked again rather than kept: a text may
        // hold a million of them.
        if (nCode == 0 || FT_Get_Char_Index(pFace, nCode) == 0)
            return m_lacking;
        CachedGlyph& glyph = m_mGlyphs[Key{pFace, nCode}];
        Fill(pFace, nCode, glyph);
        return glyph;
    }

private:
    struct Key {
        FT_Face pFace;
        std::uint32_t nCode;
        bool operator==(const Key& other) const { return pFace == other.pFace && nCode == other.nCode; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            return std::hash<const void*>()(key.pFace) ^ (static_cast<std::size_t>(key.nCode) * 0x9E3779B97F4A7C15u);
        }
    };

    // The face maps the code.
    void Fill(FT_Face pFace, std::uint32_t nCode, CachedGlyph& glyph)
    {
        glyph.bHasGlyph = true;
        if (FT_Load_Char(pFace, nCode, FT_LOAD_NO_HINTING) != 0)
            return;
        glyph.bLoaded = true;
        glyph.nAdvance = static_cast<int>(pFace->glyph->metrics.horiAdvance / 64);
        // Stroking works on a copy of the outline, before the slot is rendered.
        if (m_bStroke && Stroker()) {
            FT_Glyph pGlyph = nullptr;
            if (FT_Get_Glyph(pFace->glyph, &pGlyph) == 0) {
                if (FT_Glyph_Stroke(&pGlyph, m_pStroker, 1) == 0 &&
                    FT_Glyph_To_Bitmap(&pGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                    const auto* pBitmap = reinterpret_cast<FT_BitmapGlyph>(pGlyph);
                    glyph.bStroked = CopyBitmap(pBitmap->bitmap, pBitmap->left, pBitmap->top, glyph.stroked);
                }
                FT_Done_Glyph(pGlyph);
            }
        }
        if (FT_Render_Glyph(pFace->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_GlyphSlot pSlot = pFace->glyph;
            glyph.bRendered = CopyBitmap(pSlot->bitmap, pSlot->bitmap_left, pSlot->bitmap_top, glyph.rendered);
        }
    }

    FT_Stroker Stroker()
    {
        if (!m_pStroker && !m_bStrokerFailed) {
            if (FT_Stroker_New(m_pLibrary, &m_pStroker) != 0) {
                m_pStroker = nullptr;
                m_bStrokerFailed = true;
            } else {
                FT_Stroker_Set(m_pStroker, static_cast<FT_Fixed>(m_nOutlineSize) * 32, FT_STROKER_LINECAP_ROUND,
                               FT_STROKER_LINEJOIN_ROUND, 0);
            }
        }
        return m_pStroker;
    }

    FT_Library m_pLibrary;
    bool m_bStroke;
    int m_nOutlineSize;
    FT_Stroker m_pStroker = nullptr;
    bool m_bStrokerFailed = false;
    std::unordered_map<Key, CachedGlyph, KeyHash> m_mGlyphs;
    const CachedGlyph m_lacking;
};

// The faces of one rendering with the size set on each; advances come from
// the rendering's glyph cache.
class zR_FontFaces : public zR_GlyphMeasure {
public:
    zR_FontFaces(const zR_Font& font, int nFontSize, zR_GlyphCache& glyphs) : m_font(font), m_glyphs(glyphs)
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
    int AdvanceIn(FT_Face pFace, const zR_GlyphEntry& entry) const
    {
        if (!pFace)
            return 0;
        const CachedGlyph& glyph = m_glyphs.Get(pFace, entry.nCode);
        if (glyph.bHasGlyph)
            return glyph.bLoaded ? glyph.nAdvance : 0;
        return entry.pPicture ? entry.pPicture->m_nWidth : 0;
    }

private:
    const zR_Font& m_font;
    zR_GlyphCache& m_glyphs;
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

enum class MarkPass { Shadow, Outline, Main };
constexpr int kMarkPasses = 3;

// One blend of the passes: a glyph's coverage or a picture at its place in
// the text's box.
struct Mark {
    const GlyphBitmap* pBitmap = nullptr;
    const zR_ImageHelper::SImageFile* pPicture = nullptr;
    int nX = 0;
    int nY = 0;
    float fR = 0.0f;
    float fG = 0.0f;
    float fB = 0.0f;
    float fAlpha = 1.0f;
};

void BlendMark(zR_PixelBlock& block, const Mark& mark, int nShiftX, int nShiftY, zR_ClearBlendSet& tables)
{
    if (mark.pPicture) {
        const zR_ImageHelper::SImageFile& picture = *mark.pPicture;
        BlendPicture(block, mark.nX + nShiftX, mark.nY + nShiftY, picture.m_vPixels.data(), picture.m_nWidth,
                     picture.m_nHeight);
        return;
    }
    const GlyphBitmap& bitmap = *mark.pBitmap;
    BlendCoverage(block, mark.nX + nShiftX, mark.nY + nShiftY, bitmap.vCoverage.data(), bitmap.nRows,
                  bitmap.nColumns, bitmap.nColumns, mark.fAlpha, tables.For(mark.fR, mark.fG, mark.fB));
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
            if (nError != kFaceLoadedOrMissing && sRefused.empty()) {
                sRefused = sFileName;
                nRefusedError = nError;
            }
        }
    }
    if (m_mFaces.empty()) {
        // A file that is there but holds no font is not a missing file.
        if (nRefusedError == kEmptyFaceFile)
            LogPrintf("Error: font %s could not load \"%s\": the file is empty.", m_sName.c_str(), sRefused.c_str());
        else if (!sRefused.empty())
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
    // One scope for the read and the look-up: a refused path is logged once.
    zR_PathRefusalScope scope;
    std::vector<std::uint8_t> vFile;
    if (!ReadWhole(sFileName, vFile, true)) {
        // A loose file that is empty reads as missing.
        zR_FileManager* pFiles = zR_FileManager::GetInstance();
        const bool bThere = !zR_PathRefusalScope::WasReadRefused() && pFiles && pFiles->FindFile(sFileName) == 0;
        return bThere ? kEmptyFaceFile : kFaceLoadedOrMissing;
    }
    if (vFile.empty())
        return kEmptyFaceFile;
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
    return kFaceLoadedOrMissing;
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
    const long long nLimit = MaxTextureSide();
    const int nOutlineSize = std::min(std::max(style.m_nOutlineSize, -2 * kMaxFontSize), 2 * kMaxFontSize);
    zR_GlyphCache glyphs(m_pLibrary->GetHandle(), style.m_bDisplayOutline, nOutlineSize);
    zR_FontFaces faces(*this, nSize, glyphs);

    // One picture per tag: a text of many equal tags reads its file once.
    // A text may name a new one in every tag: past kMaxPictureTags, a new
    // tag's file is read again each time a walk of the text passes it.
    std::map<std::string, zR_PicturePtr> mPictures;
    const zR_PictureLoader loadPicture = [this, nSize, &mPictures](const std::string& sTag) {
        const auto found = mPictures.find(sTag);
        if (found != mPictures.end())
            return found->second;
        zR_PicturePtr pPicture = LoadPicture(sTag, nSize);
        if (mPictures.size() < kMaxPictureTags)
            mPictures.emplace(sTag, pPicture);
        return pPicture;
    };
    const auto refuse = [&]() {
        LogPrintf("Error: font %s refuses a text of %zu bytes: its texture would pass the device's limit of %lld "
                  "pixels a side.",
                  m_sName.c_str(), sText.size(), nLimit);
        return nullptr;
    };
    // Sizes come from the text: they are worked out in 64 bits, and the
    // layout stops as soon as the texture could not be made. The layout
    // holds no entries, so a text that cannot be shown is never held whole.
    zR_LayoutBounds bounds;
    bounds.nMaxLineWidth = nLimit;
    bounds.nMaxLines = MaxLinesWithin(nSize, style.m_fLineSpacing, nLimit);
    zR_LaidOutText text(sText, loadPicture);
    const zR_GlyphLayout layout =
        text.Layout(nMaxWidth, style.m_nFontType, style.m_bBreakWords, faces, bounds);

    const int nLines = layout.nLines;
    const float fHeight = TextHeight(nSize, style.m_fLineSpacing, nLines);
    // At least one pixel, so that even a text whose glyphs have no width at
    // size 1 makes a texture.
    const long long nWidthLong = Even(std::max(1LL, static_cast<long long>(layout.nWidth) + nSize / 2));
    if (layout.bOverBounds || nWidthLong > nLimit || !HeightWithin(fHeight, nLimit))
        return refuse();
    // The text's box; shadow and outline may reach past it.
    const int nWidth = static_cast<int>(nWidthLong);
    const int nHeight = static_cast<int>(Even(fHeight > 0.0f ? static_cast<long long>(fHeight) : 0LL));
    if (static_cast<long long>(nWidth) * nHeight > kMaxTextPixels)
        return refuse();

    // A short text is read once and its entries are held; a long one,
    // which may fit with millions of glyphs (at size 1 none has a width), is
    // read again for each walk, so that it holds no more than a short one.
    // Marks are never held: placing them again for each pass costs less
    // than keeping four for every glyph.
    const bool bHeld = sText.size() <= kLaidOutOnceBytes;
    zR_GlyphRun vRun;
    if (bHeld) {
        zR_LaidOutReader reader(text);
        zR_GlyphEntry entry;
        while (reader.Next(entry))
            vRun.push_back(std::move(entry));
    }
    const auto forEachEntry = [&](const auto& visit) {
        if (bHeld) {
            for (const zR_GlyphEntry& entry : vRun)
                visit(entry);
            return;
        }
        zR_LaidOutReader reader(text);
        zR_GlyphEntry entry;
        while (reader.Next(entry))
            visit(entry);
    };

    // Every line's width for the alignment, walked with the faces the passes use.
    std::vector<long long> vLineWidths(1, 0);
    {
        FaceTracker tracker(*this, style.m_nFontType);
        forEachEntry([&](const zR_GlyphEntry& entry) {
            if (entry.nCode == 10) {
                vLineWidths.push_back(0);
                return;
            }
            vLineWidths.back() += faces.AdvanceIn(tracker.For(entry), entry);
        });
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

    // One walk places every glyph, handing each mark with its pass to take;
    // the passes blend in order: the shadow, the outline, then the glyphs
    // and pictures.
    const int nShadowX = ClampOffset(style.m_fShadowPosX, nLimit);
    const int nShadowY = ClampOffset(style.m_fShadowPosY, nLimit);
    const auto placeMarks = [&](const auto& take) {
        FaceTracker tracker(*this, style.m_nFontType);
        int nBaseline = nSize;
        std::size_t nLine = 0;
        bool bLineStart = true;
        int nPen = 0;
        const auto mark = [&take](MarkPass pass, const GlyphBitmap& bitmap, int nX, int nY, float fR, float fG,
                                  float fB, float fAlpha) {
            Mark m;
            m.pBitmap = &bitmap;
            m.nX = nX + bitmap.nLeft;
            m.nY = nY - bitmap.nTop;
            m.fR = fR;
            m.fG = fG;
            m.fB = fB;
            m.fAlpha = fAlpha;
            take(pass, m);
        };
        forEachEntry([&](const zR_GlyphEntry& entry) {
            if (entry.nCode == 10) {
                nBaseline += nLineStep;
                ++nLine;
                bLineStart = true;
                return;
            }
            if (bLineStart) {
                nPen = lineStart(vLineWidths[nLine]);
                bLineStart = false;
            }
            FT_Face pFace = tracker.For(entry);
            if (!pFace)
                return;
            const CachedGlyph& glyph = glyphs.Get(pFace, entry.nCode);
            if (!glyph.bHasGlyph) {
                if (!entry.pPicture)
                    return;
                const zR_ImageHelper::SImageFile& picture = *entry.pPicture;
                Mark m;
                m.pPicture = &picture;
                m.nX = nPen;
                m.nY = nBaseline - nLineStep / 2 - picture.m_nHeight / 2;
                take(MarkPass::Main, m);
                nPen += picture.m_nWidth;
                return;
            }
            if (!glyph.bLoaded)
                return;
            if (style.m_bDisplayShadow) {
                if (style.m_bDisplayOutline && glyph.bStroked)
                    mark(MarkPass::Shadow, glyph.stroked, nPen + nShadowX, nBaseline + nShadowY,
                         style.m_fShadowColorR, style.m_fShadowColorG, style.m_fShadowColorB, style.m_fShadowAlpha);
                if (glyph.bRendered)
                    mark(MarkPass::Shadow, glyph.rendered, nPen + nShadowX, nBaseline + nShadowY,
                         style.m_fShadowColorR, style.m_fShadowColorG, style.m_fShadowColorB, style.m_fShadowAlpha);
            }
            if (style.m_bDisplayOutline && glyph.bStroked)
                mark(MarkPass::Outline, glyph.stroked, nPen, nBaseline, style.m_fOutlineColorR,
                     style.m_fOutlineColorG, style.m_fOutlineColorB, style.m_fOutlineAlpha);
            if (glyph.bRendered) {
                if (entry.bColorSet)
                    mark(MarkPass::Main, glyph.rendered, nPen, nBaseline, entry.fColorR, entry.fColorG,
                         entry.fColorB, 1.0f);
                else
                    mark(MarkPass::Main, glyph.rendered, nPen, nBaseline, style.m_fFontColorR, style.m_fFontColorG,
                         style.m_fFontColorB, 1.0f);
            }
            nPen += glyph.nAdvance;
        });
    };

    // Shadow and outline that reach past the box grow the texture by what
    // they need; the box keeps its pixels and its place.
    long long nPadLeft = 0;
    long long nPadTop = 0;
    long long nPadRight = 0;
    long long nPadBottom = 0;
    const auto pad = [&](MarkPass pass, const Mark& m) {
        if (pass == MarkPass::Main)
            return;
        const GlyphBitmap& bitmap = *m.pBitmap;
        if (!bitmap.HasInk())
            return;
        nPadLeft = std::max(nPadLeft, -(static_cast<long long>(m.nX) + bitmap.nInkLeft));
        nPadTop = std::max(nPadTop, -(static_cast<long long>(m.nY) + bitmap.nInkTop));
        nPadRight = std::max(nPadRight, static_cast<long long>(m.nX) + bitmap.nInkRight - nWidth);
        nPadBottom = std::max(nPadBottom, static_cast<long long>(m.nY) + bitmap.nInkBottom - nHeight);
    };
    if (style.m_bDisplayShadow || style.m_bDisplayOutline)
        placeMarks(pad);
    // The sides stay even.
    nPadRight += (nPadLeft + nPadRight) % 2;
    nPadBottom += (nPadTop + nPadBottom) % 2;
    const long long nFullWidth = nWidth + nPadLeft + nPadRight;
    const long long nFullHeight = nHeight + nPadTop + nPadBottom;
    if (nFullWidth > nLimit || nFullHeight > nLimit || nFullWidth * nFullHeight > kMaxTextPixels)
        return refuse();

    auto pBlock = std::make_unique<zR_PixelBlock>(static_cast<int>(nFullWidth), static_cast<int>(nFullHeight));
    pBlock->nBoxLeft = static_cast<int>(nPadLeft);
    pBlock->nBoxTop = static_cast<int>(nPadTop);
    pBlock->nBoxWidth = nWidth;
    pBlock->nBoxHeight = nHeight;
    zR_ClearBlendSet clearBlends;
    const auto blend = [&](const Mark& m) { BlendMark(*pBlock, m, pBlock->nBoxLeft, pBlock->nBoxTop, clearBlends); };
    const bool abShown[kMarkPasses] = {style.m_bDisplayShadow, style.m_bDisplayOutline, true};
    for (int nPass = 0; nPass < kMarkPasses; ++nPass) {
        if (!abShown[nPass])
            continue;
        placeMarks([&](MarkPass pass, const Mark& m) {
            if (static_cast<int>(pass) == nPass)
                blend(m);
        });
    }
    if (pLines)
        *pLines = nLines;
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
    if (pBlock->nBoxWidth != pBlock->nWidth || pBlock->nBoxHeight != pBlock->nHeight) {
        // Drawn with the text's box centred where the texture would be
        // without the overhang, and measured by that box.
        const float fBoxWidth = static_cast<float>(pBlock->nBoxWidth);
        const float fBoxHeight = static_cast<float>(pBlock->nBoxHeight);
        pTexture->SetFrameRects(zR_Rect(-fBoxWidth / 2.0f - static_cast<float>(pBlock->nBoxLeft),
                                        -fBoxHeight / 2.0f - static_cast<float>(pBlock->nBoxTop),
                                        static_cast<float>(pBlock->nWidth), static_cast<float>(pBlock->nHeight)),
                                zR_Rect(-fBoxWidth / 2.0f, -fBoxHeight / 2.0f, fBoxWidth, fBoxHeight));
    }
    return pTexture;
}

void zR_Font::RegisterKind(zR_ResHub& hub)
{
    hub.RegisterKind(
        ZR_RES_FONT, [] { return new zR_Font(); },
        [](const zR_Resource& resource) { return dynamic_cast<const zR_Font*>(&resource) != nullptr; });
}
