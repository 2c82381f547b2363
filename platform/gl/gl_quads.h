// Sprite quads reach the device as six vertices a quad: top-left, top-right,
// bottom-left, bottom-right, bottom-left, top-right; particle quads as
// top-left, top-right, bottom-left, top-right, bottom-left, bottom-right.
// Drawn as four vertices with the fixed indices 0, 1, 2, 3, 2, 1 they are the
// same two triangles (the second one's corners taken in another order, which
// covers the same pixels with the same values) for a third less vertex work,
// which llvmpipe does on the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render_device.h"

namespace zR_GlQuads {

// 65536 vertices: every index of a chunk fits 16 bits, a base vertex moves it along.
constexpr std::uint32_t kMaxQuadsPerChunk = 16384;

// The index pattern for nQuads quads.
std::vector<std::uint16_t> MakeIndices(std::uint32_t nQuads);

// When every six vertices are such a quad of either order (bit for bit),
// their four corners go into vOut as top-left, top-right, bottom-left,
// bottom-right and the answer is true; otherwise false and vOut is unspecified.
bool Pack(const zR_DevVertex* pVertices, std::size_t nCount, std::vector<zR_DevVertex>& vOut);

} // namespace zR_GlQuads
