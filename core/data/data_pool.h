// Small blocks for the data tree's nodes and table entries. Trees are made
// and dropped a node at a time by the hundred thousand (a document read, a
// save written), which the general heap serves far slower than a free list.
// Blocks are kept per thread and go back to a shared depot in batches, so a
// tree dropped on another thread than the one that made it is reused too.
// Sanitized builds use the general heap, where misuse is caught.
#pragma once

#include <cstddef>
#include <new>

namespace zR_DataPool {

// A block of at least nBytes; released with the same size.
void* Allocate(size_t nBytes);
void Release(void* pBlock, size_t nBytes);

// For the containers of the tree.
template <class T>
struct Allocator {
    using value_type = T;

    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept
    {
    }

    T* allocate(size_t nCount) { return static_cast<T*>(Allocate(nCount * sizeof(T))); }
    void deallocate(T* pBlock, size_t nCount) noexcept { Release(pBlock, nCount * sizeof(T)); }

    template <class U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const Allocator<U>&) const noexcept
    {
        return false;
    }
};

} // namespace zR_DataPool
