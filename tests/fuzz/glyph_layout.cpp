// Any bytes as a marked-up text, laid out three ways: the whole run decoded
// and marked up first, straight from the text, and measured keeping nothing.
// Without bounds each must match the in-place model entry for entry; with
// bounds all three must stop at one place.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "scene/text/glyph_run.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/scene/text/glyph_run_reference.h"

namespace {

// Advances from the code, a face that is missing, pictures by their width.
class CodeMeasure : public zR_GlyphMeasure {
public:
    // Style 2 is the missing face. The default style can be 0 to 3, so the input can select it for
    // the whole text.
    bool HasFace(int nStyle) const override { return nStyle != 2; }
    int Advance(const zR_GlyphEntry& entry, int nStyle) const override
    {
        if (!HasFace(nStyle))
            return 0;
        // Code 0 marks a picture entry, which is as wide as its picture, or 0 without one. Other
        // codes give 0 to 12: 'A' is 65, so 0, and 'B' is 66, so 1. Zero-width glyphs are
        // therefore common.
        if (entry.nCode == 0)
            return entry.pPicture ? entry.pPicture->m_nWidth : 0;
        return static_cast<int>(entry.nCode % 13);
    }
};

// Colours are compared exactly and pictures by pointer, which works because the loader hands out
// one shared picture.
bool Same(const zR_GlyphRun& a, const zR_GlyphRun& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].nCode != b[i].nCode || a[i].nStyle != b[i].nStyle || a[i].bColorSet != b[i].bColorSet ||
            a[i].fColorR != b[i].fColorR || a[i].fColorG != b[i].fColorG || a[i].fColorB != b[i].fColorB ||
            a[i].pPicture != b[i].pPicture)
            return false;
    }
    return true;
}

bool Same(const zR_GlyphLayout& a, const zR_GlyphLayout& b)
{
    return a.nLines == b.nLines && a.nWidth == b.nWidth && a.bOverBounds == b.bOverBounds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzBytes bytes(pData, nSize);
    // Four steering bytes come first and the rest is the text. Their order fixes what a stored
    // input means, and bytes past the end read as 0. The width runs from -128 to 127, so zero and
    // negative limits are covered.
    const int nMaxWidth = bytes.SignedByte();
    const std::uint8_t nFlags = bytes.Byte();
    const bool bBreakWords = (nFlags & 1) != 0;
    // For example, flags 5 turn word breaking on and pick style 2, the missing face.
    const int nDefaultStyle = (nFlags >> 1) & 3;
    zR_LayoutBounds bounds;
    // Bounds reach 1020 in width and 31 in lines, and both can be 0.
    bounds.nMaxLineWidth = bytes.Byte() * 4;
    bounds.nMaxLines = bytes.Byte() % 32;
    const std::string sText(reinterpret_cast<const char*>(bytes.Rest()), bytes.RestSize());

    auto pPicture = std::make_shared<zR_ImageHelper::SImageFile>();
    pPicture->m_nWidth = 23;
    // Tags of even length get the picture and odd ones get null, so both outcomes of a load occur
    // and depend only on the text.
    const zR_PictureLoader loader = [&](const std::string& sTag) { return sTag.size() % 2 == 0 ? pPicture : nullptr; };
    const CodeMeasure measure;

    zR_GlyphRun vModel = DecodeGlyphs(sText);
    glyph_reference::ReferenceMarkup(vModel, loader);
    const zR_GlyphLayout model =
        glyph_reference::ReferenceLayout(vModel, nMaxWidth, nDefaultStyle, bBreakWords, measure);

    zR_GlyphRun vWhole = DecodeGlyphs(sText);
    ApplyMarkup(vWhole, loader);
    // Layout works on the run in place, so the marked-up state is copied now for the bounded pass
    // below.
    zR_GlyphRun vMarked = vWhole;
    const zR_GlyphLayout whole = LayoutGlyphs(vWhole, nMaxWidth, nDefaultStyle, bBreakWords, measure);
    zR_GlyphRun vStreamed;
    const zR_GlyphLayout streamed =
        LayoutText(sText, loader, vStreamed, nMaxWidth, nDefaultStyle, bBreakWords, measure);
    const zR_GlyphLayout measured = zR_LaidOutText(sText, loader).Layout(nMaxWidth, nDefaultStyle, bBreakWords, measure);
    // Only line count and width are checked against the model. The over-bounds flag is compared
    // among the three ways, and the measured one has no run to compare.
    if (!Same(vWhole, vModel) || !Same(vStreamed, vModel) || whole.nLines != model.nLines ||
        whole.nWidth != model.nWidth || !Same(streamed, whole) || !Same(measured, whole))
        __builtin_trap();

    const zR_GlyphLayout wholeBounded = LayoutGlyphs(vMarked, nMaxWidth, nDefaultStyle, bBreakWords, measure, bounds);
    const zR_GlyphLayout streamedBounded =
        LayoutText(sText, loader, vStreamed, nMaxWidth, nDefaultStyle, bBreakWords, measure, bounds);
    const zR_GlyphLayout measuredBounded =
        zR_LaidOutText(sText, loader).Layout(nMaxWidth, nDefaultStyle, bBreakWords, measure, bounds);
    // With bounds only the totals are compared, not the runs: lines, width and the over-bounds
    // flag must agree.
    if (!Same(streamedBounded, wholeBounded) || !Same(measuredBounded, wholeBounded))
        __builtin_trap();
    return 0;
}
