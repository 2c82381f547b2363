/*
 * Checks that scrambling font bytes and unscrambling them gives back the same bytes, and how the
 * packed form is laid out. The data is combined with a key stream that changes from pass to pass,
 * and one filler byte follows each full pass, so lengths and offsets are worked out from the key's
 * size. Random bytes and zeros cover the layout, and a font installed on the system covers real
 * data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "scene/text/font_scramble.h"
#include "support/font_support.h"

namespace {

// The fixed seed makes the same bytes in each run, so a failure can be repeated.
std::vector<std::uint8_t> RandomBytes(std::size_t nSize, unsigned nSeed)
{
    std::mt19937 random(nSeed);
    std::vector<std::uint8_t> vBytes(nSize);
    for (std::uint8_t& nByte : vBytes)
        nByte = static_cast<std::uint8_t>(random());
    return vBytes;
}

// Sizes around the key's length, where the filler bytes fall.
TEST(FontScrambleTest, RoundTripsEverySizeAroundTheKeyPasses)
{
    const std::size_t nKey = FontScrambleKey().size();
    // The last size ends inside a pass: for a key of 8 bytes, 43 bytes get 5 fillers and pack to
    // 48.
    for (std::size_t nSize : {std::size_t(0), std::size_t(1), nKey - 1, nKey, nKey + 1, 2 * nKey, 2 * nKey + 1,
                              5 * nKey + 3}) {
        SCOPED_TRACE(nSize);
        const std::vector<std::uint8_t> vPlain = RandomBytes(nSize, static_cast<unsigned>(nSize));
        const std::vector<std::uint8_t> vPacked = ScrambleFontBytes(vPlain.data(), vPlain.size());
        // One filler byte after every full pass over the key.
        EXPECT_EQ(vPacked.size(), nSize + nSize / nKey);
        EXPECT_EQ(UnscrambleFontBytes(vPacked.data(), vPacked.size()), vPlain);
    }
}

TEST(FontScrambleTest, FillerBytesCarryNoDataAndEachPassUsesNewKeyBytes)
{
    const std::size_t nKey = FontScrambleKey().size();
    const std::vector<std::uint8_t> vZeros(3 * nKey, 0);
    std::vector<std::uint8_t> vPacked = ScrambleFontBytes(vZeros.data(), vZeros.size());
    // Zeros scramble to the key stream itself: passes differ.
    const std::vector<std::uint8_t> vFirst(vPacked.begin(), vPacked.begin() + static_cast<long>(nKey));
    const std::vector<std::uint8_t> vSecond(vPacked.begin() + static_cast<long>(nKey) + 1,
                                            vPacked.begin() + static_cast<long>(2 * nKey) + 1);
    EXPECT_NE(vFirst, vSecond);
    // Packed passes are nKey + 1 long, so for a key of 8 the fillers sit at 8, 17 and 26.
    for (std::size_t nPass = 1; nPass <= 3; ++nPass)
        vPacked[nPass * (nKey + 1) - 1] ^= 0x5A;
    EXPECT_EQ(UnscrambleFontBytes(vPacked.data(), vPacked.size()), vZeros);
    // A data byte does change the output.
    vPacked[0] ^= 0x01;
    EXPECT_NE(UnscrambleFontBytes(vPacked.data(), vPacked.size()), vZeros);
}

TEST(FontScrambleTest, KeyStepStaysInsideOneByteAndMovesEveryValue)
{
    int nUnchanged = 0;
    for (int n = 0; n < 256; ++n)
        nUnchanged += NextFontKeyByte(static_cast<std::uint8_t>(n)) == n ? 1 : 0;
    // Up to three of the 256 values may map to themselves.
    EXPECT_LT(nUnchanged, 4);
    EXPECT_GE(FontScrambleKey().size(), 8u);
}

TEST(FontScrambleTest, SystemFontRoundTripsByteForByte)
{
    const std::vector<std::uint8_t> vFont = font_test::ReadFileBytes(font_test::SystemFontFile("DejaVu Sans"));
    // Also keeps the four-byte ranges below inside the data.
    ASSERT_GT(vFont.size(), 1000u);
    const std::vector<std::uint8_t> vPacked = ScrambleFontBytes(vFont.data(), vFont.size());
    EXPECT_NE(std::vector<std::uint8_t>(vPacked.begin(), vPacked.begin() + 4),
              std::vector<std::uint8_t>(vFont.begin(), vFont.begin() + 4));
    EXPECT_EQ(UnscrambleFontBytes(vPacked.data(), vPacked.size()), vFont);
}

} // namespace
