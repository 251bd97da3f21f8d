// Test helper: watches the test binary's allocations through a replaced
// global operator new (allocation_watch.cpp), to show that a forged size is
// refused before a buffer of that size is allocated.
#pragma once

#include <cstddef>

// Starts remembering the largest single allocation.
void startAllocationWatch();
// Stops; returns the largest single allocation (bytes) since the start.
std::size_t stopAllocationWatch();
