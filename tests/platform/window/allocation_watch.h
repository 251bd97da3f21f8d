// Test helper: watches the test binary's allocations through a replaced
// global operator new (allocation_watch.cpp), to show that a forged size is
// refused before a buffer of that size is allocated.
#pragma once

#include <cstddef>

// Starts remembering the largest single allocation.
void startAllocationWatch();
// Stops; returns the largest single allocation (bytes) since the start.
std::size_t stopAllocationWatch();
// From now on every single allocation above `bytes` throws std::bad_alloc,
// as it would on a machine short of memory; 0 ends that.
void failAllocationsAbove(std::size_t bytes);
