#include "scene/text/glyph_run.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>

#include "scene/text/text_style.h"

namespace {

// Entries one at a time, as the next step asks for them.
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // The next entry; false once the last one was given.
    virtual bool Next(zR_GlyphEntry& entry) = 0;
};

// The entries of DecodeGlyphs, the end marker last.
class GlyphDecoder : public GlyphSource {
public:
    explicit GlyphDecoder(std::string_view sText) : m_sText(sText) {}

    bool Next(zR_GlyphEntry& entry) override
    {
        if (m_bEnded)
            return false;
        entry = zR_GlyphEntry();
        if (m_nAt >= m_sText.size() || m_sText[m_nAt] == '\0') {
            m_bEnded = true;
            return true;
        }
        const auto nLead = static_cast<unsigned char>(m_sText[m_nAt]);
        std::size_t nCount = 0;
        std::uint32_t nCode = nLead;
        if ((nLead & 0xF8) == 0xF0) {
            nCount = 3;
            nCode = nLead & 0x07;
        } else if ((nLead & 0xF0) == 0xE0) {
            nCount = 2;
            nCode = nLead & 0x0F;
        } else if ((nLead & 0xE0) == 0xC0) {
            nCount = 1;
            nCode = nLead & 0x1F;
        }
        if (m_nAt + nCount >= m_sText.size()) {
            // The text ends inside the sequence.
            entry.nCode = nCount > 0 ? kReplacementCode : nCode;
            m_nAt = m_sText.size();
            return true;
        }
        for (std::size_t k = 1; k <= nCount; ++k)
            nCode = (nCode << 6) | (static_cast<unsigned char>(m_sText[m_nAt + k]) & 0x3F);
        entry.nCode = nCode;
        m_nAt += nCount + 1;
        return true;
    }

private:
    std::string_view m_sText;
    std::size_t m_nAt = 0;
    bool m_bEnded = false;
};

// The entries of a finished run, moved out of it.
class RunSource : public GlyphSource {
public:
    explicit RunSource(zR_GlyphRun& vRun) : m_vRun(vRun) {}

    bool Next(zR_GlyphEntry& entry) override
    {
        if (m_nAt >= m_vRun.size())
            return false;
        entry = std::move(m_vRun[m_nAt++]);
        return true;
    }

private:
    zR_GlyphRun& m_vRun;
    std::size_t m_nAt = 0;
};

} // namespace

zR_GlyphRun DecodeGlyphs(std::string_view sText)
{
    zR_GlyphRun vRun;
    vRun.reserve(sText.size() + 1);
    GlyphDecoder decoder(sText);
    zR_GlyphEntry entry;
    while (decoder.Next(entry))
        vRun.push_back(std::move(entry));
    return vRun;
}

namespace {

// The attribute's number in a colour tag: the letter, '=', and the number
// between double quotes; 0 when the attribute is missing or malformed, or
// is not a number.
float ReadColorAttribute(const std::string& sAttributes, char cLetter)
{
    const std::size_t nAt = sAttributes.find(cLetter);
    if (nAt == std::string::npos)
        return 0.0f;
    const std::size_t nEnd = sAttributes.find(' ', nAt);
    const std::string sPart = sAttributes.substr(nAt, nEnd == std::string::npos ? std::string::npos : nEnd - nAt);
    if (sPart.size() < 4)
        return 0.0f;
    return zR_TextStyle::ColourFromData(std::strtof(sPart.substr(3, sPart.size() - 4).c_str(), nullptr));
}

struct MarkupState {
    int nStyle = -1;
    float fColorR = 1.0f;
    float fColorG = 1.0f;
    float fColorB = 1.0f;
    bool bColorSet = false;
    zR_PicturePtr pPicture;

    void ResetColor()
    {
        fColorR = fColorG = fColorB = 1.0f;
        bColorSet = false;
    }
    void Give(zR_GlyphEntry& entry) const
    {
        entry.nStyle = nStyle;
        entry.fColorR = fColorR;
        entry.fColorG = fColorG;
        entry.fColorB = fColorB;
        entry.bColorSet = bColorSet;
        if (pPicture) {
            entry.nCode = 0;
            entry.pPicture = pPicture;
        }
    }
};

// Answers whether a '<' entry was inserted in place of the tag.
bool ApplyTag(const std::string& sTag, MarkupState& state, const zR_PictureLoader& loadPicture)
{
    if (sTag == "b" || sTag == "i" || sTag == "bi") {
        state.nStyle = sTag == "b" ? 1 : (sTag == "i" ? 2 : 3);
    } else if (!sTag.empty() && sTag[0] == '/') {
        if (sTag == "/color")
            state.ResetColor();
        else
            state.nStyle = -1;
        state.pPicture.reset();
    } else if (sTag.find("color") != std::string::npos) {
        state.bColorSet = true;
        const std::string sAttributes = sTag.substr(5);
        state.fColorR = ReadColorAttribute(sAttributes, 'r');
        state.fColorG = ReadColorAttribute(sAttributes, 'g');
        state.fColorB = ReadColorAttribute(sAttributes, 'b');
    } else if (sTag.find("sym") != std::string::npos) {
        if (zR_PicturePtr pPicture = loadPicture ? loadPicture(sTag) : nullptr)
            state.pPicture = std::move(pPicture);
    } else if (sTag == "<") {
        return true;
    }
    return false;
}

// The entries of another source with the markup applied. The source's last
// entry is the end marker, which keeps its place and its code; reading looks
// no further ahead than the tag and the two entries after it.
class MarkupReader : public GlyphSource {
public:
    MarkupReader(GlyphSource& source, const zR_PictureLoader& loadPicture)
        : m_source(source), m_loadPicture(loadPicture)
    {
    }

    bool Next(zR_GlyphEntry& entry) override
    {
        for (;;) {
            if (!Ahead(1))
                return false;
            if (!Ahead(2) || m_ahead.front().nCode != '<')
                return Take(entry, Ahead(2));
            m_ahead.pop_front();
            std::string sTag;
            while (Ahead(2) && m_ahead.front().nCode != '>') {
                sTag.push_back(static_cast<char>(m_ahead.front().nCode & 0xFF));
                m_ahead.pop_front();
            }
            // Without a '>' the tag runs to the end marker, which stays.
            if (Ahead(2))
                m_ahead.pop_front();
            if (ApplyTag(sTag, m_state, m_loadPicture)) {
                entry = zR_GlyphEntry();
                entry.nCode = '<';
                m_state.Give(entry);
                return true;
            }
            // The entry after the tag, even the '<' of another tag, takes the state unexamined.
            if (Ahead(2))
                return Take(entry, true);
        }
    }

private:
    // Whether at least n entries lie ahead.
    bool Ahead(std::size_t n)
    {
        zR_GlyphEntry entry;
        while (m_ahead.size() < n) {
            if (!m_source.Next(entry))
                return false;
            m_ahead.push_back(std::move(entry));
        }
        return true;
    }

    bool Take(zR_GlyphEntry& entry, bool bMarked)
    {
        entry = std::move(m_ahead.front());
        m_ahead.pop_front();
        if (bMarked)
            m_state.Give(entry);
        return true;
    }

    GlyphSource& m_source;
    const zR_PictureLoader& m_loadPicture;
    MarkupState m_state;
    std::deque<zR_GlyphEntry> m_ahead;
};

} // namespace

void ApplyMarkup(zR_GlyphRun& vRun, const zR_PictureLoader& loadPicture)
{
    // Entries are moved forward into a new run rather than erased in place,
    // which keeps a text of many tags linear.
    zR_GlyphRun vSource;
    vSource.swap(vRun);
    vRun.reserve(vSource.size());
    RunSource source(vSource);
    MarkupReader marked(source, loadPicture);
    zR_GlyphEntry entry;
    while (marked.Next(entry))
        vRun.push_back(std::move(entry));
}

bool IsBreakOpportunity(std::uint32_t nCode)
{
    switch (nCode) {
    case ' ':
    case '.':
    case ',':
    case '!':
    case '?':
    case ':':
    case ';':
        return true;
    default:
        return nCode >= 0x2E81 && nCode <= 0x9FFE;
    }
}

namespace {

// The run being laid out as a finished front (everything up to the last
// inserted line break) and the rest of the original run. Breaks are only
// inserted after the last one, so inserting moves each entry once and a
// wrapped text is laid out in linear time. The rest may go on in a source
// that is read only as far as the layout asks. A run that keeps nothing
// lets go of every entry before the last line break, which the layout
// never looks at again.
class SplitRun {
public:
    SplitRun(zR_GlyphRun& vRun, GlyphSource* pMore, bool bKeep = true) : m_pMore(pMore), m_bKeep(bKeep)
    {
        m_vRest.swap(vRun);
        m_vFront.reserve(m_vRest.size() + m_vRest.size() / 8 + 1);
    }

    // Whether there is an entry at nAt. Reading more moves the rest: an
    // entry held by reference is held no longer.
    bool Has(std::size_t nAt)
    {
        while (FrontEnd() + (m_vRest.size() - m_nRestAt) <= nAt) {
            zR_GlyphEntry entry;
            if (!m_pMore || !m_pMore->Next(entry))
                return false;
            m_vRest.push_back(std::move(entry));
        }
        return true;
    }

    zR_GlyphEntry& operator[](std::size_t nAt)
    {
        return nAt < FrontEnd() ? m_vFront[nAt - m_nDropped] : m_vRest[m_nRestAt + (nAt - FrontEnd())];
    }

    // nAt is never before the front's end.
    void Insert(std::size_t nAt, zR_GlyphEntry entry)
    {
        while (FrontEnd() < nAt)
            m_vFront.push_back(std::move(m_vRest[m_nRestAt++]));
        m_vFront.push_back(std::move(entry));
    }

    // The entry at nAt is a line break: a run that keeps nothing drops what
    // lies before it. Entries held by reference are held no longer.
    void LineBreakAt(std::size_t nAt)
    {
        if (m_bKeep || nAt <= m_nDropped)
            return;
        const std::size_t nFromFront = std::min(nAt - m_nDropped, m_vFront.size());
        m_vFront.erase(m_vFront.begin(), m_vFront.begin() + static_cast<std::ptrdiff_t>(nFromFront));
        m_nRestAt += nAt - m_nDropped - nFromFront;
        m_nDropped = nAt;
        if (m_nRestAt > 1024 && m_nRestAt * 2 > m_vRest.size()) {
            m_vRest.erase(m_vRest.begin(), m_vRest.begin() + static_cast<std::ptrdiff_t>(m_nRestAt));
            m_nRestAt = 0;
        }
    }

    void MoveTo(zR_GlyphRun& vRun)
    {
        for (; m_nRestAt < m_vRest.size(); ++m_nRestAt)
            m_vFront.push_back(std::move(m_vRest[m_nRestAt]));
        vRun.swap(m_vFront);
    }

private:
    std::size_t FrontEnd() const { return m_nDropped + m_vFront.size(); }

    GlyphSource* m_pMore;
    bool m_bKeep;
    std::size_t m_nDropped = 0; // entries let go of, all before the front
    zR_GlyphRun m_vFront;
    zR_GlyphRun m_vRest;
    std::size_t m_nRestAt = 0;
};

// The layout of LayoutGlyphs; a stop at a bound leaves the rest of the
// source unread.
zR_GlyphLayout LayoutRun(SplitRun& vRun, int nMaxWidth, int nDefaultStyle, bool bBreakWords,
                         const zR_GlyphMeasure& measure, const zR_LayoutBounds& bounds)
{
    const long long nLimit = nMaxWidth < 1 ? LLONG_MAX : nMaxWidth;
    zR_GlyphLayout layout;
    long long nLines = 1;
    long long nLine = 0; // W: the line up to and including the last break opportunity
    long long nWord = 0; // w: the glyphs since
    long long nWidest = 0;
    std::size_t nLastBreak = 0;
    bool bHasBreak = false;
    // A text that begins in a face the font lacks measures with the default face.
    int nCurrentStyle = measure.HasFace(nDefaultStyle) ? nDefaultStyle : -1;

    const auto insertBreak = [&](std::size_t nAt, const zR_GlyphEntry& colourFrom) {
        zR_GlyphEntry lineBreak;
        lineBreak.nCode = 10;
        lineBreak.nStyle = nCurrentStyle;
        lineBreak.fColorR = colourFrom.fColorR;
        lineBreak.fColorG = colourFrom.fColorG;
        lineBreak.fColorB = colourFrom.fColorB;
        lineBreak.bColorSet = colourFrom.bColorSet;
        vRun.Insert(nAt, std::move(lineBreak));
    };

    std::size_t i = 0;
    while (vRun.Has(i)) {
        const zR_GlyphEntry& entry = vRun[i];
        if (entry.nCode == 10) {
            vRun.LineBreakAt(i);
            nWidest = std::max(nWidest, nLine + nWord);
            nLine = nWord = 0;
            if (vRun.Has(i + 1)) {
                if (++nLines > bounds.nMaxLines) {
                    layout.bOverBounds = true;
                    break;
                }
                nLastBreak = i;
                bHasBreak = true;
            }
            ++i;
            continue;
        }
        const int nStyle = entry.nStyle == -1 ? nDefaultStyle : entry.nStyle;
        if (nStyle != nCurrentStyle && measure.HasFace(nStyle))
            nCurrentStyle = nStyle;
        nWord += measure.Advance(entry, nCurrentStyle);
        // Nothing past here could be shown.
        if (nLine + nWord > bounds.nMaxLineWidth) {
            layout.bOverBounds = true;
            break;
        }

        const bool bOver = nLine + nWord > nLimit;
        if (!IsBreakOpportunity(entry.nCode) && !(bOver && bBreakWords)) {
            ++i;
            continue;
        }
        if (!bOver) {
            nLine += nWord;
            nWord = 0;
            nLastBreak = i;
            bHasBreak = true;
            ++i;
            continue;
        }
        std::size_t nBreakAt = 0;
        if (nLine > 0) {
            // The line holds a break opportunity: the line ends there.
            nBreakAt = nLastBreak;
            if (vRun[nBreakAt].nCode == ' ') {
                vRun[nBreakAt].nCode = 10;
            } else {
                ++nBreakAt;
                insertBreak(nBreakAt, vRun[i]);
            }
            nWord = 0;
        } else {
            // The line's first word is too long: it is broken before this
            // glyph, or after it when it is the first glyph of the line.
            const bool bBetween = i > 0 && (!bHasBreak || i - 1 > nLastBreak);
            nBreakAt = bBetween ? i : i + 1;
            if (entry.nCode == ' ') {
                nBreakAt = i;
                vRun[i].nCode = 10;
            } else {
                insertBreak(nBreakAt, vRun[i]);
            }
        }
        nLastBreak = nBreakAt;
        bHasBreak = true;
        i = nBreakAt;
    }
    layout.nLines = static_cast<int>(std::min<long long>(nLines, INT_MAX));
    layout.nWidth = static_cast<int>(std::min<long long>(std::max(nWidest, nLine + nWord), INT_MAX));
    return layout;
}

} // namespace

zR_GlyphLayout LayoutGlyphs(zR_GlyphRun& vGlyphs, int nMaxWidth, int nDefaultStyle, bool bBreakWords,
                            const zR_GlyphMeasure& measure, const zR_LayoutBounds& bounds)
{
    SplitRun vRun(vGlyphs, nullptr);
    const zR_GlyphLayout layout = LayoutRun(vRun, nMaxWidth, nDefaultStyle, bBreakWords, measure, bounds);
    vRun.MoveTo(vGlyphs);
    return layout;
}

zR_GlyphLayout LayoutText(std::string_view sText, const zR_PictureLoader& loadPicture, zR_GlyphRun& vGlyphs,
                          int nMaxWidth, int nDefaultStyle, bool bBreakWords, const zR_GlyphMeasure& measure,
                          const zR_LayoutBounds& bounds)
{
    GlyphDecoder decoder(sText);
    MarkupReader marked(decoder, loadPicture);
    vGlyphs.clear();
    SplitRun vRun(vGlyphs, &marked);
    const zR_GlyphLayout layout = LayoutRun(vRun, nMaxWidth, nDefaultStyle, bBreakWords, measure, bounds);
    vRun.MoveTo(vGlyphs);
    return layout;
}

zR_GlyphLayout MeasureText(std::string_view sText, const zR_PictureLoader& loadPicture, int nMaxWidth,
                           int nDefaultStyle, bool bBreakWords, const zR_GlyphMeasure& measure,
                           const zR_LayoutBounds& bounds)
{
    GlyphDecoder decoder(sText);
    MarkupReader marked(decoder, loadPicture);
    zR_GlyphRun vNone;
    SplitRun vRun(vNone, &marked, false);
    return LayoutRun(vRun, nMaxWidth, nDefaultStyle, bBreakWords, measure, bounds);
}
