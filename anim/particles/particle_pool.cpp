/*
 * Hands out zeroed particle nodes from a free list threaded through the nodes themselves. Take
 * pops the head and calls Grow when the list is empty; Give pushes a node back, so the node
 * returned last is reused first.
 */
#include "anim/particles/particle_pool.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// While a node is free its first word links to the next free node.
union FreeNode {
    FreeNode* pNext;
    SVellParticle particle;
};
static_assert(sizeof(FreeNode) == sizeof(SVellParticle), "links fit in a node");

struct Pool {
    std::vector<std::unique_ptr<unsigned char[]>> vChunks;
    FreeNode* pFree = nullptr;
    std::size_t nFree = 0;
};

Pool& ThePool()
{
    static Pool s_pool;
    return s_pool;
}

void Grow(Pool& pool)
{
    pool.vChunks.emplace_back(new unsigned char[zR_ParticlePool::kChunkBytes]);
    auto* pNodes = reinterpret_cast<FreeNode*>(pool.vChunks.back().get());
    for (std::size_t i = 0; i + 1 < zR_ParticlePool::kNodesPerChunk; ++i)
        pNodes[i].pNext = &pNodes[i + 1];
    // A 65536-byte chunk holds 630 nodes of 104 bytes, with 16 bytes left over. The last node
    // links to the old list.
    pNodes[zR_ParticlePool::kNodesPerChunk - 1].pNext = pool.pFree;
    pool.pFree = &pNodes[0];
    pool.nFree += zR_ParticlePool::kNodesPerChunk;
}

} // namespace

SVellParticle* zR_ParticlePool::Take()
{
    Pool& pool = ThePool();
    if (!pool.pFree)
        Grow(pool);
    FreeNode* pNode = pool.pFree;
    // The link shares its bytes with the particle, so it must be read before the memset clears
    // them.
    pool.pFree = pNode->pNext;
    --pool.nFree;
    std::memset(static_cast<void*>(pNode), 0, sizeof(FreeNode));
    return &pNode->particle;
}

void zR_ParticlePool::Give(SVellParticle* pParticle)
{
    if (!pParticle)
        return;
    Pool& pool = ThePool();
    auto* pNode = reinterpret_cast<FreeNode*>(pParticle);
    // This overwrites the start of the particle, whose fields must not be read after Give.
    pNode->pNext = pool.pFree;
    pool.pFree = pNode;
    ++pool.nFree;
}

std::size_t zR_ParticlePool::GetChunkCount()
{
    return ThePool().vChunks.size();
}

std::size_t zR_ParticlePool::GetFreeCount()
{
    return ThePool().nFree;
}

void zR_ParticlePool::Reset()
{
    Pool& pool = ThePool();
    // Unless every node is back, nothing is freed, since particles in use live inside the chunks.
    if (pool.nFree != pool.vChunks.size() * kNodesPerChunk)
        return;
    pool.vChunks.clear();
    pool.pFree = nullptr;
    pool.nFree = 0;
}
