/*
 * Checks the vertex and index lists on their own, with no device: how the wrap flag follows
 * texture coordinates through append, copy and clear, how vertices are laid out as floats, and how
 * 16-bit indices are offset. The wrap checks run once per table row on fresh lists; the other
 * tests use fixed values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/render/index_list.h"
#include "scene/render/vertex_list.h"

namespace {

struct WrapCase {
    float fU;
    float fV;
    bool bWrap;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const WrapCase& row, std::ostream* pOut)
{
    *pOut << row.fU << ", " << row.fV << (row.bWrap ? " wrapped" : "");
}

class VertexWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(VertexWrapTest, SetOnlyPastOne)
{
    const WrapCase& row = GetParam();
    zR_VertexList list;
    list.AddVertex(0, 0, row.fU, row.fV, 1, 1, 1, 1);
    EXPECT_EQ(list.IsWrap(), row.bWrap);

    zR_VertexList appended;
    appended.Append(list);
    EXPECT_EQ(appended.IsWrap(), row.bWrap);

    zR_VertexList copied;
    list.CopyVertexTo(0, copied);
    EXPECT_EQ(copied.IsWrap(), row.bWrap);
    ASSERT_EQ(copied.GetVertexCount(), 1u);
    EXPECT_EQ(copied.GetVertex(0)[2], row.fU);

    list.Clear();
    EXPECT_FALSE(list.IsWrap());
    EXPECT_EQ(list.GetVertexCount(), 0u);
}

// The limit is on magnitude and exclusive, for either coordinate: 1.0 and -1.0 leave the flag
// unset, 1.0001 and -1.01 set it.
INSTANTIATE_TEST_SUITE_P(Coordinates, VertexWrapTest,
                         ::testing::Values(WrapCase{1.0f, 1.0f, false}, WrapCase{-1.0f, 0.5f, false},
                                           WrapCase{1.0001f, 0.0f, true}, WrapCase{-1.5f, 0.0f, true},
                                           WrapCase{0.0f, 2.0f, true}, WrapCase{0.0f, -1.01f, true}));

TEST(VertexListTest, KeepsTheOrderAndClampsOnlyAlpha)
{
    zR_VertexList list;
    // Each vertex takes eight floats with alpha last. Alpha 1.7 is stored as 1 and -0.2 as 0,
    // while colours 1.5 and -0.5 are kept.
    list.AddVertex(1, 2, 0.25f, 0.75f, 1.5f, -0.5f, 0.5f, 1.7f);
    list.AddVertex(3, 4, 0, 0, 0, 0, 0, -0.2f);
    ASSERT_EQ(list.GetValues().size(), 16u);
    const std::vector<float> vFirst(list.GetValues().begin(), list.GetValues().begin() + 8);
    EXPECT_EQ(vFirst, (std::vector<float>{1, 2, 0.25f, 0.75f, 1.5f, -0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(list.GetVertex(1)[7], 0.0f);
    EXPECT_GE(list.GetValues().capacity(), zR_VertexList::kReservedFloats);
    EXPECT_GE(zR_VertexList::Create()->GetValues().capacity(), 160u);
}

TEST(VertexListTest, CopyOutOfRangeAddsNothing)
{
    zR_VertexList list;
    list.AddVertex(0, 0, 0, 0, 1, 1, 1, 1);
    zR_VertexList destination;
    // With one vertex in the list, index 1 is the first past the end.
    list.CopyVertexTo(1, destination);
    EXPECT_EQ(destination.GetVertexCount(), 0u);
}

TEST(IndexListTest, OffsetWrapsAtSixteenBits)
{
    zR_IndexList source;
    for (std::uint16_t n : {0, 1, 65535})
        source.Add(n);
    zR_IndexList list;
    list.Add(7);
    // 65535 + 2 = 65537, which leaves 1 in sixteen bits; the 7 already in the list is not offset.
    list.AppendWithOffset(source, 2);
    list.Append(source);
    EXPECT_EQ(list.GetIndices(), (std::vector<std::uint16_t>{7, 2, 3, 1, 0, 1, 65535}));
}

} // namespace
