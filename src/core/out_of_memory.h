// Memory that cannot be had: one console line and exit status 1, never an
// abort without a word; and the C library's per-thread heaps kept few, so
// that the game fits in a smaller address space.
#pragma once

// From now on a std::bad_alloc that nothing catches (on any thread, also one
// that meets a function that may not throw) ends the game with one line on
// standard output, "Out of memory while <what the game was doing>", naming
// the address-space or data limit where one is set, then undoes what a
// signal's end would (the model reader's process group stopped, a file
// half-way written removed) and ends the process with status 1. Nothing is
// allocated on that path and no exit handler runs: other threads may still
// be running. A std::bad_alloc that code catches stays with that code (a
// picture too large for what is left is refused with its own line and the
// game goes on); any other exception that nothing catches ends the game as
// it did before.
void endOnOutOfMemory();

// What the game is doing, for that line: a text that lives as long as the
// program; "starting up" until the entry notes null, from when on it is
// taken from the game state and the level.
void noteMemoryStep(const char* what);

// The line for an out-of-memory end, built in `line` (at most `size` bytes
// with its terminating zero) without allocating; returns its length with
// the newline. For the handler above and its tests.
unsigned long outOfMemoryLine(char* line, unsigned long size);

// The heaps the C library makes for threads besides the first reserve 64 MiB
// of address space each, up to eight per processor, while the GL driver's
// threads use little of them. At most `threadHeaps` heaps in all from now
// on, unless the environment already sets their number (MALLOC_ARENA_MAX or
// the tunable glibc.malloc.arena_max), which then holds. Called before any
// thread starts.
constexpr int threadHeaps = 2;
void capThreadHeaps();
