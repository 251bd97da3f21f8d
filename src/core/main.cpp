// The game's entry: the process made safe to write from and the run-time
// tree entered, then start-up in a fixed order, the frame loop and the
// shutdown after it. Nothing is read from the command line or the
// environment (the C library's own heap settings aside); every name and
// value is compiled in.
#include "core/out_of_memory.h"
#include "core/process_setup.h"
#include "core/runtime_tree.h"
#include "core/start_up.h"

int main() {
    // First of all, before any thread starts: memory that cannot be had ends
    // the game with one line, and the C library keeps few per-thread heaps.
    endOnOutOfMemory();
    capThreadHeaps();
    // Before anything is opened: the standard descriptors, then the signals
    // of a closed output or a size limit, then the console.
    prepareProcess();
    // Every file is read by a name relative to the run-time tree.
    if (!enterRuntimeTree(runtimeTreeCandidates())) return 1;
    startUp();
    noteMemoryStep(nullptr);   // from here on the game state says what the game was doing
    runGame(gameStateFrames);  // the frame loop, then the shutdown after it
    return 0;
}
