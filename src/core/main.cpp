// The game's entry: the process made safe to write from and the run-time
// tree entered, then start-up in a fixed order, the frame loop and the
// shutdown after it. Nothing is read from the command line or the
// environment; every name and value is compiled in.
#include "core/process_setup.h"
#include "core/runtime_tree.h"
#include "core/start_up.h"

int main() {
    // Before anything is opened: the standard descriptors, then the signals
    // of a closed output or a size limit, then the console.
    prepareProcess();
    // Every file is read by a name relative to the run-time tree.
    if (!enterRuntimeTree(runtimeTreeCandidates())) return 1;
    startUp();
    runGame(gameStateFrames);  // the frame loop, then the shutdown after it
    return 0;
}
