/*
 * Keeps one bit per pixel in a zeroed heap buffer and reads or writes single bits of it.
 * Initialisation stores the sides only once the buffer exists and freeing resets all three, so one
 * bounds test is enough before a word is indexed. A mask from BitMaskCreate ends in BitMaskDelete;
 * one the caller holds itself pairs BitMaskInit with BitMaskFree.
 */
#include "core/maths/bit_mask.h"

#include <cstdlib>
#include <new>

namespace {

constexpr int kMaxSide = 32767;

int WordColumns(int width)
{
    // Rounds up to whole words: width 32 gives (31 >> 5) + 1 = 1, width 33 gives 2.
    return ((width - 1) >> 5) + 1;
}

bool Contains(const BitMask* mask, int x, int y)
{
    // As unsigned, -1 becomes a huge number, so one comparison per axis rejects both ends.
    return mask->bits && static_cast<unsigned>(x) < static_cast<unsigned>(mask->width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(mask->height);
}

std::uint32_t& WordOf(const BitMask* mask, int x, int y)
{
    // With height 10, pixel (40, 3) is in word 3 + 10 * 1 = 13, at bit 40 & 31 = 8.
    return mask->bits[y + mask->height * (x >> 5)];
}

} // namespace

BitMask* BitMaskCreate(int width, int height)
{
    auto* mask = new (std::nothrow) BitMask();
    if (!mask)
        return nullptr;
    BitMaskInit(mask, width, height);
    // Null bits alone does not mean failure, as a zero side leaves it null too; the sizes tell the
    // cases apart.
    if (width < 0 || width > kMaxSide || height < 0 || height > kMaxSide ||
        (width > 0 && height > 0 && !mask->bits)) {
        delete mask;
        return nullptr;
    }
    return mask;
}

void BitMaskInit(BitMask* mask, int width, int height)
{
    mask->width = 0;
    mask->height = 0;
    mask->bits = nullptr;
    // A zero side has no word column to hold spare bits: the mask stays empty.
    if (width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide)
        return;
    const std::size_t words = static_cast<std::size_t>(WordColumns(width)) * static_cast<std::size_t>(height);
    // Zeroed as a whole, which also clears the spare bits of the last column.
    mask->bits = static_cast<std::uint32_t*>(std::calloc(words, sizeof(std::uint32_t)));
    if (!mask->bits)
        return;
    mask->width = static_cast<std::int16_t>(width);
    mask->height = static_cast<std::int16_t>(height);
}

void BitMaskFree(BitMask* mask)
{
    mask->width = 0;
    mask->height = 0;
    std::free(mask->bits);
    mask->bits = nullptr;
}

void BitMaskDelete(BitMask* mask)
{
    if (!mask)
        return;
    BitMaskFree(mask);
    delete mask;
}

int BitMaskGetBit(const BitMask* mask, int x, int y)
{
    if (!Contains(mask, x, y))
        return 0;
    return static_cast<int>((WordOf(mask, x, y) >> (x & 31)) & 1u);
}

void BitMaskSetBit(BitMask* mask, int x, int y, int value)
{
    if (!Contains(mask, x, y))
        return;
    const std::uint32_t bit = 1u << (x & 31);
    if (value != 0)
        WordOf(mask, x, y) |= bit;
    else
        WordOf(mask, x, y) &= ~bit;
}
