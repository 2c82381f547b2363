// The straightforward forms of the markup and layout passes, which erase and
// insert entries in place: the models the linear passes must match entry for
// entry.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "scene/text/glyph_run.h"

namespace glyph_reference {

// The attribute's number in a colour tag: the letter, '=', and the number
// between double quotes; 0 when the attribute is missing or malformed, or is
// not a number.
inline float ReferenceColor(const std::string& sAttributes, char cLetter)
{
    const std::size_t nAt = sAttributes.find(cLetter);
    if (nAt == std::string::npos)
        return 0.0f;
    const std::size_t nEnd = sAttributes.find(' ', nAt);
    const std::string sPart = sAttributes.substr(nAt, nEnd == std::string::npos ? std::string::npos : nEnd - nAt);
    if (sPart.size() < 4)
        return 0.0f;
    const float f = std::strtof(sPart.substr(3, sPart.size() - 4).c_str(), nullptr);
    return f == f ? f : 0.0f;
}

struct ReferenceState {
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
inline bool ReferenceTag(const std::string& sTag, ReferenceState& state, const zR_PictureLoader& loadPicture)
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
        state.fColorR = ReferenceColor(sAttributes, 'r');
        state.fColorG = ReferenceColor(sAttributes, 'g');
        state.fColorB = ReferenceColor(sAttributes, 'b');
    } else if (sTag.find("sym") != std::string::npos) {
        if (zR_PicturePtr pPicture = loadPicture ? loadPicture(sTag) : nullptr)
            state.pPicture = std::move(pPicture);
    } else if (sTag == "<") {
        return true;
    }
    return false;
}

inline void ReferenceMarkup(zR_GlyphRun& vRun, const zR_PictureLoader& loadPicture)
{
    ReferenceState state;
    // The last entry is the end marker, which keeps its place and its code.
    for (std::size_t i = 0; i + 1 < vRun.size(); ++i) {
        if (vRun[i].nCode == '<') {
            std::size_t nClose = i + 1;
            while (nClose + 1 < vRun.size() && vRun[nClose].nCode != '>')
                ++nClose;
            std::string sTag;
            for (std::size_t k = i + 1; k < nClose; ++k)
                sTag.push_back(static_cast<char>(vRun[k].nCode & 0xFF));
            // Without a '>' the tag runs to the end marker, which stays.
            const std::size_t nEraseEnd = nClose + 1 < vRun.size() ? nClose + 1 : nClose;
            vRun.erase(vRun.begin() + static_cast<std::ptrdiff_t>(i),
                       vRun.begin() + static_cast<std::ptrdiff_t>(nEraseEnd));
            if (ReferenceTag(sTag, state, loadPicture)) {
                zR_GlyphEntry less;
                less.nCode = '<';
                vRun.insert(vRun.begin() + static_cast<std::ptrdiff_t>(i), less);
            }
            // The entry now at i, even the '<' of another tag, takes the state unexamined.
            if (i + 1 >= vRun.size())
                break;
        }
        state.Give(vRun[i]);
    }
}

inline zR_GlyphLayout ReferenceLayout(zR_GlyphRun& vRun, int nMaxWidth, int nDefaultStyle, bool bBreakWords,
                            const zR_GlyphMeasure& measure)
{
    const long long nLimit = nMaxWidth < 1 ? LLONG_MAX : nMaxWidth;
    zR_GlyphLayout layout;
    long long nLine = 0; // W: the line up to and including the last break opportunity
    long long nWord = 0; // w: the glyphs since
    long long nWidest = 0;
    std::size_t nLastBreak = 0;
    bool bHasBreak = false;
    // A text that begins in a face the font lacks measures with the default face.
    int nCurrentStyle = measure.HasFace(nDefaultStyle) ? nDefaultStyle : -1;

    const auto insertBreak = [&](std::size_t nAt, zR_GlyphEntry colourFrom) {
        zR_GlyphEntry lineBreak;
        lineBreak.nCode = 10;
        lineBreak.nStyle = nCurrentStyle;
        lineBreak.fColorR = colourFrom.fColorR;
        lineBreak.fColorG = colourFrom.fColorG;
        lineBreak.fColorB = colourFrom.fColorB;
        lineBreak.bColorSet = colourFrom.bColorSet;
        vRun.insert(vRun.begin() + static_cast<std::ptrdiff_t>(nAt), lineBreak);
    };

    std::size_t i = 0;
    while (i < vRun.size()) {
        const zR_GlyphEntry& entry = vRun[i];
        if (entry.nCode == 10) {
            nWidest = std::max(nWidest, nLine + nWord);
            nLine = nWord = 0;
            if (i + 1 < vRun.size()) {
                ++layout.nLines;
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
    layout.nWidth = static_cast<int>(std::min<long long>(std::max(nWidest, nLine + nWord), INT_MAX));
    return layout;
}

} // namespace glyph_reference
