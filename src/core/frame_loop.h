// The frame loop: the head every frame shares (the 10 Hz tick and the
// frame-rate line), the dispatch on gameState, the exit test, and the
// shutdown after the loop. The exit test and the shutdown go through
// playServices (core/play_services.h).
#pragma once

#include <iosfwd>

// The work of one frame of each game state; each entry takes no arguments
// and works on the game-wide globals.
struct StateFrames {
    void (*intro)();      // StateIntro
    void (*enterMenu)();  // StateEnterMenu
    void (*menu)();       // StateMenu
    void (*loadLevel)();  // StateLoadLevel
    void (*play)();       // StatePlay
};
// The clock is the game's (glfw2::glfwGetTime); every read may return a new time.

// The 10 Hz tick: when more than 0.1 s have passed since lastTickTime, lowers
// stickyCountdown by 0.1 if it is above 0 and sets lastTickTime to the clock.
// At most one tick per call; missed ticks are not made up.
void runTick();
// With showFps on: counts the frame and, once more than 1 s has passed since
// lastFpsTime, prints "FrameRate: <frames per second>" to `out` and restarts
// the count. With showFps off nothing changes.
void countFrameRate(std::ostream& out);
// Runs the frame of gameState; a value that names no state does nothing.
void dispatchGameState(const StateFrames& frames);
// One frame without the exit test: tick, frame rate, dispatch.
void runFrame(const StateFrames& frames, std::ostream& out);
// The exit test: true while Escape is up and the window is open.
bool frameLoopContinues();
// Frames until Escape is down or the window has closed (tested after each frame).
void runFrameLoop(const StateFrames& frames);
// The shutdown after the loop: window layer, physics, graphics, in that
// order. What the menu's quit already released is not released again.
void shutDownAfterFrameLoop();
// The frame loop, then the shutdown after it.
void runGame(const StateFrames& frames);
