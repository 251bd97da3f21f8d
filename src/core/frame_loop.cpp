// The frame loop. Every state draws and swaps inside its own frame; the
// window callbacks run inside that swap, so a state change they make is
// acted on at the next frame's dispatch.
#include "core/frame_loop.h"

#include <iostream>

#include "core/globals.h"
#include "core/play_services.h"
#include "platform/window/window.h"

namespace {

constexpr double kTickInterval = 0.1;       // seconds between ticks (10 Hz)
constexpr double kStickyTickAmount = 0.1;   // lift budget taken per tick
constexpr double kFrameRateInterval = 1.0;  // seconds between frame-rate lines

double clockSeconds() { return glfw2::glfwGetTime(); }

}  // namespace

void runTick() {
    if (clockSeconds() - lastTickTime > kTickInterval) {
        if (stickyCountdown > 0) stickyCountdown -= kStickyTickAmount;
        lastTickTime = clockSeconds();
    }
}

void countFrameRate(std::ostream& out) {
    if (!showFps) return;
    ++frameCount;
    if (clockSeconds() - lastFpsTime > kFrameRateInterval) {
        out << "FrameRate: " << frameCount / (clockSeconds() - lastFpsTime) << "\n" << std::flush;
        frameCount = 0;
        lastFpsTime = clockSeconds();
    }
}

void dispatchGameState(const StateFrames& frames) {
    void (*frame)() = nullptr;
    switch (gameState) {
        case StateIntro:
            frame = frames.intro;
            break;
        case StateEnterMenu:
            frame = frames.enterMenu;
            break;
        case StateMenu:
            frame = frames.menu;
            break;
        case StateLoadLevel:
            frame = frames.loadLevel;
            break;
        case StatePlay:
            frame = frames.play;
            break;
        default:  // not a state: no work, no swap
            break;
    }
    if (frame != nullptr) frame();
}

void runFrame(const StateFrames& frames, std::ostream& out) {
    runTick();
    countFrameRate(out);
    dispatchGameState(frames);
}

bool frameLoopContinues() {
    PlayServices& services = playServices();
    return !services.keyDown(GLFW_KEY_ESC) && services.windowOpen();
}

void runFrameLoop(const StateFrames& frames) {
    do {
        runFrame(frames, std::cout);
    } while (frameLoopContinues());
}

void shutDownAfterFrameLoop() {
    PlayServices& services = playServices();
    // The context goes with the window layer; the graphics shutdown then finds
    // nothing to delete through, and its second window shutdown does nothing.
    services.terminateWindow();
    services.shutdownPhysics();
    services.shutdownGraphics();
}

void runGame(const StateFrames& frames) {
    runFrameLoop(frames);
    shutDownAfterFrameLoop();
}
