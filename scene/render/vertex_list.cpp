/*
 * Builds one flat float array of vertices for drawing and tracks whether their texture coordinates
 * need wrapping. Each path that adds vertices writes whole groups of eight floats, so the vertex
 * count follows from the array size alone. Adding vertices can only raise the wrap flag; it stays
 * up until Clear or SetWrap lowers it.
 */
#include "scene/render/vertex_list.h"

#include <algorithm>
#include <cmath>

namespace {

bool NeedsWrap(float fU, float fV)
{
    // Exactly 1 or -1 still clamps: u = 1.0 gives false, u = 1.25 gives true. NaN compares false
    // and so asks for no wrapping.
    return std::fabs(fU) > 1.0f || std::fabs(fV) > 1.0f;
}

float ClampUnit(float fValue)
{
    // NaN fails both tests and stays NaN; the colour conversion treats it as 0.
    if (fValue < 0.0f)
        return 0.0f;
    if (fValue > 1.0f)
        return 1.0f;
    return fValue;
}

} // namespace

zR_VertexList::zR_VertexList()
{
    m_vValues.reserve(kReservedFloats);
}

std::unique_ptr<zR_VertexList> zR_VertexList::Create()
{
    return std::make_unique<zR_VertexList>();
}

void zR_VertexList::Clear()
{
    m_vValues.clear();
    m_bWrap = false;
}

void zR_VertexList::AddVertex(float fX, float fY, float fU, float fV, float fR, float fG, float fB, float fA)
{
    m_vValues.insert(m_vValues.end(), {fX, fY, fU, fV, fR, fG, fB, ClampUnit(fA)});
    if (NeedsWrap(fU, fV))
        m_bWrap = true;
}

void zR_VertexList::AddVertices(const float (*pPoints)[4], std::size_t nCount, float fR, float fG, float fB,
                                float fA)
{
    const float fAlpha = ClampUnit(fA);
    // Filled on the stack and appended a few at a time: growing the list
    // first would zero every value before it is written.
    constexpr std::size_t kChunk = 8;
    float aChunk[kChunk * kFloatsPerVertex];
    // With 20 vertices the rounds append 8, 8 and 4; a count of 0 skips the loop, so pPoints is
    // not read.
    for (std::size_t nDone = 0; nDone < nCount;) {
        const std::size_t n = std::min(kChunk, nCount - nDone);
        float* pOut = aChunk;
        for (std::size_t i = 0; i < n; ++i, pOut += kFloatsPerVertex) {
            const float* p = pPoints[nDone + i];
            pOut[0] = p[0];
            pOut[1] = p[1];
            pOut[2] = p[2];
            pOut[3] = p[3];
            pOut[4] = fR;
            pOut[5] = fG;
            pOut[6] = fB;
            pOut[7] = fAlpha;
            if (NeedsWrap(p[2], p[3]))
                m_bWrap = true;
        }
        m_vValues.insert(m_vValues.end(), aChunk, aChunk + n * kFloatsPerVertex);
        nDone += n;
    }
}

void zR_VertexList::Append(const zR_VertexList& other)
{
    m_vValues.insert(m_vValues.end(), other.m_vValues.begin(), other.m_vValues.end());
    if (other.m_bWrap)
        m_bWrap = true;
}

void zR_VertexList::CopyVertexTo(std::size_t nIndex, zR_VertexList& destination) const
{
    // GetVertex does no range check, so an index at or past the end has to be turned away here.
    if (nIndex >= GetVertexCount())
        return;
    const float* pVertex = GetVertex(nIndex);
    destination.m_vValues.insert(destination.m_vValues.end(), pVertex, pVertex + kFloatsPerVertex);
    if (NeedsWrap(pVertex[2], pVertex[3]))
        destination.m_bWrap = true;
}
