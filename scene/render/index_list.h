// 16-bit vertex indices handed to the renderer, three per triangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class zR_IndexList {
public:
    zR_IndexList() = default;
    virtual ~zR_IndexList() = default;

    void Clear() { m_vIndices.clear(); }
    void Add(std::uint16_t nIndex) { m_vIndices.push_back(nIndex); }
    // Every index of the other list plus the offset, wrapping at 16 bits.
    void AppendWithOffset(const zR_IndexList& other, std::uint16_t nOffset);
    void Append(const zR_IndexList& other);

    std::size_t GetCount() const { return m_vIndices.size(); }
    bool IsEmpty() const { return m_vIndices.empty(); }
    const std::vector<std::uint16_t>& GetIndices() const { return m_vIndices; }

private:
    std::vector<std::uint16_t> m_vIndices;
};
