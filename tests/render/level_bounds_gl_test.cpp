// The renderer's draw bounds in every real level: the game's own start-up,
// the generated run-time tree, each level's load frame and the real play
// frame. The bounds skip draws that land off their target, clear a shadow
// map only where it was drawn into, draw the main shadow map only where the
// lit image can read it, and draw the light-shaft image and its overlay only
// where the shining core can show. None of it may change a pixel: each
// view, drawn with the bounds and then with whole clears and every draw,
// gives the same frame and the same light-shaft image.
#include <gtest/gtest.h>

#include <set>

#include "core/globals.h"
#include "core/intro.h"
#include "core/play_services.h"
#include "core/start_up.h"
#include "core/states.h"
#include "forwarding_services.h"
#include "frame_capture.h"
#include "levels/map2.h"
#include "physics/physics_world.h"
#include "pin_loaded_libraries.h"
#include "platform/window/window.h"
#include "render/render_internal.h"
#include "render/renderer.h"

namespace {

using frame_capture::Frame;

// The game's services with the keys held by the test, the physics held
// still (no step is fetched or started) and the frame read before its swap.
// While `cameraHeld` is set the camera step is skipped: the next frame is
// drawn from where the last one was.
class StillServices : public ForwardingPlayServices {
public:
    explicit StillServices(PlayServices& game) : ForwardingPlayServices(game) {}
    std::set<int> heldKeys;
    bool cameraHeld = false;
    Frame beforeSwap;

    bool keyDown(int key) override { return heldKeys.count(key) != 0; }
    void waitForResults() override {}
    void stepPhysics() override {}
    void updateCamera(int width, int height) override {
        if (!cameraHeld) next_.updateCamera(width, height);
    }
    void swapBuffers() override {
        beforeSwap.read();
        next_.swapBuffers();
    }
};

StillServices* services = nullptr;

class LevelBoundsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        startUp();
        loadIntroAssets();
        pinLoadedLibraries();
        services = new StillServices(playServices());
        setPlayServicesForTesting(services);
    }
    void TearDown() override {
        setPlayServicesForTesting(nullptr);
        delete services;
        services = nullptr;
        shutdownPhysics();
    }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new LevelBoundsEnvironment);

// Starts a level as the game moves on to one: the last level's physics
// and geometry go, then the level's load frame.
void startLevel(int level) {
    if (physicsScene != nullptr) {
        playServices().shutdownPhysics();
        playServices().resetLevelGeometry();
    }
    glowMode = false;
    currentLevel = level;
    gameState = StateLoadLevel;
    loadLevelFrame();
}

void playFrames(const std::set<int>& keys, int frames) {
    services->heldKeys = keys;
    for (int i = 0; i < frames; ++i) playFrame();
}

struct View {
    const char* name;
    std::set<int> keys;          // the ball ('1' heavy, '2' glowing), Space to shine
    float yaw, pitch, distance;  // camera: mouse pixels and units (3..35)
};

const View kViews[] = {
    {"start view", {'1'}, 315, 700, 12},
    {"close by", {'1'}, 300, 300, 3},
    {"far and low", {'1'}, 200, 100, 35},
    {"looking down from high", {'1'}, 40, 790, 35},
    {"back across the level", {'1'}, 600, 250, 35},
    {"level with the floor", {'1'}, 100, -150, 20},
    {"glowing ball shining", {'2', GLFW_KEY_SPACE}, 315, 700, 12},
    {"glowing ball shining, far", {'2', GLFW_KEY_SPACE}, 500, 200, 35},
};

class LevelBounds : public ::testing::TestWithParam<int> {};

TEST_P(LevelBounds, BoundedDrawsAndClearsLeaveEveryPixelAsItWas) {
    glfw2::setTimeSourceForTesting([] { return 12.5; });  // the scenery's turning parts stand still
    startLevel(GetParam());
    ASSERT_EQ(gameState, StatePlay) << "level " << GetParam() << " did not start";
    // Level 2's wall moves a step at every button drawn: stopped, as its
    // switch stops it, so that both frames show it in one place.
    wallEnabled = false;
    for (const View& v : kViews) {
        SCOPED_TRACE(v.name);
        cameraYaw = v.yaw;
        cameraPitch = v.pitch;
        desiredDistance = currentDistance = v.distance;
        // The camera moves towards the view; the maps still hold the last
        // view's depth when the compared frame clears them. Each frame is
        // drawn from where the camera step after the one before placed the
        // eye, and the camera needs more steps where something stands
        // between the ball and the eye (the eye is pulled in front of it,
        // then creeps back out): it is held for the two compared frames,
        // settled or not, so that both are drawn from one place.
        playFrames(v.keys, 2);
        services->cameraHeld = true;
        const glm::mat4 view = viewMatrix;
        playFrames(v.keys, 1);
        ASSERT_EQ(gameState, StatePlay);
        const Frame bounded = services->beforeSwap;
        const std::vector<unsigned char> boundedImage = frame_capture::lightShaftImage();
        setDrawBoundsEnabled(false);
        playFrames(v.keys, 1);
        setDrawBoundsEnabled(true);
        services->cameraHeld = false;
        ASSERT_TRUE(viewMatrix == view) << "the camera moved between the compared frames";
        const Frame full = services->beforeSwap;
        ASSERT_EQ(bounded.rgba.size(), full.rgba.size());
        EXPECT_EQ(frame_capture::differingPixels(bounded, full), 0u)
            << "pixels that differ from the whole clears and draws";
        if (glowMode) {
            EXPECT_EQ(frame_capture::differingTexels(boundedImage, frame_capture::lightShaftImage()), 0u)
                << "light-shaft texels that differ from the whole clears and draws";
        }
    }
    glfw2::setTimeSourceForTesting(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelBounds, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
