/*
 * Checks the conversion of planar YCbCr pictures to 32-bit BGRA pixels, first against results
 * worked out by hand, then against a reference routine. The hand cases build a 4 x 4 picture,
 * convert it into a buffer filled with a marker byte, and look at single output bytes, so that
 * both written and skipped bytes can be told apart. They cover colour, chroma position, refused
 * input, the alpha sources and the row stride. The last test feeds random pictures of many shapes
 * to the fast and the reference conversion and compares the whole buffers.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "scene/video/ycbcr_converter.h"

namespace {

// A picture of 4 x 4 pixels whose planes the test fills in by hand.
struct Picture {
    explicit Picture(int nPixelFormat) : nFormat(nPixelFormat)
    {
        int nHs = 0;
        int nVs = 0;
        // A format without shifts still gets 4:2:0-sized planes with valid pointers, so a refusal
        // to convert it comes from the format and not from absent data.
        if (!GetChromaShifts(nPixelFormat, nHs, nVs)) {
            nHs = 1;
            nVs = 1;
        }
        const int anWidth[3] = {4, 4 >> nHs, 4 >> nHs};
        const int anHeight[3] = {4, 4 >> nVs, 4 >> nVs};
        for (int p = 0; p < 3; ++p) {
            vBytes[p].assign(static_cast<std::size_t>(anWidth[p]) * anHeight[p], 128);
            planes[p].width = anWidth[p];
            planes[p].height = anHeight[p];
            planes[p].stride = anWidth[p];
            // The plane points into this object's own vector: a copied Picture would still point
            // at the bytes of its source, so pass it by reference.
            planes[p].data = vBytes[p].data();
        }
    }
    // Each plane is refilled at its present length, so the sizes and pointers set by the
    // constructor go on describing it.
    void Fill(std::uint8_t y, std::uint8_t cb, std::uint8_t cr)
    {
        vBytes[0].assign(vBytes[0].size(), y);
        vBytes[1].assign(vBytes[1].size(), cb);
        vBytes[2].assign(vBytes[2].size(), cr);
    }

    int nFormat;
    std::array<std::vector<std::uint8_t>, 3> vBytes;
    th_ycbcr_buffer planes = {};
};

// Differs from every byte the hand-worked cases expect to be written, so finding it in the output
// means the byte was left alone.
constexpr std::uint8_t kUntouched = 0xEE;

// Runs the converter on a marked buffer and returns all of it, gaps between rows included. The
// stride counts pixels, not bytes, and 0 means rows of 4 pixels with no gap; the buffer is sized
// by the same rule.
std::vector<std::uint8_t> Convert(const Picture& picture, const zR_AlphaSource& alpha = {}, int nStride = 0,
                                  bool* pWritten = nullptr)
{
    const int nRowPixels = nStride == 0 ? 4 : nStride;
    std::vector<std::uint8_t> vOut(static_cast<std::size_t>(nRowPixels) * 4 * 4, kUntouched);
    const bool bWritten = ConvertYCbCrToBgra(picture.planes, picture.nFormat, alpha, 4, 4, vOut.data(), nStride);
    if (pWritten)
        *pWritten = bWritten;
    return vOut;
}

// The inputs are followed by the expected bytes in output order, blue first. For y 0 and cb 255,
// blue is (298 * -16 + 516 * 127 + 128) >> 8 = 237.
struct ColourCase {
    const char* szWhat;
    std::uint8_t y, cb, cr;
    std::uint8_t b, g, r;
};

// Worked out from the tables: the sums reach far past 0..255 and are clamped.
const std::vector<ColourCase> kColours = {
    {"video black", 16, 128, 128, 0, 0, 0},
    {"video white", 235, 128, 128, 255, 255, 255},
    {"mid grey", 128, 128, 128, 130, 130, 130},
    {"every component at 255", 255, 255, 255, 255, 125, 255},
    {"every component at 0", 0, 0, 0, 0, 135, 0},
    {"bright luma without chroma", 255, 0, 0, 20, 255, 74},
    {"dark luma with full chroma", 0, 255, 255, 237, 0, 184},
    {"saturated red", 81, 90, 240, 0, 0, 255},
};

TEST(YCbCrConverterTest, ColoursFollowTheIntegerTablesAndClamp)
{
    for (const ColourCase& c : kColours) {
        // With 4:4:4 and uniform planes, each pixel has the same inputs, so the first one stands
        // for the picture.
        Picture picture(TH_PF_444);
        picture.Fill(c.y, c.cb, c.cr);
        const std::vector<std::uint8_t> vOut = Convert(picture);
        EXPECT_EQ(vOut[0], c.b) << c.szWhat;
        EXPECT_EQ(vOut[1], c.g) << c.szWhat;
        EXPECT_EQ(vOut[2], c.r) << c.szWhat;
        EXPECT_EQ(vOut[3], 255) << c.szWhat << ": opaque without an alpha source";
    }
}

// Pixel (3, 3) of a 4:2:0 picture must read Cb sample (1, 1), the fourth in its plane: its Cb is
// 134 and the blue byte 142. Neighbouring samples differ by at least 4 in blue, so a wrong
// position can't give the right byte.
TEST(YCbCrConverterTest, ChromaIsReadAtTheSubsampledPosition)
{
    // Cb differs per chroma sample, so the blue byte names the sample read.
    struct Case {
        int nFormat;
        int nRow;
        int nColumn;
        int nSampleRow;
        int nSampleColumn;
    };
    const std::vector<Case> vCases = {
        {TH_PF_420, 3, 3, 1, 1}, {TH_PF_420, 1, 2, 0, 1}, {TH_PF_420, 2, 1, 1, 0},
        {TH_PF_422, 3, 3, 3, 1}, {TH_PF_422, 1, 2, 1, 1}, {TH_PF_422, 2, 1, 2, 0},
        {TH_PF_444, 3, 3, 3, 3}, {TH_PF_444, 1, 2, 1, 2}, {TH_PF_444, 2, 1, 2, 1},
    };
    for (const Case& c : vCases) {
        Picture picture(c.nFormat);
        for (std::size_t i = 0; i < picture.vBytes[1].size(); ++i)
            picture.vBytes[1][i] = static_cast<std::uint8_t>(128 + 2 * i);
        const std::vector<std::uint8_t> vOut = Convert(picture);
        // The index goes by the chroma plane's stride, which is 2 for 4:2:0 and 4:2:2 but 4 for
        // 4:4:4.
        const int nSample = c.nSampleRow * picture.planes[1].stride + c.nSampleColumn;
        // Luma 128 is 112 above black, and sample n has a Cb of 2 * n above neutral. Even the last
        // 4:4:4 sample gives 191, so no clamping hides a difference.
        const int nExpectedBlue = (298 * 112 + 128 + 516 * 2 * nSample) >> 8;
        EXPECT_EQ(vOut[static_cast<std::size_t>(c.nRow * 4 + c.nColumn) * 4], nExpectedBlue)
            << "format " << c.nFormat << " at " << c.nRow << ", " << c.nColumn;
    }
}

TEST(YCbCrConverterTest, AReservedFormatOrAnEmptyPictureWritesNothing)
{
    Picture reserved(TH_PF_RSVD);
    // Starts as true so that the false expected below has to come from the call.
    bool bWritten = true;
    std::vector<std::uint8_t> vOut = Convert(reserved, {}, 0, &bWritten);
    EXPECT_FALSE(bWritten);
    EXPECT_EQ(vOut, std::vector<std::uint8_t>(vOut.size(), kUntouched));

    Picture empty(TH_PF_420);
    // Only the luma pointer is cleared; the sizes and both chroma planes remain valid.
    empty.planes[0].data = nullptr;
    vOut = Convert(empty, {}, 0, &bWritten);
    EXPECT_FALSE(bWritten);
    EXPECT_EQ(vOut, std::vector<std::uint8_t>(vOut.size(), kUntouched));
}

TEST(YCbCrConverterTest, APlaneGivesTheAlphaAndTransparentPixelsKeepTheirColourBytes)
{
    Picture picture(TH_PF_420);
    picture.Fill(235, 128, 128);
    std::vector<std::uint8_t> vAlpha(16, 77);
    // Pixel 5 is row 1, column 1, whose four bytes start at 20. Its alpha byte is written as 0
    // while blue, green and red keep what the buffer held before.
    vAlpha[5] = 0;
    zR_AlphaSource alpha;
    alpha.pPlane = vAlpha.data();
    const std::vector<std::uint8_t> vOut = Convert(picture, alpha);
    EXPECT_EQ((std::array<std::uint8_t, 4>{vOut[0], vOut[1], vOut[2], vOut[3]}),
              (std::array<std::uint8_t, 4>{255, 255, 255, 77}));
    EXPECT_EQ((std::array<std::uint8_t, 4>{vOut[20], vOut[21], vOut[22], vOut[23]}),
              (std::array<std::uint8_t, 4>{kUntouched, kUntouched, kUntouched, 0}));
}

// The colour picture is 4:4:4 and the alpha video 4:2:0, so using the colour picture's shifts for
// the alpha video would miss the raised sample.
TEST(YCbCrConverterTest, AnAlphaVideoGivesItsRedChannelAtItsOwnSubsampling)
{
    Picture picture(TH_PF_444);
    picture.Fill(128, 128, 128);
    // The alpha video is 4:2:0: its Cr sample (0, 1) covers columns 2 and 3 of rows 0 and 1.
    Picture alphaVideo(TH_PF_420);
    alphaVideo.Fill(16, 128, 128);
    alphaVideo.vBytes[2][1] = 200;
    zR_AlphaSource alpha;
    alpha.pVideo = alphaVideo.planes;
    alpha.nVideoFormat = TH_PF_420;
    const std::vector<std::uint8_t> vOut = Convert(picture, alpha);
    // Cr 200 is 72 above neutral and luma 16 adds nothing, which makes the red channel, and so the
    // alpha, 115.
    const std::uint8_t nRaised = static_cast<std::uint8_t>((128 + 409 * 72) >> 8);
    EXPECT_EQ(vOut[3], 0) << "luma 16 with neutral Cr is transparent";
    EXPECT_EQ(vOut[0], kUntouched);
    EXPECT_EQ(vOut[(0 * 4 + 2) * 4 + 3], nRaised);
    EXPECT_EQ(vOut[(1 * 4 + 3) * 4 + 3], nRaised);
    // Row 2 falls to the next row of Cr samples, which is still neutral.
    EXPECT_EQ(vOut[(2 * 4 + 2) * 4 + 3], 0);
}

TEST(YCbCrConverterTest, RowsStartAStrideApart)
{
    Picture picture(TH_PF_420);
    picture.Fill(235, 128, 128);
    // Six pixels a row make 24 bytes: 0 to 15 hold the picture, 16 to 23 are the gap that must
    // stay as it was.
    const std::vector<std::uint8_t> vOut = Convert(picture, {}, 6);
    for (int nRow = 0; nRow < 4; ++nRow) {
        const std::size_t nStart = static_cast<std::size_t>(nRow) * 6 * 4;
        EXPECT_EQ(vOut[nStart + 15], 255) << "last pixel of row " << nRow;
        EXPECT_EQ(vOut[nStart + 16], kUntouched) << "gap after row " << nRow;
        EXPECT_EQ(vOut[nStart + 23], kUntouched) << "gap after row " << nRow;
    }
}

} // namespace

namespace {

// Planes of random bytes at a size and format, rows padded past their width
// as the decoder's are.
struct RandomPicture {
    // The result of the shift lookup is not checked, so pass only formats that have shifts. The
    // random bytes are drawn from the caller's generator, which moves on with each picture.
    RandomPicture(int nPixelFormat, int nWidth, int nHeight, std::mt19937& random)
    {
        int nHs = 0;
        int nVs = 0;
        GetChromaShifts(nPixelFormat, nHs, nVs);
        for (int p = 0; p < 3; ++p) {
            // Chroma sizes round up, so an odd edge keeps its sample: a width of 7 gives 4 samples
            // at half width, a width of 1 gives 1.
            const int nW = p == 0 ? nWidth : (nWidth + nHs) >> nHs;
            const int nH = p == 0 ? nHeight : (nHeight + nVs) >> nVs;
            const int nStride = nW + 5;
            vBytes[p].resize(static_cast<std::size_t>(nStride) * nH);
            for (std::uint8_t& b : vBytes[p])
                b = static_cast<std::uint8_t>(random());
            planes[p].width = nW;
            planes[p].height = nH;
            planes[p].stride = nStride;
            planes[p].data = vBytes[p].data();
        }
    }

    std::array<std::vector<std::uint8_t>, 3> vBytes;
    th_ycbcr_buffer planes = {};
};

} // namespace

TEST(YCbCrConverterTest, TheFastConversionIsBitForBitTheTableOne)
{
    // The fixed seed makes each run use the same bytes; adding or reordering cases changes the
    // data of those that follow.
    std::mt19937 random(20261219);
    const int aFormats[] = {TH_PF_420, TH_PF_422, TH_PF_444};
    // Widths below, at and past the eight pixels the vector path takes at once.
    const int aWidths[] = {1, 7, 8, 13, 16, 64, 131};
    // The order matters: the loop runs from the first to the last, and the test for an alpha video
    // is "at or after Video420".
    enum { Opaque, Plane, Video420, Video422, Video444 };
    int nCompared = 0;
    for (const int nFormat : aFormats) {
        for (const int nWidth : aWidths) {
            for (int nAlpha = Opaque; nAlpha <= Video444; ++nAlpha) {
                SCOPED_TRACE(testing::Message() << "format " << nFormat << ", width " << nWidth << ", alpha " << nAlpha);
                // Odd, so that with 4:2:0 the last chroma row serves a single picture row.
                constexpr int kHeight = 9;
                const RandomPicture colour(nFormat, nWidth, kHeight, random);
                std::vector<std::uint8_t> vPlane(static_cast<std::size_t>(nWidth) * kHeight);
                // A third fully transparent, so that kept colour bytes are compared too.
                for (std::uint8_t& b : vPlane)
                    b = random() % 3 == 0 ? 0 : static_cast<std::uint8_t>(random());
                const int nVideoFormat = nAlpha == Video420 ? TH_PF_420 : nAlpha == Video422 ? TH_PF_422 : TH_PF_444;
                RandomPicture alphaVideo(nVideoFormat, nWidth, kHeight, random);
                // Dark rows give a red channel of 0 (transparent) in places.
                for (std::size_t i = 0; i < alphaVideo.vBytes[0].size(); i += 2)
                    alphaVideo.vBytes[0][i] = static_cast<std::uint8_t>(random() % 40);
                zR_AlphaSource alpha;
                if (nAlpha == Plane)
                    alpha.pPlane = vPlane.data();
                if (nAlpha >= Video420) {
                    alpha.pVideo = alphaVideo.planes;
                    alpha.nVideoFormat = nVideoFormat;
                }
                for (const int nStride : {0, nWidth + 3}) {
                    const int nRowPixels = nStride == 0 ? nWidth : nStride;
                    std::vector<std::uint8_t> vBefore(static_cast<std::size_t>(nRowPixels) * kHeight * 4);
                    // Both conversions start from the same random bytes, so a gap or a transparent
                    // pixel's colour touched by just one of them shows up as a difference.
                    for (std::uint8_t& b : vBefore)
                        b = static_cast<std::uint8_t>(random());
                    std::vector<std::uint8_t> vFast = vBefore;
                    std::vector<std::uint8_t> vReference = vBefore;
                    // Height goes before width here; the 4 x 4 tests would not notice the two
                    // being swapped.
                    ASSERT_TRUE(ConvertYCbCrToBgra(colour.planes, nFormat, alpha, kHeight, nWidth, vFast.data(), nStride));
                    ASSERT_TRUE(ConvertYCbCrToBgraReference(colour.planes, nFormat, alpha, kHeight, nWidth,
                                                            vReference.data(), nStride));
                    ASSERT_EQ(vFast, vReference);
                    // Equal buffers prove nothing if neither routine wrote, so the output must
                    // also differ from its start.
                    EXPECT_NE(vReference, vBefore);
                    ++nCompared;
                }
            }
        }
    }
    // Formats, widths, alpha kinds and strides: 210 comparisons. Adding a value to one of the
    // lists means changing its factor here.
    EXPECT_EQ(nCompared, 3 * 7 * 5 * 2);
}
