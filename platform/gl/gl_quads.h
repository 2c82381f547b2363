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

// Axis-aligned rectangles (sprites) go to llvmpipe in small draws: at 10,000
// small sprites 16 quads a draw took about a third less CPU on the calling
// thread and the rasteriser's than 128; 8 to 16 were alike, 24 and up grew
// again. For rotated quads (particles) the size of a draw made no difference
// to the frame or to either thread's CPU at 10,000 and 20,000, so they go in
// draws as large as the indices allow: a frame of particles is a handful of
// draws rather than one per 16 quads.
constexpr std::uint32_t kRectanglesPerDraw = 16;

// One indexed draw: nCount quads from quad nFirst, all of them axis-aligned
// rectangles or not.
struct QuadDraw {
    std::uint32_t nFirst;
    std::uint32_t nCount;
    bool bRectangles;
};

// The draws of nQuads packed quads (four corners each, as Pack makes them),
// in order. Each run of kRectanglesPerDraw quads that are all axis-aligned
// rectangles is a draw of its own; runs holding any other quad join the next
// such runs, up to kMaxQuadsPerChunk quads a draw.
void PlanDraws(const zR_DevVertex* pPacked, std::size_t nQuads, std::vector<QuadDraw>& vOut);

// The index pattern for nQuads quads.
std::vector<std::uint16_t> MakeIndices(std::uint32_t nQuads);

// When every six vertices are such a quad of either order (bit for bit),
// their four corners go into vOut as top-left, top-right, bottom-left,
// bottom-right and the answer is true; otherwise false and vOut is unspecified.
bool Pack(const zR_DevVertex* pVertices, std::size_t nCount, std::vector<zR_DevVertex>& vOut);

} // namespace zR_GlQuads
