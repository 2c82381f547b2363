// The bytes the test program holds on the heap, counted by its own
// operator new and delete (tests/scene/heap_count.cpp, in the scene tests),
// and the most it held since the last reset: what a call cost in memory,
// counted rather than timed.
#pragma once

#include <cstddef>

namespace heap_count {

// The most held from now on starts at what is held now.
void ResetPeak();
// The most held since the last reset, in bytes.
std::size_t PeakBytes();
std::size_t HeldBytes();

} // namespace heap_count
