// Puzzle pieces cut from a picture by a mask: the composed pixels, the scale
// mapping, the offsets that give no texture, the shared picture and the hit
// test through the mask.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/kinds/puzzle.h"
#include "game/kinds/puzzle_mask.h"
#include "support/game_kinds_support.h"

namespace {

using namespace kinds_test;

// The fixture writes a picture of 1024 by 768 and a mask of 100 by 80 as PNG files into the
// world's sandbox, so expected pixels can be read from the images kept here. Registered masks are
// not held by the world but reached through free functions, hence the clearing on both sides of a
// test.
class PuzzleTest : public ::testing::Test {
protected:
    PuzzleTest()
        : m_picture(zR_ImageWriter::MakePattern(1024, 768)), m_mask(zR_ImageWriter::MakePattern(100, 80))
    {
        ClearPuzzleMasks();
        m_world.Sandbox().Put("assets/picture.png", zR_ImageWriter::Png(m_picture));
        m_world.Sandbox().Put("assets/mask.png", zR_ImageWriter::Png(m_mask));
        // The file must be in the sandbox under its full name, while masks and pictures are asked
        // for without ".png".
        EXPECT_TRUE(LoadPuzzleMask("assets/mask"));
    }
    ~PuzzleTest() override { ClearPuzzleMasks(); }

    // Builds a piece from the same keys a scene would give and returns it with its texture
    // composed, or without one if the region or the mask does not allow it.
    zA_Puzzle* MakePiece(const std::string& sName, int nOffsetX, int nOffsetY, float fScaleX = 1.0f,
                         const std::string& sMask = "assets/mask")
    {
        zR_DataTable table;
        table.SetString("res", "assets/picture");
        table.SetString("mask", sMask);
        table.WriteInt("offset_x", nOffsetX);
        table.WriteInt("offset_y", nOffsetY);
        table.WriteFloat("mask_scale_x", fScaleX);
        zA_Puzzle* pPiece = m_world.Make<zA_Puzzle>("puzzle", sName, table);
        pPiece->LoadResource();
        // Unloading first makes the load below compose the texture afresh, whatever making the
        // piece has already loaded.
        pPiece->UnloadGraphic();
        pPiece->LoadGraphic();
        return pPiece;
    }

