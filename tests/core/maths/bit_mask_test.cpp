/*
 * Exercises the BitMask functions: which sizes can be made, how pixels map to 32-bit words, and
 * that access outside the mask has no effect. Pixels are packed in strips 32 wide, and each strip
 * stores one word per row, so pixel (x, y) lives in word (x / 32) * height + y, at bit x % 32
 * counted from the lowest. Most tests own their mask through MaskPtr; the last one drives
 * BitMaskInit and BitMaskFree on a local record instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/maths/bit_mask.h"

namespace {

// unique_ptr does not call its deleter for null, so a refused size needs no special handling.
struct MaskDeleter {
    void operator()(BitMask* mask) const { BitMaskDelete(mask); }
};
using MaskPtr = std::unique_ptr<BitMask, MaskDeleter>;

MaskPtr Create(int width, int height)
{
    return MaskPtr(BitMaskCreate(width, height));
}

} // namespace

TEST(BitMask, SizeLimits)
{
    struct Row {
        int width;
        int height;
        bool made;
    };
    // A side may run from 0 to 32767. One step more, or a negative side, gives null rather than a
    // clamped mask.
    const std::vector<Row> rows = {
        {32767, 32767, true}, {32768, 1, false}, {1, 32768, false}, {-1, 4, false},
        {4, -1, false},       {1, 1, true},      {0, 5, true},      {5, 0, true},
    };
    for (const Row& row : rows) {
        MaskPtr mask = Create(row.width, row.height);
        EXPECT_EQ(mask != nullptr, row.made) << row.width << " x " << row.height;
    }
}

TEST(BitMask, ZeroSideGivesAnEmptyMaskThatIgnoresEveryPixel)
{
    // One zero side makes both sides read as zero: 0 x 5 is stored as 0 x 0 without any words, so
    // set and get must not reach for bits.
    for (const auto& size : std::vector<std::pair<int, int>>{{0, 5}, {5, 0}, {0, 0}}) {
        MaskPtr mask = Create(size.first, size.second);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->width, 0);
        EXPECT_EQ(mask->height, 0);
        EXPECT_EQ(mask->bits, nullptr);
        BitMaskSetBit(mask.get(), 0, 0, 1);
        EXPECT_EQ(BitMaskGetBit(mask.get(), 0, 0), 0);
    }
}

TEST(BitMask, WordLayoutIsColumnMajor)
{
    MaskPtr mask = Create(33, 2);
    ASSERT_NE(mask, nullptr);

    // x 32 opens the second strip: word (32 / 32) * 2 + 1 = 3, lowest bit.
    BitMaskSetBit(mask.get(), 32, 1, 1);
    EXPECT_EQ(mask->bits[3], 1u);
    // x 31 is the top bit of the first strip, in word 0 * 2 + 1 = 1.
    BitMaskSetBit(mask.get(), 31, 1, 1);
    EXPECT_EQ(mask->bits[1], 0x80000000u);
    BitMaskSetBit(mask.get(), 0, 1, 1);
    EXPECT_EQ(mask->bits[1], 0x80000001u);
    EXPECT_EQ(mask->bits[0], 0u);
    EXPECT_EQ(mask->bits[2], 0u);
}

TEST(BitMask, SpareBitsOfTheLastColumnStartCleared)
{
    // 37 pixels need two strips. The second starts at word 3, one strip of three rows in, and uses
    // only 5 of its 32 bits.
    MaskPtr mask = Create(37, 3);
    ASSERT_NE(mask, nullptr);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(mask->bits[3 + y], 0u);
}

TEST(BitMask, SetAndClearTouchOnlyTheirPixel)
{
    MaskPtr mask = Create(40, 3);
    ASSERT_NE(mask, nullptr);
    // Any non-zero value sets the pixel and reads back as 1, negative ones included. The three
    // pixels share a word, so clearing the middle one would expose a mask that is too wide.
    BitMaskSetBit(mask.get(), 5, 2, 255);
    BitMaskSetBit(mask.get(), 6, 2, -7);
    BitMaskSetBit(mask.get(), 7, 2, 1);
    EXPECT_EQ(BitMaskGetBit(mask.get(), 5, 2), 1);
    EXPECT_EQ(BitMaskGetBit(mask.get(), 6, 2), 1);

    BitMaskSetBit(mask.get(), 6, 2, 0);
    EXPECT_EQ(BitMaskGetBit(mask.get(), 5, 2), 1);
    EXPECT_EQ(BitMaskGetBit(mask.get(), 6, 2), 0);
    EXPECT_EQ(BitMaskGetBit(mask.get(), 7, 2), 1);
    EXPECT_EQ(BitMaskGetBit(mask.get(), 6, 1), 0);
}

// Every pixel of odd-sized masks round-trips, and the hit test agrees with
// the pattern written, up to the last row and column.
TEST(BitMask, HitTestsFollowThePixelsAtEveryEdge)
{
    // Widths 31, 32, 33 and 65 fall just below, on and just above the strip boundaries.
    for (const auto& size : std::vector<std::pair<int, int>>{{1, 1}, {31, 3}, {32, 2}, {33, 5}, {65, 7}, {3, 64}}) {
        const int width = size.first;
        const int height = size.second;
        MaskPtr mask = Create(width, height);
        ASSERT_NE(mask, nullptr);
        const auto solid = [](int x, int y) { return (x * 7 + y * 3) % 5 < 2; };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                BitMaskSetBit(mask.get(), x, y, solid(x, y) ? 0x80 : 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(BitMaskGetBit(mask.get(), x, y), solid(x, y) ? 1 : 0)
                    << width << " x " << height << " at " << x << ", " << y;

        // Outside the mask nothing is hit and nothing is written.
        for (const auto& outside : std::vector<std::pair<int, int>>{
                 {-1, 0}, {0, -1}, {width, 0}, {0, height}, {width, height - 1}, {-32, 0}}) {
            // In a 33 x 5 mask an unchecked write at (33, 0) would land in a spare bit, and one at
            // (0, 5) in word 5, which belongs to pixel (32, 0). The second read of the whole
            // pattern catches the latter.
            BitMaskSetBit(mask.get(), outside.first, outside.second, 1);
            EXPECT_EQ(BitMaskGetBit(mask.get(), outside.first, outside.second), 0);
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(BitMaskGetBit(mask.get(), x, y), solid(x, y) ? 1 : 0);
    }
}

TEST(BitMask, InitAndFreeLeaveAnEmptyRecord)
{
    BitMask mask;
    BitMaskInit(&mask, 10, 4);
    ASSERT_NE(mask.bits, nullptr);
    EXPECT_EQ(mask.width, 10);
    EXPECT_EQ(mask.height, 4);
    BitMaskFree(&mask);
    EXPECT_EQ(mask.bits, nullptr);
    EXPECT_EQ(mask.width, 0);
    EXPECT_EQ(mask.height, 0);

    // 40000 is over the size limit. Init must still leave the record empty, so that Free can
    // follow a failed Init.
    BitMaskInit(&mask, 40000, 4);
    EXPECT_EQ(mask.bits, nullptr);
    EXPECT_EQ(mask.width, 0);
    BitMaskFree(&mask);
    BitMaskDelete(nullptr);
}
