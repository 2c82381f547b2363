// Geometry that callers hand to the renderer: eight floats per vertex, in
// the order x, y, u, v, r, g, b, a. Positions are in the renderer's pixel
// space, colours are factors that are nominally 0..1.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class zR_VertexList {
public:
    static constexpr std::size_t kFloatsPerVertex = 8;
    // Room for 20 vertices, so that small lists never reallocate.
    static constexpr std::size_t kReservedFloats = 160;

    zR_VertexList();
    virtual ~zR_VertexList() = default;

    static std::unique_ptr<zR_VertexList> Create();

    void Clear();
    // Alpha is clamped to 0..1; r, g and b are kept as given.
    void AddVertex(float fX, float fY, float fU, float fV, float fR, float fG, float fB, float fA);
    // AddVertex of each (x, y, u, v) row with one colour, the list grown once.
    void AddVertices(const float (*pPoints)[4], std::size_t nCount, float fR, float fG, float fB, float fA);
    void Append(const zR_VertexList& other);
    // Appends vertex nIndex of this list to the destination.
    void CopyVertexTo(std::size_t nIndex, zR_VertexList& destination) const;

    std::size_t GetVertexCount() const { return m_vValues.size() / kFloatsPerVertex; }
    bool IsEmpty() const { return m_vValues.empty(); }
    const std::vector<float>& GetValues() const { return m_vValues; }
    // The eight floats of vertex nIndex.
    const float* GetVertex(std::size_t nIndex) const { return m_vValues.data() + nIndex * kFloatsPerVertex; }

    // Set when a texture coordinate lies outside -1..1: the device then
    // samples with wrapping instead of clamping.
    bool IsWrap() const { return m_bWrap; }
    void SetWrap(bool bWrap) { m_bWrap = bWrap; }

private:
    bool m_bWrap = false;
    std::vector<float> m_vValues;
};
