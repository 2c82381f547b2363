// One bit per pixel of an image, set for solid pixels: the pixel-exact hit
// test of textures and puzzles. A plain record with free functions.
#pragma once

#include <cstdint>

struct BitMask {
    std::int16_t width = 0;
    std::int16_t height = 0;
    // Column-major words: columns 32 pixels wide, each column's rows one
    // after another. Null for an empty mask.
    std::uint32_t* bits = nullptr;
};

// A new mask, or null when a size lies outside 0..32767 or the buffer could
// not be allocated. A width or height of 0 gives an empty mask.
BitMask* BitMaskCreate(int width, int height);
void BitMaskInit(BitMask* mask, int width, int height);
void BitMaskFree(BitMask* mask);
void BitMaskDelete(BitMask* mask);

// Pixels outside the mask (and every pixel of an empty mask) read 0 and are
// never written.
int BitMaskGetBit(const BitMask* mask, int x, int y);
void BitMaskSetBit(BitMask* mask, int x, int y, int value);
