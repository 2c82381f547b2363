// The steps of text rendering that need no FreeType: UTF-8 text to glyph
// entries, the inline markup, and the line layout over glyph advances that
// the font measures.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scene/textures/image_decode.h"

using zR_PicturePtr = std::shared_ptr<zR_ImageHelper::SImageFile>;

// One code point of the text being rendered.
struct zR_GlyphEntry {
    // 10 is a line break; 0 is the end marker or, with a picture, a picture character.
    std::uint32_t nCode = 0;
    int nStyle = -1; // face style, -1 for the style's fonttype
    float fColorR = 1.0f;
    float fColorG = 1.0f;
    float fColorB = 1.0f;
    bool bColorSet = false; // the colour applies instead of the font colour
    zR_PicturePtr pPicture;
};

using zR_GlyphRun = std::vector<zR_GlyphEntry>;

// Shown in place of a multi-byte sequence that the text cuts off.
constexpr std::uint32_t kReplacementCode = 0xFFFD;

// One entry per code point, then the end marker. Lead bytes are classified
// by their top bits alone; a NUL byte ends the text.
zR_GlyphRun DecodeGlyphs(std::string_view sText);

// The picture of a "sym" tag, or null.
using zR_PictureLoader = std::function<zR_PicturePtr(const std::string& sTag)>;

// Removes the tags and gives every entry the style, colour and picture in
// force where it stands.
void ApplyMarkup(zR_GlyphRun& vRun, const zR_PictureLoader& loadPicture);

// The font's side of the layout.
class zR_GlyphMeasure {
public:
    virtual ~zR_GlyphMeasure() = default;
    virtual bool HasFace(int nStyle) const = 0;
    // The advance in whole pixels with that face style: 0 without the face;
    // a picture character's width; 0 for a code the face lacks.
    virtual int Advance(const zR_GlyphEntry& entry, int nStyle) const = 0;
};

struct zR_GlyphLayout {
    int nLines = 1;
    int nWidth = 0;
    // The layout stopped at a bound: the text cannot be shown whole.
    bool bOverBounds = false;
};

// Where a layout stops early: a line wider than nMaxLineWidth, or more than
// nMaxLines lines, could never be shown.
struct zR_LayoutBounds {
    long long nMaxLineWidth = LLONG_MAX;
    long long nMaxLines = LLONG_MAX;
};

// Breaks lines at the separators, and inside words when bBreakWords is set,
// by turning blanks into line breaks or inserting line-break entries.
// Without a limit (nMaxWidth < 1) only the text's own line breaks count.
// Each entry is measured a bounded number of times and moved at most once.
zR_GlyphLayout LayoutGlyphs(zR_GlyphRun& vRun, int nMaxWidth, int nDefaultStyle, bool bBreakWords,
                            const zR_GlyphMeasure& measure, const zR_LayoutBounds& bounds = zR_LayoutBounds());

// A place where a layout broke a line that the text does not break: the
// entry at nAt of the laid-out run is a blank of the text made the break,
// or the inserted break entry itself, before the text's entry that was there.
struct zR_LayoutBreak {
    std::size_t nAt = 0;
    bool bInserted = false;
    zR_GlyphEntry entry; // the inserted break
};

class zR_BrokenReading;

// LayoutGlyphs straight from the text, holding no run: entries are decoded
// and marked up only as the layout reaches them, and where it goes back
// after a break it reads the text again, so a layout of any length holds a
// few entries and the breaks it made. A stop at a bound leaves the rest of
// the text unread. The text and the loader must outlive this; the loader is
// asked again for a tag each time a reading passes it.
class zR_LaidOutText {
public:
    zR_LaidOutText(std::string_view sText, const zR_PictureLoader& loadPicture);

    zR_GlyphLayout Layout(int nMaxWidth, int nDefaultStyle, bool bBreakWords, const zR_GlyphMeasure& measure,
                          const zR_LayoutBounds& bounds = zR_LayoutBounds());

    // How many entries of the laid-out run the layout read.
    std::size_t Reached() const { return m_nReached; }

private:
    std::string_view m_sText;
    const zR_PictureLoader* m_pLoadPicture;
    std::vector<zR_LayoutBreak> m_vBreaks;
    std::size_t m_nReached = 0;

    friend class zR_LaidOutReader;
};

// The laid-out run of a zR_LaidOutText, entry by entry: the text read again
// with the layout's breaks put in. Past a stop at a bound the entries are
// the text's own, unbroken.
class zR_LaidOutReader {
public:
    explicit zR_LaidOutReader(const zR_LaidOutText& text);
    ~zR_LaidOutReader();
    zR_LaidOutReader(const zR_LaidOutReader&) = delete;
    zR_LaidOutReader& operator=(const zR_LaidOutReader&) = delete;

    // False past the end marker.
    bool Next(zR_GlyphEntry& entry);

private:
    const zR_LaidOutText& m_text;
    std::unique_ptr<zR_BrokenReading> m_pReading;
};

// DecodeGlyphs, ApplyMarkup and LayoutGlyphs in one pass over the text, as
// zR_LaidOutText lays it out; each tag's picture is asked for once. vRun
// gets the entries; after a stop, only those the layout reached.
zR_GlyphLayout LayoutText(std::string_view sText, const zR_PictureLoader& loadPicture, zR_GlyphRun& vRun,
                          int nMaxWidth, int nDefaultStyle, bool bBreakWords, const zR_GlyphMeasure& measure,
                          const zR_LayoutBounds& bounds = zR_LayoutBounds());

// Blanks, . , ! ? : ; and the CJK range, between whose code points a line may break.
bool IsBreakOpportunity(std::uint32_t nCode);
