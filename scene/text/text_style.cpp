/*
 * Turns a text style into a byte string that serves as its identity, and tidies colours and alphas
 * that come from data. The header's equality operators compare two Serialise() results, so a new
 * field must be written there too, or styles differing only in it would count as equal.
 */
#include "scene/text/text_style.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

void PutU32(std::string& sOut, std::uint32_t n)
{
    // Low byte first by shifting, so the host's byte order plays no part: 20 becomes 14 00 00 00
    // in hex.
    for (int i = 0; i < 4; ++i)
        sOut.push_back(static_cast<char>((n >> (8 * i)) & 0xFFu));
}

void PutInt(std::string& sOut, int n)
{
    PutU32(sOut, static_cast<std::uint32_t>(n));
}

void PutFloat(std::string& sOut, float f)
{
    // -0 and 0 draw the same; one spelling keeps them on one cached texture.
    if (f == 0.0f)
        f = 0.0f;
    std::uint32_t n = 0;
    std::memcpy(&n, &f, sizeof n);
    PutU32(sOut, n);
}

void PutBool(std::string& sOut, bool b)
{
    sOut.push_back(b ? 1 : 0);
}

} // namespace

std::string zR_TextStyle::Serialise() const
{
    std::string s;
    // Three fields are bools of one byte, so the result is 20 * 4 + 3 = 83 bytes and fits without
    // reallocating.
    s.reserve(23 * 4);
    PutInt(s, m_nAlign);
    PutInt(s, m_nAlignV);
    PutFloat(s, m_fLineSpacing);
    PutInt(s, m_nFontSize);
    PutInt(s, m_nFontType);
    PutFloat(s, m_fFontColorR);
    PutFloat(s, m_fFontColorG);
    PutFloat(s, m_fFontColorB);
    PutBool(s, m_bDisplayShadow);
    PutFloat(s, m_fShadowPosX);
    PutFloat(s, m_fShadowPosY);
    PutFloat(s, m_fShadowPosZ);
    PutFloat(s, m_fShadowColorR);
    PutFloat(s, m_fShadowColorG);
    PutFloat(s, m_fShadowColorB);
    PutFloat(s, m_fShadowAlpha);
    PutBool(s, m_bDisplayOutline);
    PutFloat(s, m_fOutlineColorR);
    PutFloat(s, m_fOutlineColorG);
    PutFloat(s, m_fOutlineColorB);
    PutInt(s, m_nOutlineSize);
    PutFloat(s, m_fOutlineAlpha);
    PutBool(s, m_bBreakWords);
    return s;
}

float zR_TextStyle::ColourFromData(float f)
{
    return std::isnan(f) ? 0.0f : f;
}

float zR_TextStyle::AlphaFromData(float f)
{
    // NaN fails the comparison and so becomes 0; 1.5 becomes 1.
    return f > 0.0f ? std::min(f, 1.0f) : 0.0f;
}

void zR_TextStyle::SanitiseColours()
{
    for (float* pColour : {&m_fFontColorR, &m_fFontColorG, &m_fFontColorB, &m_fShadowColorR, &m_fShadowColorG,
                           &m_fShadowColorB, &m_fOutlineColorR, &m_fOutlineColorG, &m_fOutlineColorB})
        *pColour = ColourFromData(*pColour);
    m_fShadowAlpha = AlphaFromData(m_fShadowAlpha);
    m_fOutlineAlpha = AlphaFromData(m_fOutlineAlpha);
}
