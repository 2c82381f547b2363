/*
 * Joins index lists, so that several meshes can share one list.
 */
#include "scene/render/index_list.h"

void zR_IndexList::AppendWithOffset(const zR_IndexList& other, std::uint16_t nOffset)
{
    m_vIndices.reserve(m_vIndices.size() + other.m_vIndices.size());
    // The offset is the number of vertices placed before the other mesh: 0, 1, 2 with offset 4
    // become 4, 5, 6.
    for (std::uint16_t nIndex : other.m_vIndices)
        m_vIndices.push_back(static_cast<std::uint16_t>(nIndex + nOffset));
}

void zR_IndexList::Append(const zR_IndexList& other)
{
    m_vIndices.insert(m_vIndices.end(), other.m_vIndices.begin(), other.m_vIndices.end());
}
