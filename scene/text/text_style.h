// The font settings of one text: face, size, colours, shadow, outline,
// alignment and wrapping. Text objects, the game's text kinds and the texts
// of complex animations hand it to the font as a whole.
#pragma once

#include <string>

struct zR_TextStyle {
    int m_nAlign = 1;         // "align": 0 left, 1 centre, 2 right
    int m_nAlignV = 1;        // "align_v": 0 top, 1 middle, 2 bottom
    float m_fLineSpacing = 1.0f;
    int m_nFontSize = 20;     // pixels
    int m_nFontType = 0;      // 0 regular, 1 bold, 2 italic, 3 bold italic
    float m_fFontColorR = 1.0f;
    float m_fFontColorG = 1.0f;
    float m_fFontColorB = 1.0f;
    bool m_bDisplayShadow = false;
    float m_fShadowPosX = 0.0f;
    float m_fShadowPosY = 0.0f;
    float m_fShadowPosZ = 0.0f; // no key; stays 0
    float m_fShadowColorR = 0.0f;
    float m_fShadowColorG = 0.0f;
    float m_fShadowColorB = 0.0f;
    float m_fShadowAlpha = 1.0f;
    bool m_bDisplayOutline = false;
    float m_fOutlineColorR = 0.0f;
    float m_fOutlineColorG = 0.0f;
    float m_fOutlineColorB = 0.0f;
    int m_nOutlineSize = 1;   // radius in half pixels
    float m_fOutlineAlpha = 1.0f;
    bool m_bBreakWords = true;

    // Colours and alphas as data gives them, made safe to draw with: a colour
    // that is not a number is 0; an alpha is held to 0..1, NaN being 0.
    static float ColourFromData(float f);
    static float AlphaFromData(float f);
    // Both on every colour and alpha of the style.
    void SanitiseColours();

    // The 23 fields in order, as fixed-size little-endian bytes: equal styles
    // give equal bytes, whatever the padding of the record holds.
    std::string Serialise() const;
    bool operator==(const zR_TextStyle& other) const { return Serialise() == other.Serialise(); }
    bool operator!=(const zR_TextStyle& other) const { return !(*this == other); }
};
