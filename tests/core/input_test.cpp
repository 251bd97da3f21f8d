// Keyboard, mouse and wheel callbacks: the debug toggles with their console
// texts, Enter and Space, the cursor margins, the pitch clamp and the wheel clamps.
#include <algorithm>

#include "core/states.h"
#include "fakes.h"

namespace qvtest {
namespace {

// Adds to CoreFixture's play state a helper that releases one key and returns the console text it
// printed; the debug toggles in these tests act on release, so most of them go through it.
class InputTest : public CoreFixture {
protected:
    // Releases the key and returns what it printed.
    std::string release(int key) {
        ::testing::internal::CaptureStdout();
        // Stdout capture must be started before the callback and is ended by GetCapturedStdout, so
        // each release returns only its own output.
        onKey(key, GLFW_RELEASE);
        return ::testing::internal::GetCapturedStdout();
    }
};

// One release of a key: the filter mode it must leave and the exact console text it must print.
struct FilterStep {
    int key;
    int modeAfter;
    const char* text;
};

// The steps run in order on one game, each starting from the mode the step before it left; the
// name becomes the test's name.
struct FilterSequence {
    const char* name;
    int startMode;
    std::vector<FilterStep> steps;
};

class TextureFilterKeys : public InputTest, public ::testing::WithParamInterface<FilterSequence> {};

// The start mode is written straight into the state, so a sequence can begin in any mode without
// first pressing keys to reach it.
TEST_P(TextureFilterKeys, StepThroughTheModesWithTheirConsoleLines) {
    textureFilterMode = GetParam().startMode;
    for (const FilterStep& step : GetParam().steps) {
        EXPECT_EQ(release(step.key), step.text);
        EXPECT_EQ(textureFilterMode, step.modeAfter);
    }
}

// F5 steps 2 to 3 to 4 and back to 2, and jumps from 1 to 3; F4 goes from 2 to 1, from 1 to 2, and
// from 3 or 4 to 1. The texts are compared character for character as printed.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TextureFilterKeys,
    ::testing::Values(FilterSequence{"F5FourTimesFromLinear",
                                     2,
                                     {{GLFW_KEY_F5, 3, "MIMPMAP: NEAREST\n"},
                                      {GLFW_KEY_F5, 4, "MIMPMAP: LINEAR\n"},
                                      {GLFW_KEY_F5, 2, "MIPMAP: OFF\nTEXTUR SET TO LINEAR\n"},
                                      {GLFW_KEY_F5, 3, "MIMPMAP: NEAREST\n"}}},
                      FilterSequence{"F5FromNearest", 1, {{GLFW_KEY_F5, 3, "MIMPMAP: NEAREST\n"}}},
                      FilterSequence{"F4AlternatesNearestAndLinear",
                                     2,
                                     {{GLFW_KEY_F4, 1, "TEXTUR: NEAREST\n"}, {GLFW_KEY_F4, 2, "TEXTUR: LINEAR\n"}}},
                      FilterSequence{"F4FromNearestMipmap", 3, {{GLFW_KEY_F4, 1, "TEXTUR: NEAREST\n"}}},
                      FilterSequence{"F4FromLinearMipmap", 4, {{GLFW_KEY_F4, 1, "TEXTUR: NEAREST\n"}}}),
    [](const ::testing::TestParamInfo<FilterSequence>& info) { return info.param.name; });

// A press prints nothing and leaves the flag alone; each release flips showFps and names its new
// value.
TEST_F(InputTest, F2TogglesTheFrameRateOnReleaseOnly) {
    ::testing::internal::CaptureStdout();
    onKey(GLFW_KEY_F2, GLFW_PRESS);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(showFps);
    EXPECT_EQ(release(GLFW_KEY_F2), "FRAMERATE ON\n");
    EXPECT_TRUE(showFps);
    EXPECT_EQ(release(GLFW_KEY_F2), "FRAMERATE OFF\n");
    EXPECT_FALSE(showFps);
}

TEST_F(InputTest, F3TogglesWireframeAndThePolygonMode) {
    EXPECT_EQ(release(GLFW_KEY_F3), "WIREFRAME ON\n");
    EXPECT_TRUE(wireframe);
    EXPECT_EQ(release(GLFW_KEY_F3), "WIREFRAME OFF\n");
    EXPECT_FALSE(wireframe);
    // The polygon mode reaches the services only through setWireframe, once per release.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"wireframe on", "wireframe off"}));
}

// In a fresh game the filter mode is 2 and the ability strength is 150; presses and unhandled
// releases must leave both as they are and call no service.
TEST_F(InputTest, PressesAndOtherKeysDoNothing) {
    for (int key : {GLFW_KEY_F3, GLFW_KEY_F4, GLFW_KEY_F5, GLFW_KEY_SPACE, GLFW_KEY_ENTER}) onKey(key, GLFW_PRESS);
    for (int key : {int('W'), GLFW_KEY_F1, GLFW_KEY_KP_ENTER}) EXPECT_EQ(release(key), "");
    EXPECT_EQ(textureFilterMode, 2);
    EXPECT_FALSE(wireframe);
    EXPECT_EQ(gforceStrength, 150.0f);
    EXPECT_TRUE(services.calls.empty());
}

// Enter leaves the intro only after assetsLoaded is set; before that it does nothing.
TEST_F(InputTest, EnterLeavesTheIntroOnlyOnceEverythingIsLoaded) {
    gameState = StateIntro;
    release(GLFW_KEY_ENTER);
    EXPECT_EQ(gameState, StateIntro);
    assetsLoaded = true;
    release(GLFW_KEY_ENTER);
    EXPECT_EQ(gameState, StateEnterMenu);
}

TEST_F(InputTest, EnterDoesNothingInPlayLoadLevelOrEnterMenu) {
    assetsLoaded = true;
    for (int state : {StatePlay, StateLoadLevel, StateEnterMenu}) {
        gameState = state;
        release(GLFW_KEY_ENTER);
        EXPECT_EQ(gameState, state);
    }
}

// A Space release sets the strength to 200 even outside play.
TEST_F(InputTest, SpaceReleaseEndsTheAbilityInAnyState) {
    gameState = StateMenu;
    gforceStrength = 650.0f;
    release(GLFW_KEY_SPACE);
    EXPECT_EQ(gforceStrength, 200.0f);
}

// ---- Mouse.

struct MarginCase {
    int x, y;
    bool recentredX, recentredY;
};

class MouseMargins : public InputTest, public ::testing::WithParamInterface<MarginCase> {};

// From (500, 400), an axis that lands in a margin keeps no step and is put back at the centre (512
// or 384), while the other axis keeps its own step; for (924, 400) that gives a step of (0, 0) and
// a setMousePosition call with 512 and 400.
TEST_P(MouseMargins, AStepEndingInAMarginIsDroppedAndTheCursorRecentred) {
    const MarginCase& c = GetParam();
    lastMouseX = 500;
    lastMouseY = 400;
    onMouseMove(c.x, c.y);
    const int expectedX = c.recentredX ? 512 : c.x;
    const int expectedY = c.recentredY ? 384 : c.y;
    EXPECT_EQ(mouseDeltaX, c.recentredX ? 0 : c.x - 500);
    EXPECT_EQ(mouseDeltaY, c.recentredY ? 0 : c.y - 400);
    EXPECT_EQ(lastMouseX, expectedX);
    EXPECT_EQ(lastMouseY, expectedY);
    EXPECT_EQ(cameraYaw, static_cast<float>(mouseDeltaX));
    EXPECT_EQ(cameraPitch, std::clamp(static_cast<float>(mouseDeltaY), -200.0f, 800.0f));
    if (c.recentredX || c.recentredY) {
        ASSERT_FALSE(services.calls.empty());
        EXPECT_EQ(services.calls.back(),
                  "setMousePosition " + std::to_string(expectedX) + " " + std::to_string(expectedY));
    } else {
        EXPECT_TRUE(services.calls.empty());
    }
}

// Each margin is tried at its first and last allowed value: x 923 and 101 pass while 924 and 100
// are dropped, y 667 and 101 pass while 668 and 100 are dropped; (1000, 20) is dropped on both
// axes.
INSTANTIATE_TEST_SUITE_P(Edges, MouseMargins,
                         ::testing::Values(MarginCase{924, 400, true, false}, MarginCase{100, 400, true, false},
                                           MarginCase{923, 400, false, false}, MarginCase{101, 400, false, false},
                                           MarginCase{500, 668, false, true}, MarginCase{500, 100, false, true},
                                           MarginCase{500, 667, false, false}, MarginCase{500, 101, false, false},
                                           MarginCase{1000, 20, true, true}));

TEST_F(InputTest, PitchIsClampedBetweenMinus200And800AndYawIsNot) {
    lastMouseX = 500;
    lastMouseY = 300;
    cameraPitch = 790;
    onMouseMove(500, 360);  // +60: 850 is held at 800
    EXPECT_EQ(cameraPitch, 800.0f);
    // The stored pitch is the held 800, not 850, so this step down gives 790.
    onMouseMove(500, 350);  // -10 from 800
    EXPECT_EQ(cameraPitch, 790.0f);
    cameraPitch = -190;
    onMouseMove(500, 300);  // -50
    EXPECT_EQ(cameraPitch, -200.0f);
    cameraYaw = 1e5f;
    onMouseMove(600, 300);
    EXPECT_EQ(cameraYaw, 1e5f + 100.0f);
}

struct WheelCase {
    int position;
    float distance;
    const char* wheelReset;  // the call expected, or "" for none
};

class WheelClamps : public InputTest, public ::testing::WithParamInterface<WheelCase> {};

// The distance is 10 minus the wheel position, kept between 3 and 35; at either limit the wheel is
// set back to 7 or -25, so position 7 gives 3 and a reset call, while 6 gives 4 and no call.
TEST_P(WheelClamps, DistanceIsTenMinusTheWheelHeldWithin3And35) {
    onMouseWheel(GetParam().position);
    EXPECT_EQ(desiredDistance, GetParam().distance);
    const std::string expected = GetParam().wheelReset;
    if (expected.empty()) {
        EXPECT_TRUE(services.calls.empty());
    } else {
        EXPECT_EQ(services.calls, std::vector<std::string>{expected});
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, WheelClamps,
                         ::testing::Values(WheelCase{8, 3.0f, "setMouseWheel 7"}, WheelCase{7, 3.0f, "setMouseWheel 7"},
                                           WheelCase{6, 4.0f, ""}, WheelCase{0, 10.0f, ""}, WheelCase{-24, 34.0f, ""},
                                           WheelCase{-25, 35.0f, "setMouseWheel -25"},
                                           WheelCase{-30, 35.0f, "setMouseWheel -25"}));

}  // namespace
}  // namespace qvtest