    KindsWorld m_world;
    zR_FixtureImage m_picture;
    zR_FixtureImage m_mask;
};

// Checks every pixel of the piece against the picture and the mask, with
// column j taken from mask column int(j / scale).
void ExpectComposed(const zR_TexturePtr& pTexture, const zR_FixtureImage& picture, const zR_FixtureImage& mask,
                    int nOffsetX, int nOffsetY, float fScaleX)
{
    const zR_RecTexture* pDevice = DeviceTexture(pTexture);
    // A failed assertion leaves just this helper; the calling test goes on.
    ASSERT_NE(pDevice, nullptr);
    const int nWidth = static_cast<int>(pTexture->GetWidth());
    const int nHeight = static_cast<int>(pTexture->GetHeight());
    // Mismatches are counted, so a wrong piece gives one failure instead of up to 8000 for 100 by
    // 80 pixels.
    int nWrong = 0;
    for (int i = 0; i < nHeight; ++i) {
        for (int j = 0; j < nWidth; ++j) {
            // At scale 1.5 columns 0 and 1 take mask column 0, column 2 takes 1, and the last one,
            // 149, takes int(99.33) = 99, which is still inside the mask.
            const int nMx = static_cast<int>(static_cast<float>(j) / fScaleX);
            // The offset is in picture pixels and is not scaled: with offset 200, column 149 at
            // scale 1.5 shows picture column 299. Rows map one to one.
            const std::uint8_t* pWant = picture.At(nOffsetX + nMx, nOffsetY + i);
            const std::uint8_t* pGot = &pDevice->Pixels()[(static_cast<size_t>(i) * nWidth + j) * 4];
            // The device texture holds the first and third colour bytes in swapped order. Alpha
            // comes from the mask alone; the picture's own alpha plays no part.
            const bool bSame = pGot[0] == pWant[2] && pGot[1] == pWant[1] && pGot[2] == pWant[0] &&
                               pGot[3] == mask.At(nMx, i)[3];
            nWrong += bSame ? 0 : 1;
        }
    }
    EXPECT_EQ(nWrong, 0);
}

TEST_F(PuzzleTest, PieceShowsThePictureRegionWithTheMasksAlpha)
{
    zA_Puzzle* pPiece = MakePiece("piece", 200, 50);
    const zR_TexturePtr pTexture = pPiece->GetTexture();
    ASSERT_TRUE(pTexture);
    // The piece takes its size from the mask, not from the picture.
    EXPECT_EQ(pTexture->GetWidth(), 100.0f);
    EXPECT_EQ(pTexture->GetHeight(), 80.0f);
    ExpectComposed(pTexture, m_picture, m_mask, 200, 50, 1.0f);
}

TEST_F(PuzzleTest, MaskScaleStretchesPictureAndMaskAlike)
{
    zA_Puzzle* pPiece = MakePiece("piece", 200, 50, 1.5f);
    ASSERT_TRUE(pPiece->GetTexture());
    // 100 * 1.5; the height has no scale and stays 80.
    EXPECT_EQ(pPiece->GetTexture()->GetWidth(), 150.0f);
    ExpectComposed(pPiece->GetTexture(), m_picture, m_mask, 200, 50, 1.5f);

    // A scale below 1 counts as 1.
    zA_Puzzle* pSmall = MakePiece("small", 200, 50, 0.5f);
    ASSERT_TRUE(pSmall->GetTexture());
    EXPECT_EQ(pSmall->GetTexture()->GetWidth(), 100.0f);
}

TEST_F(PuzzleTest, RegionsOutsideThePictureGiveNoTexture)
{
    struct Case {
        int nX;
        int nY;
    };
    m_world.Log().Clear();
    // The mask needs 100 by 80 pixels: 950 + 100 passes 1024 and 700 + 80 passes 768, while 924 +
    // 100 and 688 + 80 end exactly on the picture's edge and still fit.
    for (const Case& c : {Case{950, 0}, Case{0, 700}, Case{-1, 0}, Case{0, -10}, Case{924, 688}}) {
        zA_Puzzle* pPiece = MakePiece("piece", c.nX, c.nY);
        const bool bFits = c.nX == 924;
        EXPECT_EQ(static_cast<bool>(pPiece->GetTexture()), bFits) << c.nX << ", " << c.nY;
        EXPECT_EQ(pPiece->IsGraphicLoaded(), bFits);
        delete pPiece;
    }
    // A region outside the picture is a quiet result, not a logged error.
    EXPECT_TRUE(m_world.Log().Lines().empty());
}

TEST_F(PuzzleTest, ScalesThatAreNoNumberOrAbsurdGiveNoOverflow)
{
    // Not a number counts as 1, as a scale below 1 does; an infinite or huge
    // scale gives a region larger than any picture: no texture, no log line.
    struct Case {
        const char* szName;
        float fScale;
        float fWidth; // 0: no texture
    };
    const float kInf = std::numeric_limits<float>::infinity();
    m_world.Log().Clear();
    // 100 * 10.24 is 1024, the widest piece this picture can give at offset 0. 1e30 gives a finite
    // width far beyond an int, and 3e38 * 100 is beyond a float as well, so the size must be
    // checked before it is converted.
    for (const Case& c : {Case{"nan", std::numeric_limits<float>::quiet_NaN(), 100.0f},
                          Case{"-nan", -std::numeric_limits<float>::quiet_NaN(), 100.0f},
                          Case{"-inf", -kInf, 100.0f}, Case{"inf", kInf, 0.0f}, Case{"1e30", 1e30f, 0.0f},
                          Case{"3e38", 3e38f, 0.0f}, Case{"10.24", 10.24f, 1024.0f}}) {
        SCOPED_TRACE(c.szName);
        zA_Puzzle* pPiece = MakePiece("piece", 0, 0, c.fScale);
        if (c.fWidth == 0.0f) {
            EXPECT_FALSE(pPiece->GetTexture());
        } else {
            ASSERT_TRUE(pPiece->GetTexture());
            EXPECT_EQ(pPiece->GetTexture()->GetWidth(), c.fWidth);
        }
        delete pPiece;
    }
    EXPECT_TRUE(m_world.Log().Lines().empty());
}

TEST_F(PuzzleTest, PiecesOfOnePictureShareOneCacheEntry)
{
    zA_Puzzle* pFirst = MakePiece("first", 0, 0);
    zA_Puzzle* pSecond = MakePiece("second", 300, 300);
    // Two null pictures would also compare equal, so the first is checked on its own.
    ASSERT_TRUE(pFirst->GetPicture());
    EXPECT_EQ(pFirst->GetPicture(), pSecond->GetPicture());
    // The shared picture is cached under its path with a suffix, so it has an entry apart from the
    // plain path.
    EXPECT_EQ(m_world.Resources().FindResource("assets/picture__pzres"), pFirst->GetPicture());
}

TEST_F(PuzzleTest, OnlyOpaquePixelsOfTheMaskAreHit)
{
    zA_Puzzle* pPiece = MakePiece("piece", 0, 0);
    ASSERT_TRUE(pPiece->GetTexture());
    zR_DrawState state;
    // The piece is centred on its origin: pixel (j, i) covers (j - 50, i - 40).
    // Mask alpha is 0 where (x + y) % 3 == 0.
    EXPECT_FALSE(pPiece->ContainsPoint(-49.5f, -39.5f, state));
    // Pixel (1, 0): the sum is 1, so the mask is opaque here.
    EXPECT_TRUE(pPiece->ContainsPoint(-48.5f, -39.5f, state));
    // Pixel (2, 1): the sum is 3, a hole inside the piece.
    EXPECT_FALSE(pPiece->ContainsPoint(-47.5f, -38.5f, state));
    // x = 60 lies past the half width of 50, where the mask has no column to ask.
    EXPECT_FALSE(pPiece->ContainsPoint(60.0f, 0.0f, state));
}

TEST_F(PuzzleTest, MissingFilesAndUnregisteredMasksLeaveThePieceWithoutTexture)
{
    m_world.Log().Clear();
    // The result is true although no such file exists, so it does not tell whether the mask can be
    // used; the log does.
    EXPECT_TRUE(LoadPuzzleMask("assets/nomask"));
    zA_Puzzle* pPiece = MakePiece("piece", 0, 0, 1.0f, "assets/nomask");
    EXPECT_FALSE(pPiece->GetTexture());
    EXPECT_TRUE(m_world.Log().Contains("Error: texture could not find \"assets/nomask\" file!"));

    // Neither the file nor the registration exists yet for this path.
    zA_Puzzle* pLate = MakePiece("late", 0, 0, 1.0f, "assets/later");
    EXPECT_FALSE(pLate->GetTexture());
    // Registered afterwards, the mask is used at the next composition.
    m_world.Sandbox().Put("assets/later.png", zR_ImageWriter::Png(m_mask));
    EXPECT_TRUE(LoadPuzzleMask("assets/later"));
    // The piece that failed before is composed again in place, without being rebuilt.
    pLate->UnloadGraphic();
    pLate->LoadGraphic();
    EXPECT_TRUE(pLate->GetTexture());
    EXPECT_FALSE(LoadPuzzleMask(""));
}

} // namespace
