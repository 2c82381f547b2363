/*
 * Turns a blend mode number into the pair of factors used for colour.
 */
#include "scene/render/blend_mode.h"

#include "platform/render_device.h"

zR_BlendFactors GetBlendFactors(int nMode)
{
    switch (nMode) {
    case ZR_BLEND_ADDITIVE:
        return {ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_ONE};
    case ZR_BLEND_DARKEN:
        // The source adds no colour itself: a source channel of 0.25 scales a destination of 0.8
        // to 0.6.
        return {ZR_DEVBLEND_ZERO, ZR_DEVBLEND_INVSRCCOLOR};
    case ZR_BLEND_MULTIPLY:
        return {ZR_DEVBLEND_ZERO, ZR_DEVBLEND_SRCCOLOR};
    default:
        return {ZR_DEVBLEND_SRCALPHA, ZR_DEVBLEND_INVSRCALPHA};
    }
}
