// The game's entry: start-up in a fixed order, then the frame loop and the
// shutdown after it. Nothing is read from the command line or the
// environment; every name and value is compiled in. The working directory
// is the run-time tree.
#include "core/start_up.h"

int main() {
    startUp();
    runGame(gameStateFrames);  // the frame loop, then the shutdown after it
    return 0;
}
