// The game's start-up sequence and the frames of its states, for the entry
// (main.cpp) and for builds that run the whole game under a harness.
#pragma once

#include "core/frame_loop.h"

// Everything before the first frame, in the game's order; the game then
// stands in the intro. Ends the process when no window, context or GLEW.
void startUp();

// The frame of each game state, as the frame loop dispatches them.
extern const StateFrames gameStateFrames;
