// The scene tests' operator new and delete: malloc and free, every block
// counted by its usable size.
#include "support/heap_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so it is ready before any static constructor allocates.
std::atomic<std::size_t> g_nHeld{0};
std::atomic<std::size_t> g_nPeak{0};

// A request for 0 bytes takes 1, since malloc(0) may return null and would look like a failure.
// Null comes back uncounted.
void* Take(std::size_t nBytes)
{
    void* p = std::malloc(nBytes != 0 ? nBytes : 1);
    if (!p)
        return nullptr;
    const std::size_t nHeld = g_nHeld += malloc_usable_size(p);
    std::size_t nPeak = g_nPeak.load();
    // A failed exchange reloads nPeak. With 300 held and a peak of 200, another thread storing 350
    // first ends the loop and keeps 350.
    while (nHeld > nPeak && !g_nPeak.compare_exchange_weak(nPeak, nHeld)) {
    }
    return p;
}

void Give(void* p) noexcept
{
    if (!p)
        return;
    // The size must be read before free, while the block is still valid.
    g_nHeld -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

namespace heap_count {

// The peak restarts from what is held, not from zero: with 500 held, taking and freeing 200 gives
// a peak of 700.
void ResetPeak()
{
    g_nPeak = g_nHeld.load();
}

std::size_t PeakBytes()
{
    return g_nPeak.load();
}

std::size_t HeldBytes()
{
    return g_nHeld.load();
}

} // namespace heap_count

void* operator new(std::size_t nBytes)
{
    if (void* p = Take(nBytes))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t nBytes)
{
    return operator new(nBytes);
}

void* operator new(std::size_t nBytes, const std::nothrow_t&) noexcept
{
    return Take(nBytes);
}

void* operator new[](std::size_t nBytes, const std::nothrow_t&) noexcept
{
    return Take(nBytes);
}

void operator delete(void* p) noexcept
{
    Give(p);
}

void operator delete[](void* p) noexcept
{
    Give(p);
}

// The size passed in is ignored, because blocks were counted by usable size, which can be larger.
void operator delete(void* p, std::size_t) noexcept
{
    Give(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    Give(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Give(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Give(p);
}
