// The menu carousel without a window: keys are injected per frame into
// menuStep, and the camera, panel, menu object and state are read back.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "core/globals.h"
#include "core/menu.h"
#include "core/states.h"
#include "menu_fakes.h"

namespace {

using menutest::MenuFixture;

MenuKeys keysA() {
    MenuKeys keys;
    keys.a = true;
    return keys;
}
MenuKeys keysD() {
    MenuKeys keys;
    keys.d = true;
    return keys;
}
MenuKeys keysLevel(int level) {
    MenuKeys keys;
    keys.level[level - 1] = true;
    return keys;
}

// ---- One move, as a table: start stop and keys held in the first frame.

struct MoveCase {
    const char* name;
    int start;
    bool a, d;
    int target;
    bool swapsToCrate;   // the move turns the object into the crate at its 125th step
    bool startsAsCrate;  // the object before the move
    bool printed;        // "STARTE animation \n" on the console
};

const MoveCase moveCases[] = {
    {"DStartToPanel", MenuStart, false, true, MenuLevelPanel, false, false, true},
    {"DPanelToQuit", MenuLevelPanel, false, true, MenuQuit, true, false, true},
    {"DQuitToResume", MenuQuit, false, true, MenuResume, false, true, true},
    {"DResumeToStart", MenuResume, false, true, MenuStart, false, false, true},
    {"AStartToResumeShowsBall", MenuStart, true, false, MenuResume, false, true, false},
    {"AQuitToPanel", MenuQuit, true, false, MenuLevelPanel, true, false, false},
    {"APanelToStart", MenuLevelPanel, true, false, MenuStart, false, false, false},
    {"AResumeToQuit", MenuResume, true, false, MenuQuit, false, false, false},
    {"AAndDTogetherAWins", MenuStart, true, true, MenuResume, false, false, false},
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MenuMove : public MenuFixture, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MenuMove, ReachesTargetStopAfter250Frames) {
    const MoveCase& c = GetParam();
    restAt(c.start);
    menuObjectModel = c.startsAsCrate ? &kiste1Model : &kugel1Model;
    const glm::vec3 from = menuCameraStops[c.start];
    const glm::vec3 to = menuCameraStops[c.target];

    MenuKeys first;
    first.a = c.a;
    first.d = c.d;
    testing::internal::CaptureStdout();
    menuStep(first);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, c.printed ? "STARTE animation \n" : "");
    EXPECT_EQ(menuSelection, c.target);
    EXPECT_TRUE(menuAnimating);
    EXPECT_EQ(menuSwapToCrate, c.swapsToCrate);

    // Leaving the first stop always brings the ball back.
    const Sphere* objectBefore = (c.start == MenuStart) ? &kugel1Model : menuObjectModel;
    int frames = 1;
    int crateFrame = menuObjectModel == &kiste1Model && objectBefore != &kiste1Model ? 1 : 0;
    while (menuAnimating && frames < 1000) {
        if (frames == 126) {
            // Step n = 125 is the top of the arc: 14 above the straight line.
            const float lineY = from.y + (to.y - from.y) * 126.0f / 250.0f;
            EXPECT_NEAR(eyePosition.y - lineY, 14.0 * std::sin(125 * 3.14 / 250), 1e-3);
            EXPECT_NEAR(eyePosition.x, from.x + (to.x - from.x) * 126.0f / 250.0f, 1e-3);
        }
        menuStep(MenuKeys{});
        ++frames;
        if (crateFrame == 0 && menuObjectModel == &kiste1Model && objectBefore != &kiste1Model) crateFrame = frames;
    }
    EXPECT_EQ(frames, menuMoveFrames);
    EXPECT_EQ(menuAnimFrame, 0);
    // Lands on the stop exactly, whatever the summed steps drifted.
    EXPECT_EQ(eyePosition, to);
    if (c.swapsToCrate) {
        EXPECT_EQ(crateFrame, 125);
    } else {
        EXPECT_EQ(crateFrame, 0);
    }
    const bool crateAfter = c.swapsToCrate || (c.startsAsCrate && c.start != MenuStart);
    EXPECT_EQ(menuObjectModel, crateAfter ? &kiste1Model : &kugel1Model);
    EXPECT_EQ(gameState, StateMenu);
}

