/*
 * Turns lists of six-vertex quads into indexed draws. Pack checks the vertices and keeps four
 * corners a quad, PlanDraws splits the packed quads into draws, and MakeIndices gives the index
 * pattern that fits the packed corners. The functions keep no state between calls, and the output
 * vectors are overwritten, so a caller can reuse their storage.
 */
#include "platform/gl/gl_quads.h"

#include <algorithm>
#include <cstring>

namespace zR_GlQuads {

std::vector<std::uint16_t> MakeIndices(std::uint32_t nQuads)
{
    static const std::uint16_t kPattern[6] = {0, 1, 2, 3, 2, 1};
    std::vector<std::uint16_t> vIndices(static_cast<std::size_t>(nQuads) * 6);
    // Quad 1 gives 4, 5, 6, 7, 6, 5. The last quad that fits 16 bits is 16383, whose highest index
    // is 65535.
    for (std::uint32_t q = 0; q < nQuads; ++q) {
        for (int i = 0; i < 6; ++i)
            vIndices[q * 6u + i] = static_cast<std::uint16_t>(q * 4u + kPattern[i]);
    }
    return vIndices;
}

bool Pack(const zR_DevVertex* pVertices, std::size_t nCount, std::vector<zR_DevVertex>& vOut)
{
    if (nCount == 0 || nCount % 6 != 0)
        return false;
    vOut.resize(nCount / 6 * 4);
    zR_DevVertex* pOut = vOut.data();
    for (const zR_DevVertex* p = pVertices; p != pVertices + nCount; p += 6, pOut += 4) {
        if (std::memcmp(&p[4], &p[2], sizeof(zR_DevVertex)) != 0)
            return false;
        if (std::memcmp(&p[5], &p[1], sizeof(zR_DevVertex)) == 0) {
            std::memcpy(pOut, p, 4 * sizeof(zR_DevVertex));
        } else if (std::memcmp(&p[3], &p[1], sizeof(zR_DevVertex)) == 0) {
            // Particle order: the fourth vertex repeats the second, so the last corner comes from
            // the sixth.
            std::memcpy(pOut, p, 3 * sizeof(zR_DevVertex));
            pOut[3] = p[5];
        } else {
            return false;
        }
    }
    return true;
}

namespace {

bool IsRectangle(const zR_DevVertex* p)
{
    return p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[2].x && p[1].x == p[3].x;
}

} // namespace

void PlanDraws(const zR_DevVertex* pPacked, std::size_t nQuads, std::vector<QuadDraw>& vOut)
{
    vOut.clear();
    // Forty rectangles give draws of 16, 16 and 8; forty rotated quads start as a draw of 16 that
    // grows to 40.
    for (std::size_t nRun = 0; nRun < nQuads; nRun += kRectanglesPerDraw) {
        const std::size_t nEnd = std::min<std::size_t>(nRun + kRectanglesPerDraw, nQuads);
        bool bRectangles = true;
        for (std::size_t q = nRun; q < nEnd && bRectangles; ++q)
            bRectangles = IsRectangle(pPacked + q * 4);
        const auto nFirst = static_cast<std::uint32_t>(nRun);
        const auto nCount = static_cast<std::uint32_t>(nEnd - nRun);
        // A run of other quads joins the draw before it when that one holds
        // other quads too and has room.
        if (!bRectangles && !vOut.empty() && !vOut.back().bRectangles &&
            vOut.back().nCount + nCount <= kMaxQuadsPerChunk)
            vOut.back().nCount += nCount;
        else
            vOut.push_back({nFirst, nCount, bRectangles});
    }
}

} // namespace zR_GlQuads
