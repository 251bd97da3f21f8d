// Every way out of the game, through the game's own state frames and the
// frame loop: Escape in each state, the window closed, and Enter at the
// menu's quit stop. Each ends with the window layer, physics and graphics
// shut down in that order.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "core/states.h"
#include "fakes.h"

namespace qvtest {
namespace {

// Runs a hook inside every buffer swap, where the window layer delivers the
// key callbacks. A loop that has not ended after 20 swaps gets Escape held and
// the window closed, and after 40 an exception, so a broken exit test fails
// instead of hanging.
class ExitServices : public RecordingServices {
public:
    std::function<void()> duringSwap;
    void swapBuffers() override {
        RecordingServices::swapBuffers();
        if (duringSwap) duringSwap();
        const int swaps = count("swap");
        if (swaps >= 20) {
            windowIsOpen = false;
            heldKeys.insert(GLFW_KEY_ESC);
        }
        if (swaps >= 40) throw std::runtime_error("the frame loop does not end");
    }
};

const StateFrames gameFrames = {introFrame, enterMenuFrame, menuFrame, loadLevelFrame, playFrame};

struct ExitCase {
    const char* name;
    int state;
    bool escapeHeld;
    bool windowOpen;
    bool enterAtQuitStop;           // Enter released during the frame's swap, the menu resting at its quit stop
    int swaps;                      // frames that drew before the loop ended
    std::vector<std::string> tail;  // the last calls of the run, in order
};

const std::vector<std::string> shutdown = {"terminateWindow", "shutdownPhysics", "shutdownGraphics"};

const ExitCase exitCases[] = {
    {"EscapeInTheIntro", StateIntro, true, true, false, 1, shutdown},
    {"EscapeEnteringTheMenu", StateEnterMenu, true, true, false, 0, shutdown},
    {"EscapeInTheMenu", StateMenu, true, true, false, 1, shutdown},
    {"EscapeLoadingALevel", StateLoadLevel, true, true, false, 1, shutdown},
    {"EscapeInPlay", StatePlay, true, true, false, 1, shutdown},
    {"WindowClosedInPlay", StatePlay, false, false, false, 1, shutdown},
    // The quit action shuts everything down inside the swap; the loop then
    // ends at its test and the shutdown after it runs again (finding nothing).
    {"QuitAtTheMenu",
     StateMenu,
     false,
     true,
     true,
     1,
     {"swap", "terminateWindow", "shutdownPhysics", "shutdownGraphics", "terminateWindow", "shutdownPhysics",
      "shutdownGraphics"}},
};

class ExitPaths : public CoreFixture, public ::testing::WithParamInterface<ExitCase> {
protected:
    ExitServices exitServices;
    void SetUp() override {
        CoreFixture::SetUp();
        exitServices.sceneAfterInit = &scene;
        exitServices.clock = &now;
        setPlayServicesForTesting(&exitServices);
        introStartTime = now - 5.0;  // the intro shows its logo; nothing is loaded
        introVolume = -0.01;
    }
};

TEST_P(ExitPaths, EndWithWindowPhysicsAndGraphicsShutDownInOrder) {
    const ExitCase& c = GetParam();
    gameState = c.state;
    if (c.escapeHeld) exitServices.heldKeys.insert(GLFW_KEY_ESC);
    exitServices.windowIsOpen = c.windowOpen;
    if (c.enterAtQuitStop) {
        menuSelection = MenuQuit;
        eyePosition = menuCameraStops[MenuQuit];
        exitServices.duringSwap = [] { onKey(GLFW_KEY_ENTER, GLFW_RELEASE); };
    }

    runGame(gameFrames);

    const std::vector<std::string>& calls = exitServices.calls;
    EXPECT_EQ(exitServices.count("swap"), c.swaps);
    ASSERT_GE(calls.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(calls.end() - static_cast<long>(c.tail.size()), calls.end()), c.tail);
    // Nothing shut the window or the graphics down before the tail.
    const int before = static_cast<int>(calls.size() - c.tail.size());
    EXPECT_TRUE(exitServices.first("terminateWindow") >= before) << exitServices.first("terminateWindow");
    EXPECT_TRUE(exitServices.first("shutdownGraphics") >= before) << exitServices.first("shutdownGraphics");
}

INSTANTIATE_TEST_SUITE_P(Game, ExitPaths, ::testing::ValuesIn(exitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvtest
