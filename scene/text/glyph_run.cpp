#include "scene/text/glyph_run.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "scene/text/text_style.h"

zR_GlyphRun DecodeGlyphs(std::string_view sText)
{
    zR_GlyphRun vRun;
    vRun.reserve(sText.size() + 1);
    std::size_t i = 0;
    while (i < sText.size() && sText[i] != '\0') {
        const auto nLead = static_cast<unsigned char>(sText[i]);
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
        zR_GlyphEntry entry;
        if (i + nCount >= sText.size()) {
            // The text ends inside the sequence.
            entry.nCode = nCount > 0 ? kReplacementCode : nCode;
            vRun.push_back(entry);
            break;
        }
        for (std::size_t k = 1; k <= nCount; ++k)
            nCode = (nCode << 6) | (static_cast<unsigned char>(sText[i + k]) & 0x3F);
        entry.nCode = nCode;
        vRun.push_back(entry);
        i += nCount + 1;
    }
    vRun.push_back(zR_GlyphEntry());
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

} // namespace

void ApplyMarkup(zR_GlyphRun& vRun, const zR_PictureLoader& loadPicture)
{
    if (vRun.empty())
        return;
    // Entries are copied forward into a new run rather than erased in place,
    // which keeps a text of many tags linear.
    zR_GlyphRun vSource;
    vSource.swap(vRun);
    vRun.reserve(vSource.size());
    const std::size_t nSize = vSource.size();
    MarkupState state;
    // The last entry is the end marker, which keeps its place and its code.
    std::size_t i = 0;
    while (i + 1 < nSize) {
        if (vSource[i].nCode != '<') {
            state.Give(vSource[i]);
            vRun.push_back(std::move(vSource[i]));
            ++i;
            continue;
        }
        std::size_t nClose = i + 1;
        while (nClose + 1 < nSize && vSource[nClose].nCode != '>')
            ++nClose;
        std::string sTag;
        sTag.reserve(nClose - i - 1);
        for (std::size_t k = i + 1; k < nClose; ++k)
            sTag.push_back(static_cast<char>(vSource[k].nCode & 0xFF));
        // Without a '>' the tag runs to the end marker, which stays.
        i = nClose + 1 < nSize ? nClose + 1 : nClose;
        if (ApplyTag(sTag, state, loadPicture)) {
            zR_GlyphEntry less;
            less.nCode = '<';
            state.Give(less);
            vRun.push_back(std::move(less));
            continue;
        }
        // The entry after the tag, even the '<' of another tag, takes the state unexamined.
        if (i + 1 >= nSize)
            break;
        state.Give(vSource[i]);
        vRun.push_back(std::move(vSource[i]));
        ++i;
    }
    for (; i < nSize; ++i)
        vRun.push_back(std::move(vSource[i]));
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
// wrapped text is laid out in linear time.
class SplitRun {
public:
    explicit SplitRun(zR_GlyphRun& vRun)
    {
        m_vRest.swap(vRun);
        m_vFront.reserve(m_vRest.size() + m_vRest.size() / 8 + 1);
    }

    std::size_t size() const { return m_vFront.size() + (m_vRest.size() - m_nRestAt); }

    zR_GlyphEntry& operator[](std::size_t nAt)
    {
        return nAt < m_vFront.size() ? m_vFront[nAt] : m_vRest[m_nRestAt + (nAt - m_vFront.size())];
    }

    // nAt is never before the front's end.
    void Insert(std::size_t nAt, zR_GlyphEntry entry)
    {
        while (m_vFront.size() < nAt)
            m_vFront.push_back(std::move(m_vRest[m_nRestAt++]));
        m_vFront.push_back(std::move(entry));
    }

    void MoveTo(zR_GlyphRun& vRun)
    {
        for (; m_nRestAt < m_vRest.size(); ++m_nRestAt)
            m_vFront.push_back(std::move(m_vRest[m_nRestAt]));
        vRun.swap(m_vFront);
    }

private:
    zR_GlyphRun m_vFront;
    zR_GlyphRun m_vRest;
    std::size_t m_nRestAt = 0;
};

} // namespace

zR_GlyphLayout LayoutGlyphs(zR_GlyphRun& vGlyphs, int nMaxWidth, int nDefaultStyle, bool bBreakWords,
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
    SplitRun vRun(vGlyphs);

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
    while (i < vRun.size()) {
        const zR_GlyphEntry& entry = vRun[i];
        if (entry.nCode == 10) {
            nWidest = std::max(nWidest, nLine + nWord);
            nLine = nWord = 0;
            if (i + 1 < vRun.size()) {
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
    vRun.MoveTo(vGlyphs);
    layout.nLines = static_cast<int>(std::min<long long>(nLines, INT_MAX));
    layout.nWidth = static_cast<int>(std::min<long long>(std::max(nWidest, nLine + nWord), INT_MAX));
    return layout;
}