INSTANTIATE_TEST_SUITE_P(Carousel, MenuMove, ::testing::ValuesIn(moveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// ---- Held keys.

TEST_F(MenuFixture, HeldDStartsTheNextMoveInTheFrameAfterTheLastEnded) {
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < menuMoveFrames; ++frame) menuStep(keysD());
    EXPECT_FALSE(menuAnimating);
    EXPECT_EQ(eyePosition, menuCameraStops[MenuLevelPanel]);
    menuStep(keysD());
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(menuAnimating);
    EXPECT_EQ(menuSelection, MenuQuit);
    EXPECT_EQ(console, "STARTE animation \nSTARTE animation \n");
}

TEST_F(MenuFixture, KeysDuringAMoveDoNotRedirectIt) {
    menuStep(keysD());
    for (int frame = 1; frame < 100; ++frame) menuStep(keysA());
    EXPECT_EQ(menuSelection, MenuLevelPanel);
    EXPECT_EQ(menuAnimFrame, 100);
}

// ---- Level keys.

struct LevelKeyCase {
    int stop;
    int level;
};

class MenuLevelKey : public MenuFixture, public ::testing::WithParamInterface<LevelKeyCase> {};

TEST_P(MenuLevelKey, StartsTheLevelFromAnyStop) {
    restAt(GetParam().stop);
    menuLookAt.y = -30.0f;  // even with the panel down
    panelOut = true;
    menuStep(keysLevel(GetParam().level));
    EXPECT_EQ(gameState, StateLoadLevel);
    EXPECT_EQ(currentLevel, GetParam().level);
    EXPECT_EQ(menuLookAt, glm::vec3(1.0f, 0.0f, 1.0f));
    EXPECT_FALSE(panelTrigger);
    EXPECT_FALSE(panelBusy);
    const int shutdown = services.index("shutdownPhysics");
    const int reset = services.index("resetLevelGeometry");
    ASSERT_GE(shutdown, 0);
    EXPECT_GT(reset, shutdown);
}

INSTANTIATE_TEST_SUITE_P(Carousel, MenuLevelKey,
                         ::testing::Values(LevelKeyCase{MenuStart, 1}, LevelKeyCase{MenuLevelPanel, 2},
                                           LevelKeyCase{MenuQuit, 3}, LevelKeyCase{MenuResume, 2}));

TEST_F(MenuFixture, SeveralLevelKeysTheHighestWins) {
    MenuKeys keys;
    keys.level[0] = keys.level[2] = true;
    menuStep(keys);
    EXPECT_EQ(currentLevel, 3);
    EXPECT_EQ(services.count("shutdownPhysics"), 2);
    EXPECT_EQ(services.count("resetLevelGeometry"), 2);
}

TEST_F(MenuFixture, LevelKeyHeldDuringAMoveWaitsForTheEnd) {
    menuStep(keysD());
    for (int frame = 1; frame < menuMoveFrames; ++frame) {
        menuStep(keysLevel(2));
        ASSERT_EQ(gameState, StateMenu) << "frame " << frame;
    }
    EXPECT_FALSE(menuAnimating);
    EXPECT_EQ(services.count("shutdownPhysics"), 0);
    menuStep(keysLevel(2));
    EXPECT_EQ(gameState, StateLoadLevel);
    EXPECT_EQ(currentLevel, 2);
}

// After a refused start of level 2 its key, still down, starts nothing (the
// other keys do); seen up once, even while the camera moves, it works again.
TEST_F(MenuFixture, ARefusedLevelsKeyCountsAgainOnlyOnceReleased) {
    levelKeyAwaitingRelease[1] = true;
    for (int frame = 0; frame < 30; ++frame) menuStep(keysLevel(2));
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_EQ(services.count("shutdownPhysics"), 0);
    EXPECT_TRUE(levelKeyAwaitingRelease[1]);

    MenuKeys both = keysLevel(2);
    both.level[2] = true;
    menuStep(both);
    EXPECT_EQ(gameState, StateLoadLevel);
    EXPECT_EQ(currentLevel, 3);
    EXPECT_EQ(services.count("shutdownPhysics"), 1);

    gameState = StateMenu;
    menuStep(keysD());  // a move: the level keys wait, but the release counts
    menuStep(MenuKeys());
    EXPECT_FALSE(levelKeyAwaitingRelease[1]);
    while (menuAnimating) menuStep(keysLevel(2));
    menuStep(keysLevel(2));
    EXPECT_EQ(gameState, StateLoadLevel);
    EXPECT_EQ(currentLevel, 2);
}

// ---- Level-panel tilt.

TEST_F(MenuFixture, PanelTiltsDownIn120FramesAndBackIgnoringEnterMeanwhile) {
    restAt(MenuLevelPanel);
    menuEnterAction();
    EXPECT_TRUE(panelTrigger);
    EXPECT_TRUE(panelBusy);
    for (int frame = 1; frame < menuPanelTiltFrames; ++frame) {
        menuStep(MenuKeys{});
        if (frame == 60) {
            menuEnterAction();  // ignored while tilting
            menuStep(keysD());  // so are A, D and the level keys
            menuStep(keysLevel(1));
            frame += 2;
        }
        ASSERT_TRUE(panelBusy) << "frame " << frame;
    }
    EXPECT_FLOAT_EQ(menuLookAt.y, -29.75f);
    menuStep(MenuKeys{});
    EXPECT_EQ(menuLookAt.y, -30.0f);
    EXPECT_TRUE(panelOut);
    EXPECT_FALSE(panelBusy);
    EXPECT_FALSE(panelTrigger);
    EXPECT_FALSE(menuAnimating);
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_EQ(services.count("shutdownPhysics"), 0);

    menuEnterAction();
    int frames = 0;
    while (panelBusy && frames < 1000) {
        menuStep(MenuKeys{});
        ++frames;
    }
    EXPECT_EQ(frames, menuPanelTiltFrames);
    EXPECT_EQ(menuLookAt.y, 0.0f);
    EXPECT_FALSE(panelOut);
}

TEST_F(MenuFixture, WithThePanelDownTheCameraStillMoves) {
    restAt(MenuLevelPanel);
    menuLookAt.y = -30.0f;
    panelOut = true;
    menuStep(keysA());
    EXPECT_TRUE(menuAnimating);
    EXPECT_EQ(menuLookAt.y, -30.0f);
}

TEST_F(MenuFixture, TiltUpFromALevelLookAtStillEnds) {
    // panelOut set with the look-at already level (not reachable through the
    // menu's own steps): the tilt must not run on forever.
    restAt(MenuLevelPanel);
    panelOut = true;
    menuEnterAction();
    menuStep(MenuKeys{});
    EXPECT_FALSE(panelBusy);
    EXPECT_EQ(menuLookAt.y, 0.0f);
}

// ---- Enter actions.

TEST_F(MenuFixture, EnterAtStartLoadsLevelOneWithoutResettingTheGeometry) {
    currentLevel = 3;
    menuLookAt.y = -30.0f;
    menuEnterAction();
    EXPECT_EQ(gameState, StateLoadLevel);
    EXPECT_EQ(currentLevel, 1);
    EXPECT_EQ(menuLookAt, glm::vec3(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(services.count("shutdownPhysics"), 1);
    EXPECT_EQ(services.count("resetLevelGeometry"), 0);
}

TEST_F(MenuFixture, EnterAtResumeWithoutALevelDoesNothing) {
    restAt(MenuResume);
    menuEnterAction();
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(MenuFixture, EnterAtResumeReturnsToPlayWithTheLevelsLight) {
    menutest::LightOnlyMap map;
    restAt(MenuResume);
    levelActive = true;
    currentMap = &map;
    currentLevel = 2;
    menuLookAt.y = -30.0f;
    menuEnterAction();
    EXPECT_EQ(gameState, StatePlay);
    EXPECT_EQ(lightPosition, map.light);
    EXPECT_EQ(menuLookAt, glm::vec3(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(services.count("shutdownPhysics"), 0);
    // The level's own music starts, then the menu's sounds pause, and the
    // frame clock starts again: the menu's time is no step's time.
    const std::vector<std::string> calls = soundsteps::join(
        soundsteps::join({"playLooped level2Music"}, soundsteps::pauseMenuSounds()), {"restartFrameClock"});
    EXPECT_EQ(services.calls, calls);
}

TEST_F(MenuFixture, EnterAtResumeWithoutALevelObjectKeepsTheLight) {
    restAt(MenuResume);
    levelActive = true;
    currentMap = nullptr;
    const glm::vec3 before = lightPosition;
    menuEnterAction();
    EXPECT_EQ(gameState, StatePlay);
    EXPECT_EQ(lightPosition, before);
}

TEST_F(MenuFixture, EnterDuringAMoveIsIgnored) {
    menuStep(keysA());  // towards the resume stop
    levelActive = true;
    menuEnterAction();
    EXPECT_EQ(gameState, StateMenu);
    restAt(MenuStart);
    menuStep(keysD());
    menuEnterAction();
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_EQ(services.count("shutdownPhysics"), 0);
}

// ---- Music cross-fade and the menu light.

TEST_F(MenuFixture, CrossFadeTakes100FramesAndThenStops) {
    introVolume = 1.0;
    for (int frame = 1; frame <= 99; ++frame) menuStep(MenuKeys{});
    EXPECT_GT(introVolume, 0.0);
    menuStep(MenuKeys{});
    EXPECT_LT(introVolume, 0.0);
    EXPECT_GT(introVolume, -0.011);
    const double settled = introVolume;
    for (int frame = 0; frame < 50; ++frame) menuStep(MenuKeys{});
    EXPECT_EQ(introVolume, settled);
}

TEST_F(MenuFixture, EnterMenuFramePlacesEyeAndLightAndDrawsNothing) {
    gameState = StateEnterMenu;
    eyePosition = glm::vec3(0.0f);
    enterMenuFrame();
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_EQ(eyePosition, menuCameraStops[MenuStart]);
    EXPECT_NEAR(lightPosition.x, 115.85f, 1e-3);
    EXPECT_NEAR(lightPosition.y, -4.2f, 1e-4);
    EXPECT_NEAR(lightPosition.z, 7.6f, 1e-4);
    EXPECT_EQ(services.count("swap"), 0);
    EXPECT_TRUE(services.draws.empty());
}

TEST_F(MenuFixture, MenuLightFollowsTheEyeDuringAMove) {
    // D from the start stop (34.1, -8.2, 4.8) to the panel stop (-6.4, 3.7, -36):
    // after k steps the eye is at start + k/250 of the way, plus 14 sin((k - 1) 3.14 / 250)
    // in y, and the light at (-3.5 (1 - x), y + 4, -2 (1 - z)).
    const struct {
        int steps;
        glm::vec3 light;
    } cases[] = {
        {1, {115.283f, -4.1524f, 7.2736f}},     // eye (33.938, -8.1524, 4.6368)
        {126, {44.408f, 15.7976f, -33.5264f}},  // eye (13.688, 11.7976, -15.7632), top of the arc
        {250, {-25.9f, 7.7f, -74.0f}},          // eye on the panel stop
    };
    int steps = 0;
    for (const auto& c : cases) {
        while (steps < c.steps) {
            menuStep(steps == 0 ? keysD() : MenuKeys{});
            ++steps;
        }
        EXPECT_NEAR(lightPosition.x, c.light.x, 2e-3f) << c.steps;
        EXPECT_NEAR(lightPosition.y, c.light.y, 2e-3f) << c.steps;
        EXPECT_NEAR(lightPosition.z, c.light.z, 2e-3f) << c.steps;
    }
}

// A digit that is no level's number (0, and the one after the last level:
// 4 in the game as shipped) is not a menu key: held, it starts nothing.
TEST_F(MenuFixture, DigitsOfNoLevelStartNothing) {
    services.heldKeys = {'0', '0' + levelCount + 1};
    const MenuKeys keys = pollMenuKeys();
    for (int index = 0; index < levelCount; ++index) EXPECT_FALSE(keys.level[index]) << index;
    for (int frame = 0; frame < 3; ++frame) menuStep(keys);
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_EQ(currentLevel, 1);
    EXPECT_EQ(services.count("shutdownPhysics"), 0);
}

TEST_F(MenuFixture, PollReadsTheFiveMenuKeys) {
    services.heldKeys = {'A', '3'};
    const MenuKeys keys = pollMenuKeys();
    EXPECT_TRUE(keys.a);
    EXPECT_FALSE(keys.d);
    EXPECT_FALSE(keys.level[0]);
    EXPECT_FALSE(keys.level[1]);
    EXPECT_TRUE(keys.level[2]);
}

}  // namespace
