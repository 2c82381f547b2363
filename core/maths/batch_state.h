// The fields of the draw state that decide whether geometry joins the open
// draw call. zR_DrawState starts with these fields and derives from it, so a
// draw state passes wherever a batch state is expected.
#pragma once

#include <cstdint>

class zR_BatchState {
public:
    int32_t m_nFrame = 0;
    int32_t m_nBlendMode = 0;
    float m_fAlpha = 1.0f;
    // 0.0 or 1.0: the scene writes the flag as a float.
    float m_fGrayscale = 0.0f;
    float m_fBlurRadius = 0.0f;
    // The vertex colour alone, in the texture's shape (its alpha): a picture
    // drawn in one colour, whatever its own colours.
    bool m_bFlatColour = false;
};
