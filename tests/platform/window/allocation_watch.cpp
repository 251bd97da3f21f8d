// The replaced global operator new and delete behind allocation_watch.h. They
// live in their own file so that no caller sees malloc and free inlined.
#include "allocation_watch.h"

#include <cstdlib>
#include <new>

namespace {
bool watching = false;
std::size_t largest = 0;
std::size_t failAbove = 0;  // 0: no allocation fails on purpose
}  // namespace

void failAllocationsAbove(std::size_t bytes) { failAbove = bytes; }

void startAllocationWatch() {
    largest = 0;
    watching = true;
}

std::size_t stopAllocationWatch() {
    watching = false;
    return largest;
}

void* operator new(std::size_t size) {
    if (watching && size > largest) largest = size;
    if (failAbove != 0 && size > failAbove) throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
