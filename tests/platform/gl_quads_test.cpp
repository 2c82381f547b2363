// Packing six-vertex sprite quads into four corners: only lists that are
// whole quads bit for bit are packed, and the indices rebuild the same triangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gl/gl_quads.h"

namespace {

zR_DevVertex Corner(float fX, float fY, std::uint32_t nColor = 0xFF808080u)
{
    return zR_DevVertex{fX, fY, 0.0f, nColor, fX / 100.0f, fY / 100.0f};
}

// The renderer's order: top-left, top-right, bottom-left, bottom-right, bottom-left, top-right.
void AddQuad(std::vector<zR_DevVertex>& v, float fX, float fY, float fSize)
{
    const zR_DevVertex tl = Corner(fX, fY), tr = Corner(fX + fSize, fY), bl = Corner(fX, fY + fSize),
                       br = Corner(fX + fSize, fY + fSize);
    for (const zR_DevVertex& corner : {tl, tr, bl, br, bl, tr})
        v.push_back(corner);
}

// The particle players' order: top-left, top-right, bottom-left, top-right, bottom-left, bottom-right.
void AddParticleQuad(std::vector<zR_DevVertex>& v, float fX, float fY, float fSize)
{
    const zR_DevVertex tl = Corner(fX, fY), tr = Corner(fX + fSize, fY), bl = Corner(fX, fY + fSize),
                       br = Corner(fX + fSize, fY + fSize);
    for (const zR_DevVertex& corner : {tl, tr, bl, tr, bl, br})
        v.push_back(corner);
}

bool Same(const zR_DevVertex& a, const zR_DevVertex& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.color == b.color && a.u == b.u && a.v == b.v;
}

TEST(GlQuads, PackedCornersAndIndicesRebuildEveryTriangle)
{
    std::vector<zR_DevVertex> vList;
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
        if (i % 3 == 0)
            AddQuad(vList, 10.0f * i, 7.0f * i, 3.0f + i);
        else
            AddParticleQuad(vList, 10.0f * i, 7.0f * i, 3.0f + i);
    }
    std::vector<zR_DevVertex> vPacked;
    ASSERT_TRUE(zR_GlQuads::Pack(vList.data(), vList.size(), vPacked));
    ASSERT_EQ(vPacked.size(), 24u);
    const std::vector<std::uint16_t> vIndices = zR_GlQuads::MakeIndices(6);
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
        EXPECT_TRUE(Same(vPacked[q * 4 + 3], Corner(10.0f * q + 3.0f + q, 7.0f * q + 3.0f + q))) << "quad " << q;
        EXPECT_TRUE(Same(vPacked[q * 4 + 1], Corner(10.0f * q + 3.0f + q, 7.0f * q))) << "quad " << q;
    }
}

TEST(GlQuads, ListsThatAreNotWholeQuadsStayAsTheyAre)
{
    struct Row {
        const char* szName;
        std::function<void(std::vector<zR_DevVertex>&)> fnSpoil;
    };
    const std::vector<Row> vRows = {
        {"a shared corner differs in colour", [](auto& v) { v[10].color ^= 1u; }},
        {"a shared corner differs in position", [](auto& v) { v[11].x += 0.5f; }},
        {"a trailing triangle", [](auto& v) { v.insert(v.end(), {v[0], v[1], v[2]}); }},
        {"no vertices", [](auto& v) { v.clear(); }},
        {"a particle quad's repeated top-right differs",
         [](auto& v) {
             v.clear();
             AddParticleQuad(v, 0.0f, 0.0f, 4.0f);
             v[3].u += 0.25f;
         }},
        {"a particle quad's repeated bottom-left differs",
         [](auto& v) {
             v.clear();
             AddParticleQuad(v, 0.0f, 0.0f, 4.0f);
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

TEST(GlQuads, AFullChunkStaysWithinSixteenBitIndices)
{
    const std::vector<std::uint16_t> vIndices = zR_GlQuads::MakeIndices(zR_GlQuads::kMaxQuadsPerChunk);
    ASSERT_EQ(vIndices.size(), zR_GlQuads::kMaxQuadsPerChunk * 6u);
    EXPECT_EQ(vIndices[vIndices.size() - 3], 65535u);
    EXPECT_EQ(vIndices.back(), 65533u);
}

} // namespace
