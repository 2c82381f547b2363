// Packing six-vertex sprite quads into four corners: only lists that are
// whole quads bit for bit are packed, and the indices rebuild the same triangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gl/gl_quads.h"

namespace {

// Texture coordinates follow from the position, so Corner(8, 4) has u 0.08 and v 0.04. Two calls
// with the same arguments give equal vertices, and corners at different places differ in u or v as
// well.
zR_DevVertex Corner(float fX, float fY, std::uint32_t nColor = 0xFF808080u)
{
    return zR_DevVertex{fX, fY, 0.0f, nColor, fX / 100.0f, fY / 100.0f};
}

// The renderer's order: top-left, top-right, bottom-left, bottom-right, bottom-left, top-right.
void AddQuad(std::vector<zR_DevVertex>& v, float fX, float fY, float fSize)
{
    // Each corner is computed once and then copied, so the repeats in the list are exact copies,
    // as packing demands.
    const zR_DevVertex tl = Corner(fX, fY), tr = Corner(fX + fSize, fY), bl = Corner(fX, fY + fSize),
                       br = Corner(fX + fSize, fY + fSize);
    // Bottom-left stands at places 2 and 4, top-right at places 1 and 5.
    for (const zR_DevVertex& corner : {tl, tr, bl, br, bl, tr})
        v.push_back(corner);
}

// The particle players' order: top-left, top-right, bottom-left, top-right, bottom-left, bottom-right.
void AddParticleQuad(std::vector<zR_DevVertex>& v, float fX, float fY, float fSize)
{
    const zR_DevVertex tl = Corner(fX, fY), tr = Corner(fX + fSize, fY), bl = Corner(fX, fY + fSize),
                       br = Corner(fX + fSize, fY + fSize);
    // Top-right is repeated at places 1 and 3 here, bottom-left again at 2 and 4, and bottom-right
    // comes last.
    for (const zR_DevVertex& corner : {tl, tr, bl, tr, bl, br})
        v.push_back(corner);
}

// Compares the fields with ==, which is looser than bit for bit: 0.0 equals -0.0. The finite
// values used here make that enough.
bool Same(const zR_DevVertex& a, const zR_DevVertex& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.color == b.color && a.u == b.u && a.v == b.v;
}

// Five quads of six vertices make 30 list entries, 20 corners and 30 indices. With the renderer's
// order going in, even the place of each vertex in the list is rebuilt.
TEST(GlQuads, PackedCornersAndIndicesRebuildEveryTriangle)
{
    std::vector<zR_DevVertex> vList;
    // Places and sizes differ from quad to quad, so an index reaching into a neighbouring quad
    // finds a different corner.
    for (int i = 0; i < 5; ++i)
        AddQuad(vList, 10.0f * i, 7.0f * i, 3.0f + i);
    std::vector<zR_DevVertex> vPacked;
    ASSERT_TRUE(zR_GlQuads::Pack(vList.data(), vList.size(), vPacked));
    ASSERT_EQ(vPacked.size(), 20u);
    const std::vector<std::uint16_t> vIndices = zR_GlQuads::MakeIndices(5);
    ASSERT_EQ(vIndices.size(), vList.size());
    for (std::size_t i = 0; i < vList.size(); ++i)
        EXPECT_TRUE(Same(vPacked[vIndices[i]], vList[i])) << "vertex " << i;
}

// Each triangle of the indexed form has the corners of the list's triangle
// at the same place, in whatever order.
TEST(GlQuads, ParticleQuadsAndMixedListsPackToTheSameTriangles)
{
    std::vector<zR_DevVertex> vList;
    for (int i = 0; i < 6; ++i) {
        // Quads 0 and 3 use the renderer's order, the other four the particle order, so both kinds
        // follow each other within one list.
        if (i % 3 == 0)
            AddQuad(vList, 10.0f * i, 7.0f * i, 3.0f + i);
        else
            AddParticleQuad(vList, 10.0f * i, 7.0f * i, 3.0f + i);
    }
    std::vector<zR_DevVertex> vPacked;
    ASSERT_TRUE(zR_GlQuads::Pack(vList.data(), vList.size(), vPacked));
    ASSERT_EQ(vPacked.size(), 24u);
    const std::vector<std::uint16_t> vIndices = zR_GlQuads::MakeIndices(6);
    // A particle quad's second triangle goes in as top-right, bottom-left, bottom-right but is
    // indexed in the renderer's order, so places cannot be compared. A triangle's three corners
    // are distinct, so finding each of them proves the whole triangle.
    for (std::size_t t = 0; t < vList.size(); t += 3) {
        for (std::size_t i = t; i < t + 3; ++i) {
            bool bFound = false;
            for (std::size_t j = t; j < t + 3; ++j)
                bFound = bFound || Same(vPacked[vIndices[j]], vList[i]);
            EXPECT_TRUE(bFound) << "vertex " << i;
        }
    }
    // The corners come out in one order whatever order went in.
    for (int q = 0; q < 6; ++q) {
        // Slot 3 is the bottom-right corner and slot 1 the top-right. Quad 2 starts at (20, 14)
        // with size 5, so slot 3 is (25, 19); such small whole numbers are exact in a float.
        EXPECT_TRUE(Same(vPacked[q * 4 + 3], Corner(10.0f * q + 3.0f + q, 7.0f * q + 3.0f + q))) << "quad " << q;
        EXPECT_TRUE(Same(vPacked[q * 4 + 1], Corner(10.0f * q + 3.0f + q, 7.0f * q))) << "quad " << q;
    }
}

TEST(GlQuads, ListsThatAreNotWholeQuadsStayAsTheyAre)
{
    struct Row {
        const char* szName;
        // Receives a list of two good quads, twelve vertices, and changes or replaces it so that
        // it must be refused.
        std::function<void(std::vector<zR_DevVertex>&)> fnSpoil;
    };
    // Entries 10 and 11 are the repeated bottom-left and top-right of the second quad, so one bad
    // quad refuses the list even after a good one. The trailing triangle makes 15 vertices, no
    // multiple of six.
    const std::vector<Row> vRows = {
        {"a shared corner differs in colour", [](auto& v) { v[10].color ^= 1u; }},
        {"a shared corner differs in position", [](auto& v) { v[11].x += 0.5f; }},
        {"a trailing triangle", [](auto& v) { v.insert(v.end(), {v[0], v[1], v[2]}); }},
        {"no vertices", [](auto& v) { v.clear(); }},
        {"a particle quad's repeated top-right differs",
         [](auto& v) {
             v.clear();
             AddParticleQuad(v, 0.0f, 0.0f, 4.0f);
             // Entry 3 repeats entry 1. Only a texture coordinate changes, so comparing positions
             // alone would miss it.
             v[3].u += 0.25f;
         }},
        {"a particle quad's repeated bottom-left differs",
         [](auto& v) {
             v.clear();
             AddParticleQuad(v, 0.0f, 0.0f, 4.0f);
             // Entry 4 repeats entry 2.
             v[4].y -= 1.0f;
         }},
    };
    for (const Row& row : vRows) {
        std::vector<zR_DevVertex> vList;
        AddQuad(vList, 0.0f, 0.0f, 4.0f);
        AddQuad(vList, 8.0f, 0.0f, 4.0f);
        row.fnSpoil(vList);
        std::vector<zR_DevVertex> vPacked;
        EXPECT_FALSE(zR_GlQuads::Pack(vList.data(), vList.size(), vPacked)) << row.szName;
    }
}

// The last quad's corners are 65532 to 65535, so a full chunk has 16384 quads. Its last three
// indices are bottom-right, bottom-left and top-right: 65535, 65534, 65533.
TEST(GlQuads, AFullChunkStaysWithinSixteenBitIndices)
{
    const std::vector<std::uint16_t> vIndices = zR_GlQuads::MakeIndices(zR_GlQuads::kMaxQuadsPerChunk);
    ASSERT_EQ(vIndices.size(), zR_GlQuads::kMaxQuadsPerChunk * 6u);
    EXPECT_EQ(vIndices[vIndices.size() - 3], 65535u);
    EXPECT_EQ(vIndices.back(), 65533u);
}

// Rectangles go in small draws, every other quad in draws as large as the
// indices allow, each quad drawn once and in order.
TEST(GlQuads, RectanglesGoInSmallDrawsAndOtherQuadsInLargeOnes)
{
    // A quad as Pack leaves it, turned by a little when bTurned.
    const auto addPacked = [](std::vector<zR_DevVertex>& v, bool bTurned) {
        // The turned corners are (0, 0), (8, 0.5), (-0.5, 8) and (7.5, 8.5): still a square, but
        // its sides no longer follow the axes.
        const float fSkew = bTurned ? 0.5f : 0.0f;
        v.push_back(Corner(0.0f, 0.0f));
        v.push_back(Corner(8.0f, fSkew));
        v.push_back(Corner(-fSkew, 8.0f));
        v.push_back(Corner(8.0f - fSkew, 8.0f + fSkew));
    };
    using Draws = std::vector<std::string>;
    struct Row {
        const char* szName;
        std::vector<std::pair<std::size_t, bool>> vRuns; // quads, turned
        Draws expected;                                  // "first+count" and r for rectangles
    };
    const std::uint32_t kMax = zR_GlQuads::kMaxQuadsPerChunk;
    // Rectangles are judged in groups of 16 quads. In the third row quad 20 is turned, so quads 16
    // to 31 lose the mark together. Neighbouring groups without the mark join into one draw, as in
    // "16+32", while marked groups stay apart.
    const std::vector<Row> vRows = {
        {"rectangles", {{40, false}}, {"0+16r", "16+16r", "32+8r"}},
        {"turned quads", {{40, true}}, {"0+40"}},
        {"one turned quad among rectangles", {{20, false}, {1, true}, {27, false}}, {"0+16r", "16+16", "32+16r"}},
        {"runs of each", {{16, false}, {32, true}, {16, false}, {5, true}}, {"0+16r", "16+32", "48+16r", "64+5"}},
        {"past the indices", {{kMax + 5, true}}, {"0+" + std::to_string(kMax), std::to_string(kMax) + "+5"}},
        {"nothing", {}, {}},
    };
    for (const Row& row : vRows) {
        std::vector<zR_DevVertex> vPacked;
        for (const auto& run : row.vRuns) {
            for (std::size_t i = 0; i < run.first; ++i)
                addPacked(vPacked, run.second);
        }
        std::vector<zR_GlQuads::QuadDraw> vDraws;
        // The planner counts quads, not vertices, hence the division by four corners.
        zR_GlQuads::PlanDraws(vPacked.data(), vPacked.size() / 4, vDraws);
        Draws got;
        for (const zR_GlQuads::QuadDraw& draw : vDraws)
            got.push_back(std::to_string(draw.nFirst) + "+" + std::to_string(draw.nCount) + (draw.bRectangles ? "r" : ""));
        EXPECT_EQ(got, row.expected) << row.szName;
    }
}

} // namespace
