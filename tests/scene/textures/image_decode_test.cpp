/*
 * Checks the PNG and JPEG decoders, which turn encoded bytes in memory into BGRA pixels, and the
 * JPEG writer, which puts BGRA pixels on disk. Pictures are generated and encoded in the test
 * itself, then decoded and compared: byte for byte for PNG, within a tolerance for JPEG because it
 * is lossy. Refused input must give a false return, an empty pixel buffer and exactly the expected
 * log line. The writer tests work in a temporary folder made for each test and read the result
 * back through the decoder or libjpeg. The memory checks need each test to run in its own process,
 * because they read a peak that never falls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scene/textures/image_decode.h"
#include "support/texture_support.h"

namespace {

using texture_test::ToBgra;

// The decoders get their bytes from memory, so the name opens no file here; it matters because the
// expected error lines quote it.
zR_ImageHelper::SImageFile Named(const std::string& name)
{
    zR_ImageHelper::SImageFile image;
    image.m_sFileName = name;
    return image;
}

struct PngSizeCase {
    int nWidth;
    int nHeight;
    bool bInterlaced;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const PngSizeCase& row, std::ostream* pOut)
{
    *pOut << row.nWidth << " x " << row.nHeight << (row.bInterlaced ? " interlaced" : "");
}

class PngDecodeSizes : public ::testing::TestWithParam<PngSizeCase> {};

// A plain memory layout is expected: row after row, four bytes a pixel, with no padding at the end
// of a row. A 3 x 5 picture gives m_nSize = 3 * 5 * 4 = 60.
TEST_P(PngDecodeSizes, RgbaArrivesAsBgraRowsWithoutGaps)
{
    const PngSizeCase& row = GetParam();
    const zR_FixtureImage picture = zR_ImageWriter::MakePattern(row.nWidth, row.nHeight);
    const std::vector<std::uint8_t> vPng = zR_ImageWriter::Png(picture, zR_FixturePng::Rgba8, row.bInterlaced);
    ASSERT_FALSE(vPng.empty());

    LogCapture log;
    zR_ImageHelper::SImageFile image = Named("pic.png");
    ASSERT_TRUE(zR_ImageHelper::DecodePng(vPng.data(), vPng.size(), image));
    EXPECT_EQ(image.m_nWidth, row.nWidth);
    EXPECT_EQ(image.m_nHeight, row.nHeight);
    EXPECT_EQ(image.m_nSize, row.nWidth * row.nHeight * 4);
    // The PNG buffer carries one byte more than m_nSize, and that byte must be zero. For 3 x 5
    // that is 61 bytes, with the zero at index 60. The JPEG decoder adds no such byte.
    ASSERT_EQ(image.m_vPixels.size(), static_cast<std::size_t>(image.m_nSize) + 1);
    const std::vector<std::uint8_t> vExpected = ToBgra(picture);
    // The comparison runs over the length of vExpected, which leaves the extra last byte to the
    // next check.
    EXPECT_TRUE(std::equal(vExpected.begin(), vExpected.end(), image.m_vPixels.begin()));
    EXPECT_EQ(image.m_vPixels.back(), 0);
    EXPECT_TRUE(log.Lines().empty());
}

// 33 x 17 is no multiple of the 8 x 8 tile that PNG interlacing works in, so the interlaced case
// also covers incomplete tiles at the right and bottom edges.
INSTANTIATE_TEST_SUITE_P(Sizes, PngDecodeSizes,
                         ::testing::Values(PngSizeCase{1, 1, false}, PngSizeCase{3, 5, false},
                                           PngSizeCase{300, 200, false}, PngSizeCase{64, 64, false},
                                           PngSizeCase{33, 17, true}));

struct RefusedPngCase {
    const char* szName;
    zR_FixturePng kind;
};

void PrintTo(const RefusedPngCase& row, std::ostream* pOut)
{
    *pOut << row.szName;
}

class PngDecodeRefused : public ::testing::TestWithParam<RefusedPngCase> {};

// All of these are valid PNG files that differ only in pixel format. The decoder does not convert
// them: 24 bit RGB and 64 bit RGBA get the same refusal, and no pixels are left in the image.
TEST_P(PngDecodeRefused, OnlyEightBitRgbaIsAccepted)
{
    const std::vector<std::uint8_t> vPng = zR_ImageWriter::Png(zR_ImageWriter::MakePattern(6, 4), GetParam().kind);
    ASSERT_FALSE(vPng.empty());
    LogCapture log;
    zR_ImageHelper::SImageFile image = Named("assets/odd.png");
    EXPECT_FALSE(zR_ImageHelper::DecodePng(vPng.data(), vPng.size(), image));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: PNG image is not 32 bit format. File assets/odd.png"});
    EXPECT_TRUE(image.m_vPixels.empty());
}

// The last argument makes szName part of the test's name, so each szName must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, PngDecodeRefused,
                         ::testing::Values(RefusedPngCase{"Rgb", zR_FixturePng::Rgb8},
                                           RefusedPngCase{"Grey", zR_FixturePng::Grey8},
                                           RefusedPngCase{"GreyAlpha", zR_FixturePng::GreyAlpha8},
                                           RefusedPngCase{"Palette", zR_FixturePng::Palette8},
                                           RefusedPngCase{"Rgba16", zR_FixturePng::Rgba16}),
                         [](const ::testing::TestParamInfo<RefusedPngCase>& info) { return info.param.szName; });

// One row of a table of bad inputs, used for both PNG and JPEG: the bytes to decode and the single
// log line they must cause. szName only labels a failure, so it may contain spaces.
struct BrokenImageCase {
    const char* szName;
    std::vector<std::uint8_t> vBytes;
    std::string sLine;
};

// Takes the vector by value, so the caller's good file stays whole for the next case. nKeep must
// not exceed the size, since resize would then append zeros instead of cutting.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> vBytes, std::size_t nKeep)
{
    vBytes.resize(nKeep);
    return vBytes;
}

TEST(PngDecode, BrokenDataIsRefusedWithItsLine)
{
    const std::vector<std::uint8_t> vGood = zR_ImageWriter::Png(zR_ImageWriter::MakePattern(40, 30));
    std::vector<std::uint8_t> vWrongSignature = vGood;
    // Byte 1 of a PNG signature is 'P'; changing that one byte is enough to make the file
    // unrecognizable.
    vWrongSignature[1] = 'Q';
    // The cuts follow the PNG layout. The signature has 8 bytes, so 7 is one short. The first
    // chunk's length and type end at byte 16, so 20 stops inside the header's fields. The closing
    // chunk takes 12 bytes, so dropping 40 reaches back past it.
    const std::vector<BrokenImageCase> vCases = {
        {"empty", {}, "Error: File x.png is not recognized as a PNG file"},
        {"shorter than the signature", Cut(vGood, 7), "Error: File x.png is not recognized as a PNG file"},
        {"wrong signature", vWrongSignature, "Error: File x.png is not recognized as a PNG file"},
        {"cut in the header", Cut(vGood, 20), "Error: Error during init_io. File x.png"},
        {"cut in the image data", Cut(vGood, vGood.size() - 40), "Error: Error during read_image. File x.png"},
        {"header claims a side above the limit", zR_ImageWriter::PngHeaderOnly(16385, 10, 8, 6),
         "Error: PNG image is too large (16385 x 10). File x.png"},
        {"header claims both sides above the limit", zR_ImageWriter::PngHeaderOnly(100000, 100000, 8, 6),
         "Error: PNG image is too large (100000 x 100000). File x.png"},
        // At the limit the size passes; the missing data then fails the read.
        {"header at the limit without data", zR_ImageWriter::PngHeaderOnly(16384, 1, 8, 6),
         "Error: Error during read_image. File x.png"},
    };
    for (const BrokenImageCase& row : vCases) {
        SCOPED_TRACE(row.szName);
        LogCapture log;
        zR_ImageHelper::SImageFile image = Named("x.png");
        EXPECT_FALSE(zR_ImageHelper::DecodePng(row.vBytes.data(), row.vBytes.size(), image));
        // Comparing the whole list demands exactly one line, so a second message for the same
        // failure would also fail the test.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{row.sLine});
        EXPECT_TRUE(image.m_vPixels.empty());
        // Several cases fail only after the header has given a valid size, and even then m_nSize
        // must be 0, in step with the empty buffer.
        EXPECT_EQ(image.m_nSize, 0);
    }
}

// The peak resident size of this test's process (each test runs in its own).
long PeakMegabytes()
{
    // On Linux ru_maxrss counts KiB, hence the division by 1024. It is a high-water mark: memory
    // that was already freed still counts, so a brief large allocation cannot hide.
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// A header that claims the largest picture allowed, with no data or a few
// rows behind it, must fail before the gigabyte of pixels is allocated.
constexpr long kBombBudgetMegabytes = 400;

TEST(PngDecode, AHeaderAloneCostsNoPictureMemory)
{
    // 16384 x 16384 at four bytes a pixel is 1 GiB. The size itself is allowed, so the refusal has
    // to come from the missing data, as the expected line shows.
    const std::vector<std::uint8_t> vBomb = zR_ImageWriter::PngHeaderOnly(16384, 16384, 8, 6);
    LogCapture log;
    zR_ImageHelper::SImageFile image = Named("bomb.png");
    EXPECT_FALSE(zR_ImageHelper::DecodePng(vBomb.data(), vBomb.size(), image));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: Error during read_image. File bomb.png"});
    EXPECT_LT(PeakMegabytes(), kBombBudgetMegabytes);
}

// JPEG is lossy; the pattern's smooth ramps come back within this.
constexpr int kJpegTolerance = 24;

// Compares a decoded JPEG with the RGBA picture it came from. The size checks come first because
// the loops index the decoded pixels by the picture's size. A failed ASSERT here ends only this
// helper, and the calling test goes on.
void ExpectNear(const zR_ImageHelper::SImageFile& image, const zR_FixtureImage& picture, bool bGrey)
{
    ASSERT_EQ(image.m_nWidth, picture.nWidth);
    ASSERT_EQ(image.m_nHeight, picture.nHeight);
    // The worst difference is collected and checked once at the end, so a bad decode gives one
    // failure instead of one for each pixel.
    int nWorst = 0;
    bool bOpaque = true;
    for (int y = 0; y < picture.nHeight; ++y) {
        for (int x = 0; x < picture.nWidth; ++x) {
            const std::uint8_t* pRgba = picture.At(x, y);
            const std::uint8_t* pBgra = image.m_vPixels.data() + (static_cast<std::size_t>(y) * picture.nWidth + x) * 4;
            for (int c = 0; c < 3; ++c) {
                // A grey picture is held to the source's red channel in all three colours, not to
                // a weighted mix of red, green and blue.
                const int nExpected = bGrey ? pRgba[0] : pRgba[c];
                // 2 - c swaps the order: red (c = 0) is at byte 2 of a BGRA pixel, green stays at
                // 1 and blue is at 0.
                nWorst = std::max(nWorst, std::abs(nExpected - pBgra[2 - c]));
            }
            bOpaque = bOpaque && pBgra[3] == 255;
        }
    }
    EXPECT_LE(nWorst, kJpegTolerance);
    EXPECT_TRUE(bOpaque);
}

// A smooth picture so that the lossy round trip stays close.
zR_FixtureImage Smooth(int nWidth, int nHeight)
{
    zR_FixtureImage picture = zR_ImageWriter::MakePattern(nWidth, nHeight);
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
            std::uint8_t* p = picture.At(x, y);
            // The ramp runs from 0 to 255 across the picture: at width 45, x = 22 gives 22 * 255 /
            // 44 = 127 and x = 44 gives 255. The max avoids a division by zero when a side is one
            // pixel long.
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, nWidth - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, nHeight - 1));
            p[2] = 128;
            // JPEG stores no alpha. With 77 in the source, the opaque check can pass only if 255
            // is filled in rather than this value carried over.
            p[3] = 77;
        }
    }
    return picture;
}

TEST(JpegDecode, RgbAndGreyBecomeOpaqueBgra)
{
    for (const zR_FixtureJpeg kind : {zR_FixtureJpeg::Rgb, zR_FixtureJpeg::Grey}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const zR_FixtureImage picture = Smooth(45, 31);
        const std::vector<std::uint8_t> vJpeg = zR_ImageWriter::Jpeg(picture, kind, 95);
        ASSERT_FALSE(vJpeg.empty());
        LogCapture log;
        zR_ImageHelper::SImageFile image = Named("pic.jpg");
        ASSERT_TRUE(zR_ImageHelper::DecodeJpeg(vJpeg.data(), vJpeg.size(), image));
        EXPECT_EQ(image.m_nSize, 45 * 31 * 4);
        EXPECT_EQ(image.m_vPixels.size(), static_cast<std::size_t>(image.m_nSize));
        ExpectNear(image, picture, kind == zR_FixtureJpeg::Grey);
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(JpegDecode, BrokenOrUnsupportedDataIsRefusedWithItsLine)
{
    const zR_FixtureImage picture = Smooth(16, 16);
    const std::vector<std::uint8_t> vGood = zR_ImageWriter::Jpeg(picture, zR_FixtureJpeg::Rgb);
    std::vector<std::uint8_t> vHuge = vGood;
    // Only the size in the header is changed; the compressed data is still that of 16 x 16. The
    // size check must therefore act on the header alone, before any scan data is decoded.
    ASSERT_TRUE(zR_ImageWriter::PatchJpegSize(vHuge, 20000, 8));
    std::vector<std::uint8_t> vWide = vGood;
    // 16385 is one above the largest side allowed, here as the height. Together with the case
    // above, this tests each side separately while the other is small.
    ASSERT_TRUE(zR_ImageWriter::PatchJpegSize(vWide, 8, 16385));
    const std::vector<std::uint8_t> vPng = zR_ImageWriter::Png(picture);
    const std::string kSignalled = "Error: JPEG code has signaled an error. File y.jpg";
    const std::string kCmyk = "Error: JPEG image is CMYK; CMYK JPEGs are not read. File y.jpg";
    const std::vector<BrokenImageCase> vCases = {
        {"empty", {}, kSignalled},
        {"a PNG", vPng, kSignalled},
        {"cut inside the headers", Cut(vGood, 30), kSignalled},
        // CMYK has no conversion to RGB in libjpeg: the decoder refuses it.
        {"CMYK stored as YCCK", zR_ImageWriter::Jpeg(picture, zR_FixtureJpeg::Cmyk), kCmyk},
        {"CMYK stored untransformed", zR_ImageWriter::Jpeg(picture, zR_FixtureJpeg::CmykUntransformed), kCmyk},
        {"header claims a width above the limit", vHuge, "Error: JPEG image is too large (20000 x 8). File y.jpg"},
        {"header claims a height above the limit", vWide, "Error: JPEG image is too large (8 x 16385). File y.jpg"},
    };
    for (const BrokenImageCase& row : vCases) {
        SCOPED_TRACE(row.szName);
        LogCapture log;
        zR_ImageHelper::SImageFile image = Named("y.jpg");
        EXPECT_FALSE(zR_ImageHelper::DecodeJpeg(row.vBytes.data(), row.vBytes.size(), image));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{row.sLine});
        EXPECT_TRUE(image.m_vPixels.empty());
    }
}

// libjpeg by itself only warns about such damage, fills in what is missing and reports a finished
// picture. These cases hold the decoder to treating a warning as a failure, so that no half-grey
// picture gets through.
TEST(JpegDecode, DamageThatLibjpegWarnsAboutFailsTheDecode)
{
    const zR_FixtureImage picture = Smooth(64, 64);
    const std::vector<std::uint8_t> vGood = zR_ImageWriter::Jpeg(picture, zR_FixtureJpeg::Rgb);
    const std::vector<std::uint8_t> vProgressive = zR_ImageWriter::Jpeg(picture, zR_FixtureJpeg::RgbProgressive);
    // The end marker is two bytes long, so inserting at end() - 2 puts the stray bytes directly
    // before it.
    std::vector<std::uint8_t> vGarbage = vGood;
    // Bytes between the last scan and the end marker.
    vGarbage.insert(vGarbage.end() - 2, {0x12, 0x34, 0x56});
    for (const auto& [szName, vBytes] : std::vector<std::pair<const char*, std::vector<std::uint8_t>>>{
             {"baseline cut halfway", Cut(vGood, vGood.size() / 2)},
             {"progressive cut halfway", Cut(vProgressive, vProgressive.size() / 2)},
             {"stray bytes before the end marker", vGarbage}}) {
        SCOPED_TRACE(szName);
        LogCapture log;
        zR_ImageHelper::SImageFile image = Named("cut.jpg");
        EXPECT_FALSE(zR_ImageHelper::DecodeJpeg(vBytes.data(), vBytes.size(), image));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: JPEG code has signaled an error. File cut.jpg"});
        EXPECT_TRUE(image.m_vPixels.empty());
    }
    // The intact progressive file decodes.
    zR_ImageHelper::SImageFile image = Named("whole.jpg");
    // Without this check, a decoder that refused every progressive file would also pass the
    // progressive case above.
    ASSERT_TRUE(zR_ImageHelper::DecodeJpeg(vProgressive.data(), vProgressive.size(), image));
    ExpectNear(image, picture, false);
}

TEST(JpegDecode, AHugeClaimedSizeFailsWithinTheDecoderBudget)
{
    const zR_FixtureImage picture = Smooth(16, 16);
    // The two kinds use memory differently. For a progressive file libjpeg holds the coefficients
    // of the whole picture, two bytes each: 16384 x 16384 x 2 is 512 MiB for luminance alone,
    // already above the test's budget.
    for (const zR_FixtureJpeg kind : {zR_FixtureJpeg::Rgb, zR_FixtureJpeg::RgbProgressive}) {
        SCOPED_TRACE(static_cast<int>(kind));
        std::vector<std::uint8_t> vBomb = zR_ImageWriter::Jpeg(picture, kind);
        // Both sides are exactly at the limit, so the size check lets them pass and the failure
        // must come from within libjpeg, as the expected line says.
        ASSERT_TRUE(zR_ImageWriter::PatchJpegSize(vBomb, 16384, 16384));
        LogCapture log;
        zR_ImageHelper::SImageFile image = Named("bomb.jpg");
        EXPECT_FALSE(zR_ImageHelper::DecodeJpeg(vBomb.data(), vBomb.size(), image));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: JPEG code has signaled an error. File bomb.jpg"});
    }
    EXPECT_LT(PeakMegabytes(), kBombBudgetMegabytes);
}

class JpegWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal. m_folder keeps its own copy of the result.
        char pattern[] = "/tmp/zerova_jpeg_XXXXXX";
        m_folder = mkdtemp(pattern);
    }
    void TearDown() override
    {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    std::filesystem::path m_folder;
};

// Stream buffer iterators read raw bytes without skipping white space. A file that cannot be
// opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(JpegWriteTest, WrittenFileReadsBackAsTheSamePictureOpaque)
{
    const zR_FixtureImage picture = Smooth(37, 23);
    const std::vector<std::uint8_t> vBgra = ToBgra(picture);
    LogCapture log;
    // The pixels passed in have alpha 77, yet the file must read back opaque: the writer has to
    // drop alpha without a complaint in the log.
    ASSERT_TRUE(zR_ImageHelper::WriteJpeg(vBgra.data(), 37, 23, Path("shot.jpg")));
    EXPECT_TRUE(log.Lines().empty());

    const std::vector<std::uint8_t> vFile = ReadAll(Path("shot.jpg"));
    zR_ImageHelper::SImageFile image = Named("shot.jpg");
    ASSERT_TRUE(zR_ImageHelper::DecodeJpeg(vFile.data(), vFile.size(), image));
    ExpectNear(image, picture, false);
}

TEST_F(JpegWriteTest, QualityIsThatOfNinetySeven)
{
    const zR_FixtureImage picture = Smooth(8, 8);
    const std::vector<std::uint8_t> vBgra = ToBgra(picture);
    ASSERT_TRUE(zR_ImageHelper::WriteJpeg(vBgra.data(), 8, 8, Path("q.jpg")));
    std::vector<std::uint8_t> vFile = ReadAll(Path("q.jpg"));

    // The tables are read with libjpeg directly, because the decoded image does not carry them.
    // The error manager is set before jpeg_create_decompress, which may already report through it.
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    // libjpeg keeps only a pointer to these bytes, so vFile must stay alive and unchanged until
    // info is destroyed.
    jpeg_mem_src(&info, vFile.data(), static_cast<unsigned long>(vFile.size()));
    ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
    // The standard tables scaled by 6 %: (value x 6 + 50) / 100, at least 1.
    // Luminance 16, 11, 61, 99 and chrominance 17, 99 at those positions
    // (quality 95 would give 10 for 99).
    ASSERT_NE(info.quant_tbl_ptrs[0], nullptr);
    ASSERT_NE(info.quant_tbl_ptrs[1], nullptr);
    EXPECT_EQ(info.quant_tbl_ptrs[0]->quantval[0], 1);  // 16
    EXPECT_EQ(info.quant_tbl_ptrs[0]->quantval[1], 1);  // 11
    // quantval is in row order, not zigzag, so index 7 is the end of the first row: (61 x 6 + 50)
    // / 100 = 416 / 100 = 4. In the same way 99 gives 644 / 100 = 6.
    EXPECT_EQ(info.quant_tbl_ptrs[0]->quantval[7], 4);  // 61
    EXPECT_EQ(info.quant_tbl_ptrs[0]->quantval[63], 6); // 99
    EXPECT_EQ(info.quant_tbl_ptrs[1]->quantval[0], 1);  // 17
    EXPECT_EQ(info.quant_tbl_ptrs[1]->quantval[63], 6); // 99
    EXPECT_EQ(info.num_components, 3);
    jpeg_destroy_decompress(&info);
}

TEST_F(JpegWriteTest, FailuresAreErrorLinesNotSuccess)
{
    const std::vector<std::uint8_t> vBgra = ToBgra(Smooth(64, 64));
    struct Row {
        const char* szName;
        const std::uint8_t* pPixels;
        std::string sPath;
        std::string sLine;
    };
    // The system's reason is appended when opening the file fails. Missing pixels are no system
    // error, so that line ends after the path.
    const std::vector<Row> vRows = {
        {"folder missing", vBgra.data(), Path("none/shot.jpg"),
         "Error: could not write JPEG file " + Path("none/shot.jpg") + ": No such file or directory"},
        {"no pixels", nullptr, Path("shot.jpg"), "Error: could not write JPEG file " + Path("shot.jpg")},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        LogCapture log;
        EXPECT_FALSE(zR_ImageHelper::WriteJpeg(row.pPixels, 64, 64, row.sPath));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{row.sLine});
    }
}

// A full disk used to leave a cut or empty picture in place of the last one.
TEST_F(JpegWriteTest, AWriteThatFailsKeepsTheFileThatWasThere)
{
    const std::vector<std::uint8_t> vSmall = ToBgra(Smooth(8, 8));
    ASSERT_TRUE(zR_ImageHelper::WriteJpeg(vSmall.data(), 8, 8, Path("shot.jpg")));
    const std::vector<std::uint8_t> vBefore = ReadAll(Path("shot.jpg"));
    const std::vector<std::uint8_t> vLarge = ToBgra(Smooth(512, 512));
    // The size limit holds for a whole process and cannot be raised again without privileges, so
    // the write runs in a child and the test's own process stays unlimited.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No file may grow past 4 KiB: as if the disk were full.
        signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error instead of killing the
        // child. Both the soft and the hard limit are 4096 bytes.
        const rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        SetLogSink([](std::string_view) {});
        // The exit code is 0 when the write fails, as it should here, and 1 when it claims
        // success. _exit leaves at once, so the child never runs the fixture's teardown, which
        // would delete the folder the parent still has to inspect.
        _exit(zR_ImageHelper::WriteJpeg(vLarge.data(), 512, 512, Path("shot.jpg")) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code; this keeps a crash from being taken for a
    // refused write.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
    EXPECT_EQ(ReadAll(Path("shot.jpg")), vBefore);
    // The whole folder is listed, so a leftover file is found whatever its name.
    std::vector<std::string> vNames;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        vNames.push_back(entry.path().filename().string());
    EXPECT_EQ(vNames, std::vector<std::string>{"shot.jpg"}) << "no temporary is left";
}

} // namespace
