// The level-start and play frames: the order of their calls, the passes
// drawn, and the level flow (restart, next level, end picture, menu).
#include <cmath>
#include <deque>
#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "core/frame_loop.h"
#include "core/states.h"
#include "fakes.h"
#include "render/renderer.h"

namespace qvtest {
namespace {

class PlayFrameTest : public CoreFixture {};

struct PassCase {
    const char* name;
    bool glowModeBefore;
    bool spaceHeld;
    bool glowingBallCurrent;
    int expectedActorPasses;
    int expectedGlowFaces;
};

class PlayFramePasses : public CoreFixture, public ::testing::WithParamInterface<PassCase> {};

TEST_P(PlayFramePasses, OrderOfCallsAndNumberOfActorPasses) {
    const PassCase& c = GetParam();
    glowMode = c.glowModeBefore;
    if (c.glowingBallCurrent) currentBall = glowBall;
    services.heldKeys = {'W'};
    if (c.spaceHeld) services.heldKeys.insert(GLFW_KEY_SPACE);

    playFrame();

    EXPECT_EQ(services.countPrefix("drawAllActors"), c.expectedActorPasses);
    EXPECT_EQ(services.countPrefix("updateGlowShadowMatrix"), c.expectedGlowFaces);

    const int wait = services.first("wait");
    const int step = services.first("step");
    ASSERT_GE(wait, 0);
    EXPECT_EQ(step, wait + 1);
    EXPECT_EQ(services.count("wait"), 1);
    // Every push (W, and the pull of the heavy ball) and every glow face goes
    // in before the wait, so it acts in the step this frame starts.
    ASSERT_FALSE(services.all("push").empty());
    for (int i : services.all("push")) EXPECT_LT(i, wait);
    for (int i : services.all("updateGlowShadowMatrix")) EXPECT_LT(i, wait);
    // All scene drawing after the step, beginning with the main shadow pass.
    const int mainShadowPass = services.first("drawAllActors " + std::to_string(PassShadow));
    EXPECT_GT(mainShadowPass, step);
    // The frame's actor draws are gathered once, after the step and before
    // its first pass draws; then the passes draw in their order.
    const std::vector<int> gathers = services.all("gatherFrameDraws");
    ASSERT_EQ(gathers.size(), 1u);
    EXPECT_GT(gathers[0], step);
    EXPECT_LT(gathers[0], mainShadowPass);
    EXPECT_EQ(services.calls.at(size_t(gathers[0])), glowMode ? "gatherFrameDraws glow" : "gatherFrameDraws");
    std::vector<int> drawn;
    for (int i = gathers[0]; i < int(services.calls.size()); ++i)
        if (services.calls[size_t(i)].rfind("drawAllActors ", 0) == 0)
            drawn.push_back(std::stoi(services.calls[size_t(i)].substr(14)));
    const std::vector<int> expectedPasses =
        glowMode ? std::vector<int>{PassShadow, PassRay, PassLit} : std::vector<int>{PassShadow, PassLit};
    EXPECT_EQ(drawn, expectedPasses);

    // The swap, then the camera for the next frame, then two status queries.
    const int swap = services.first("swap");
    EXPECT_EQ(services.calls.at(swap + 1), "camera 1024 768");
    EXPECT_EQ(services.calls.at(swap - 1), "flush");
    EXPECT_EQ(services.calls.at(swap - 2), "reportGlError");
    const std::vector<int> statusCalls = services.all("status");
    ASSERT_EQ(statusCalls.size(), 2u);
    EXPECT_GT(statusCalls[0], swap + 1);
    EXPECT_EQ(gameState, StatePlay);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayFramePasses,
                         ::testing::Values(PassCase{"NoGlow", false, false, false, 2, 0},
                                           PassCase{"GlowOn", true, false, false, 3, 0},
                                           PassCase{"SpaceWithGlowingBall", false, true, true, 9, 6},
                                           PassCase{"SpaceWithHeavyBall", false, true, false, 2, 0}),
                         [](const ::testing::TestParamInfo<PassCase>& info) { return info.param.name; });

TEST_F(PlayFrameTest, PassesRunInOrderWithTheirTargets) {
    glowMode = true;
    playFrame();
    const auto& calls = services.calls;
    auto at = [&](const std::string& call) { return services.first(call); };
    const int shadow = at("drawAllActors " + std::to_string(PassShadow));
    const int ray = at("drawAllActors " + std::to_string(PassRay));
    const int lit = at("drawAllActors " + std::to_string(PassLit));
    const int overlay = at("drawMesh " + std::to_string(PassRayOverlay));
    ASSERT_TRUE(shadow >= 0 && ray >= 0 && lit >= 0 && overlay >= 0);
    EXPECT_LT(shadow, ray);
    EXPECT_LT(ray, lit);
    EXPECT_LT(lit, overlay);
    EXPECT_EQ(calls.at(shadow + 1), "updateShadowMatrix");
    EXPECT_EQ(calls.at(shadow + 2), "polygonOffset off");
    EXPECT_EQ(calls.at(ray + 1), "bindTexture 3 " + std::to_string(rayTexture));
    EXPECT_EQ(calls.at(lit - 1), "bindTexture 7 " + std::to_string(shadowTexture) + " linear");
    EXPECT_EQ(calls.at(overlay - 1), "additiveBlend on");
    EXPECT_EQ(calls.at(overlay + 1), "additiveBlend off");
    // The main light looks from lightPosition at the level's target (up +x).
    const glm::mat4 expectedLightView = glm::lookAt(lightPosition, map.lightTarget, glm::vec3(1, 0, 0));
    EXPECT_EQ(lightViewMatrix, expectedLightView);
    // The overlay's screen quad is put back: the camera matrices are unchanged.
    EXPECT_EQ(modelMatrix, glm::mat4(1.0f));

    // Render targets leave the texture units, in this order, before the swap.
    const int swap = services.first("swap");
    const char* expectedUnbind[7] = {"bindTexture 10 0", "bindTexture 11 0", "bindTexture 12 0", "bindTexture 13 0",
                                     "bindTexture 14 0", "bindTexture 9 0",  "bindTexture 3 0"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(calls.at(swap - 9 + i), expectedUnbind[i]);
}

// Render-target names the passes must tell apart (the fakes leave them 0).
class TargetNames {
public:
    TargetNames() {
        shadowFbo = 41;
        shadowTexture = 42;
        rayFbo = 43;
        rayTexture = 44;
    }
    ~TargetNames() { shadowFbo = shadowTexture = rayFbo = rayTexture = 0; }
};

// Steps 6 to 8 with the glow light on: each actor pass draws into its own
// target, bound, sized and cleared before it draws, with the colour writes
// and the culled side its kind needs; each sampler then reads its unit.
TEST_F(PlayFrameTest, EachPassDrawsIntoItsOwnTargetAndEachSamplerReadsItsUnit) {
    TargetNames targets;
    glowMode = true;
    playFrame();
    const auto& calls = services.calls;
    // The last call before `before` that starts with prefix; -1 for none.
    auto lastBefore = [&](int before, const std::string& prefix) {
        for (int i = before - 1; i >= 0; --i)
            if (calls[size_t(i)].rfind(prefix, 0) == 0) return i;
        return -1;
    };
    auto clearIndex = [&](int call) {  // which clear a "clear ..." call was
        int n = 0;
        for (int i = 0; i < call; ++i) n += calls[size_t(i)].rfind("clear", 0) == 0;
        return size_t(n);
    };
    struct PassTarget {
        int pass;
        unsigned framebuffer;
        int width, height;
        bool depthOnly;
    };
    const PassTarget passes[] = {{PassShadow, 41, shadowMapSize, shadowMapSize, true},
                                 {PassRay, 43, lightShaftImageSize, lightShaftImageSize, false},
                                 {PassLit, 0, gameWindowWidth, gameWindowHeight, false}};
    int previousDraw = -1;
    for (const PassTarget& p : passes) {
        SCOPED_TRACE("pass " + std::to_string(p.pass));
        const int draw = services.first("drawAllActors " + std::to_string(p.pass));
        ASSERT_GT(draw, previousDraw);
        const int bind = lastBefore(draw, "bindFramebuffer ");
        ASSERT_GT(bind, previousDraw) << "bound after the previous pass drew";
        EXPECT_EQ(calls[size_t(bind)], "bindFramebuffer " + std::to_string(p.framebuffer));
        const int viewport = lastBefore(draw, "viewport ");
        EXPECT_GT(viewport, previousDraw);
        EXPECT_EQ(calls.at(size_t(viewport)),
                  "viewport 0 0 " + std::to_string(p.width) + " " + std::to_string(p.height));
        const int clear = lastBefore(draw, "clear");
        ASSERT_GT(clear, bind);
        EXPECT_EQ(calls[size_t(clear)], p.depthOnly ? "clear depth" : "clear color depth");
        ASSERT_LT(clearIndex(clear), services.clearedTargets.size());
        const auto& cleared = services.clearedTargets[clearIndex(clear)];
        EXPECT_EQ(cleared.framebuffer, p.framebuffer);
        EXPECT_EQ(cleared.width, p.width);
        EXPECT_EQ(cleared.height, p.height);
        EXPECT_EQ(calls.at(size_t(lastBefore(draw, "colorMask "))), p.depthOnly ? "colorMask off" : "colorMask on");
        EXPECT_EQ(calls.at(size_t(lastBefore(draw, "cull "))), p.depthOnly ? "cull front" : "cull back");
        previousDraw = draw;
    }
    // The lit pass reads the main shadow map (linearly filtered) on its
    // unit, and the overlay the light-shaft image on its own.
    const int lit = services.first("drawAllActors " + std::to_string(PassLit));
    EXPECT_EQ(calls.at(size_t(lastBefore(lit, "bindTexture " + std::to_string(UnitShadowMap) + " "))),
              "bindTexture " + std::to_string(UnitShadowMap) + " 42 linear");
    const int overlay = services.first("drawMesh " + std::to_string(PassRayOverlay));
    ASSERT_GT(overlay, lit);
    const int rayBinding = lastBefore(overlay, "bindTexture " + std::to_string(UnitLightShaft) + " ");
    EXPECT_GT(rayBinding, services.first("drawAllActors " + std::to_string(PassRay)));
    EXPECT_EQ(calls.at(size_t(rayBinding)), "bindTexture " + std::to_string(UnitLightShaft) + " 44");
}

TEST_F(PlayFrameTest, BallPositionIsReadAtTheEndOfTheFrame) {
    currentBall = stickyBall;
    sticky.position = NxVec3(7, 2, -3);
    playFrame();
    EXPECT_EQ(ballPosition, glm::vec3(7, 2, -3));
}

TEST_F(PlayFrameTest, FallRestartsPhysicsAndEndsTheGlow) {
    glowMode = true;
    currentBall = glowBall;
    services.statuses = {StatusFell, StatusPlaying};
    playFrame();
    const int camera = services.first("camera 1024 768");
    const int shutdown = services.first("shutdownPhysics");
    EXPECT_GT(shutdown, camera);
    EXPECT_EQ(services.calls.at(shutdown + 1), "initPhysics");
    EXPECT_FALSE(glowMode);
    EXPECT_EQ(gameState, StatePlay);
    EXPECT_EQ(currentBall, gforceBall);
    EXPECT_EQ(services.count("status"), 2);
    EXPECT_EQ(physicsScene, &scene);
}

TEST_F(PlayFrameTest, RestartKeyRebuildsPhysicsBeforeThePushesAndKeepsTheGlow) {
    glowMode = true;
    services.heldKeys = {'R', 'W'};
    playFrame();
    EXPECT_EQ(services.calls.at(0), "shutdownPhysics");
    EXPECT_EQ(services.calls.at(1), "initPhysics");
    EXPECT_LT(services.first("initPhysics"), services.first("push"));
    EXPECT_TRUE(glowMode);
    EXPECT_EQ(gameState, StatePlay);
}

TEST_F(PlayFrameTest, WinInLevelOneMovesToTheNextLevel) {
    glowMode = true;
    services.statuses = {StatusPlaying, StatusWon};
    playFrame();
    EXPECT_EQ(gameState, StateLoadLevel);
    EXPECT_EQ(currentLevel, 2);
    EXPECT_FALSE(glowMode);
    const int shutdown = services.last("shutdownPhysics");
    const int reset = services.first("resetLevelGeometry");
    ASSERT_GE(shutdown, 0);
    EXPECT_GT(reset, shutdown);
    const int pause = services.first("pause level1Music");
    EXPECT_GT(pause, reset);
    EXPECT_TRUE(services.endsWith(soundsteps::pauseLevelMusic()));
    EXPECT_EQ(physicsScene, nullptr);
}

TEST_F(PlayFrameTest, WinInTheLastLevelShowsTheEndPictureForFiveSecondsThenTheMenu) {
    currentLevel = lastLevel().number;
    services.statuses = {StatusPlaying, StatusWon};
    services.secondsPerSwap = 1.0;
    playFrame();
    EXPECT_EQ(services.count("drawMesh " + std::to_string(PassPicture)), 5);
    EXPECT_EQ(services.count("bindTexture 0 " + std::to_string(endPicture)), 5);
    EXPECT_EQ(services.count("swap"), 6);  // the play frame's own and five pictures
    EXPECT_EQ(services.count("camera 1024 768"), 1);
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_EQ(menuSelection, MenuResume);
    EXPECT_EQ(eyePosition, menuCameraStops[MenuResume]);
    EXPECT_EQ(currentLevel, lastLevel().number);
    // The level musics pause before the first picture (after the frame's own
    // swap), and again on the change to the menu.
    EXPECT_LT(services.first("pause level1Music"), services.all("swap").at(1));
    EXPECT_TRUE(services.endsWith(soundsteps::changeToMenu()));
    // The level and its physics stay for the menu's resume.
    EXPECT_EQ(physicsScene, &scene);
    EXPECT_EQ(services.count("shutdownPhysics"), 0);
    EXPECT_EQ(projectionMatrix, glm::mat4(1.0f));  // screen-quad matrices put back
}

TEST_F(PlayFrameTest, MenuKeyGoesToTheResumeStopWithTheLevelKept) {
    services.heldKeys = {'M'};
    panelOut = true;
    menuAnimating = true;
    playFrame();
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_EQ(menuSelection, MenuResume);
    EXPECT_FALSE(panelOut);
    EXPECT_FALSE(menuAnimating);
    EXPECT_EQ(eyePosition, menuCameraStops[MenuResume]);
    const int pause = services.first("pause level1Music");
    EXPECT_GT(pause, services.first("camera 1024 768"));
    EXPECT_TRUE(services.runAt(pause, soundsteps::changeToMenu()));
    EXPECT_EQ(physicsScene, &scene);
    EXPECT_TRUE(levelActive);
}

TEST_F(PlayFrameTest, WithoutAPhysicsSceneItSaysSoAndReturnsToTheMenu) {
    physicsScene = nullptr;
    services.heldKeys = {'W', '2', GLFW_KEY_SPACE};
    ::testing::internal::CaptureStdout();
    playFrame();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("No physics scene"), std::string::npos);
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_EQ(services.countPrefix("drawAllActors"), 0);
    EXPECT_EQ(services.count("push"), 0);
    EXPECT_EQ(services.count("wait"), 0);
    EXPECT_TRUE(heavy.forces.empty());
}

TEST_F(PlayFrameTest, AFailedRestartReturnsToTheMenuBeforeAnythingIsSteeredOrDrawn) {
    services.heldKeys = {'R', 'W'};
    services.sceneAfterInit = nullptr;
    ::testing::internal::CaptureStdout();
    playFrame();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("No physics scene"), std::string::npos);
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_EQ(services.count("push"), 0);
    EXPECT_EQ(services.countPrefix("drawAllActors"), 0);
}

// A physics start whose level mesh the engine refused (one non-finite vertex
// is enough) leaves a floorless level: whichever start it was, one line and
// the menu, before anything is steered or drawn, and no endless restarts.
TEST_F(PlayFrameTest, APhysicsStartWithoutTheLevelMeshSaysSoOnceAndReturnsToTheMenu) {
    struct Case {
        const char* name;
        std::set<int> keys;
        std::deque<int> statuses;
        bool loadFrame;
    };
    const Case cases[] = {
        {"level start", {}, {}, true},
        {"restart key", {'R', 'W'}, {}, false},
        {"fall restart", {}, {StatusFell, StatusFell}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.calls.clear();
        services.heldKeys = c.keys;
        services.statuses = c.statuses;
        services.meshAfterInit = nullptr;
        gameState = c.loadFrame ? StateLoadLevel : StatePlay;
        levelActive = !c.loadFrame;
        ::testing::internal::CaptureStdout();
        if (c.loadFrame)
            loadLevelFrame();
        else
            playFrame();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "No collision mesh for level 1: back to the menu.\n");
        EXPECT_EQ(gameState, StateMenu);
        EXPECT_EQ(services.count("initPhysics"), 1);
        EXPECT_TRUE(services.endsWith(soundsteps::changeToMenu()));
        EXPECT_EQ(services.count("push"), 0);
        EXPECT_EQ(levelActive, !c.loadFrame);  // a failed start makes nothing resumable
        // Resuming that level later finds it still unplayable, and says so again.
        if (!c.loadFrame) {
            services.calls.clear();
            gameState = StatePlay;
            ::testing::internal::CaptureStdout();
            playFrame();
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), out);
            EXPECT_EQ(services.countPrefix("drawAllActors"), 0);
        }
        services.meshAfterInit = &levelMesh;
        levelMeshActor = &levelMesh;
        physicsScene = &scene;
    }
}

TEST_F(PlayFrameTest, ZeroHorizontalCameraOffsetSkipsThePushWithoutNaN) {
    cameraOffset = glm::vec3(0.0f, 5.0f, 0.0f);
    services.heldKeys = {'W', 'D'};
    playFrame();
    EXPECT_EQ(services.count("push"), 0);
    EXPECT_TRUE(heavy.forces.empty());
}

// ---- Level start.

class LoadLevelTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        gameState = StateLoadLevel;
        levelActive = false;
        introVolume = 0.25;
        physicsScene = nullptr;
        currentBall = nullptr;
        for (int index = 0; index < levelCount; ++index) levelPictures[index] = 101 + index;
    }
    void TearDown() override {
        for (unsigned& picture : levelPictures) picture = 0;
        CoreFixture::TearDown();
    }
};

TEST_F(LoadLevelTest, EachLevelShowsItsOwnPicture) {
    // Each level its own picture ("lvl1" for level 1...); any other number
    // the last level's.
    struct Case {
        int level;
        unsigned picture;
    };
    std::vector<Case> cases;
    for (int index = 0; index < levelCount; ++index) cases.push_back({levelTable[index].number, 101u + index});
    cases.push_back({levelCount + 1, 100u + levelCount});
    cases.push_back({0, 100u + levelCount});
    for (const Case& c : cases) {
        services.calls.clear();
        gameState = StateLoadLevel;
        currentLevel = c.level;
        loadLevelFrame();
        EXPECT_EQ(services.all("bindTexture 0 ").size(), 1u) << "level " << c.level;
        EXPECT_EQ(services.count("bindTexture 0 " + std::to_string(c.picture)), 1) << "level " << c.level;
    }
}

TEST_F(LoadLevelTest, ShowsThePictureThenBuildsTheLevelAndEntersPlay) {
    currentLevel = 2;
    loadLevelFrame();
    // The menu's sounds pause, the level's music starts looping, then its picture.
    const std::vector<std::string> expected =
        soundsteps::join(soundsteps::pauseMenuSounds(),
                         {"playLooped level2Music", "bindFramebuffer 0", "viewport 0 0 1024 768", "colorMask on",
                          "clear color depth", "cull back", "bindTexture 0 " + std::to_string(levelPictures[1]),
                          "drawMesh " + std::to_string(PassPicture), "swap", "createLevelMap", "initPhysics"});
    EXPECT_EQ(services.calls, expected);
    EXPECT_EQ(gameState, StatePlay);
    EXPECT_TRUE(levelActive);
    EXPECT_EQ(introVolume, 1.0);
    EXPECT_EQ(lightPosition, map.lightPosition);
    EXPECT_EQ(currentBall, gforceBall);
    EXPECT_EQ(drawColor, glm::vec4(1.0f));
    EXPECT_EQ(projectionMatrix, glm::mat4(1.0f));
}

TEST_F(LoadLevelTest, PhysicsStartFailureSaysSoAndGoesBackToTheMenu) {
    services.sceneAfterInit = nullptr;
    ::testing::internal::CaptureStdout();
    loadLevelFrame();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "No physics scene for level 1: back to the menu.\n");
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_FALSE(levelActive);
    EXPECT_TRUE(services.endsWith(soundsteps::changeToMenu()));
}

// ---- Screen quad.

// A level key held in the menu for 1.5 s (90 frames), then released: the
// menu frame that sees it hands over to the load frame, which shows the
// level's picture once and builds the level; every later frame, with the
// key still held (it now chooses the sticky ball), is a play frame. Played
// through the game's own frame dispatch, from a menu with no level yet and
// from a menu over a level left with M.
TEST_F(PlayFrameTest, ALevelKeyHeldAcrossTheChangeIntoPlayStartsTheLevelOnce) {
    const StateFrames frames = {introFrame, enterMenuFrame, menuFrame, loadLevelFrame, playFrame};
    const unsigned endBefore = endPicture;
    for (int index = 0; index < levelCount; ++index) levelPictures[index] = 101 + index;
    endPicture = 199;
    for (bool levelBefore : {false, true}) {
        SCOPED_TRACE(levelBefore ? "over a level left with M" : "no level yet");
        services.calls.clear();
        services.secondsPerSwap = 1.0 / 60.0;
        currentLevel = 1;
        levelActive = levelBefore;
        physicsScene = levelBefore ? &scene : nullptr;
        currentBall = levelBefore ? gforceBall : nullptr;
        gameState = StateMenu;
        menuSelection = MenuLevelPanel;
        eyePosition = menuCameraStops[MenuLevelPanel];

        std::vector<int> states;
        services.heldKeys = {'3'};
        for (int frame = 0; frame < 120; ++frame) {
            if (frame == 90) services.heldKeys.clear();
            states.push_back(gameState);
            ::testing::internal::CaptureStdout();
            dispatchGameState(frames);
            ::testing::internal::GetCapturedStdout();
        }

        // One menu frame, one load frame, then play to the end.
        ASSERT_EQ(states[0], StateMenu);
        EXPECT_EQ(states[1], StateLoadLevel);
        for (size_t frame = 2; frame < states.size(); ++frame) EXPECT_EQ(states[frame], StatePlay) << "frame " << frame;
        EXPECT_EQ(gameState, StatePlay);
        EXPECT_EQ(currentLevel, 3);
        EXPECT_EQ(services.count("createLevelMap"), 1);
        EXPECT_EQ(services.count("initPhysics"), 1);
        // The picture once, swapped before the level is built and before the
        // first play frame draws anything.
        const std::vector<int> picture = services.all("bindTexture 0 103");
        ASSERT_EQ(picture.size(), 1u);
        EXPECT_EQ(services.all("bindTexture 0 ").size(), 1u);
        EXPECT_EQ(services.calls.at(picture[0] + 2), "swap");
        EXPECT_LT(picture[0], services.first("createLevelMap"));
        EXPECT_LT(picture[0], services.first("drawAllActors " + std::to_string(PassLit)));
        EXPECT_EQ(services.count("drawAllActors " + std::to_string(PassLit)), 118);
        EXPECT_EQ(currentBall, stickyBall);
    }
    for (unsigned& picture : levelPictures) picture = 0;
    endPicture = endBefore;
}

// A level whose start is refused (here its collision mesh) goes back to the
// menu, where its key may still be held: a 0.3 s press at 60 frames a
// second starts it once, not once per frame. Released and pressed again, it
// starts again; another level's key is not held back. Played through the
// game's own frame dispatch.
TEST_F(PlayFrameTest, ALevelRefusedAtItsStartStartsAgainOnlyAfterItsKeyWasReleased) {
    const StateFrames frames = {introFrame, enterMenuFrame, menuFrame, loadLevelFrame, playFrame};
    services.meshAfterInit = nullptr;
    physicsScene = nullptr;
    currentBall = nullptr;
    levelActive = false;
    gameState = StateMenu;
    menuSelection = MenuStart;
    eyePosition = menuCameraStops[MenuStart];
    auto press = [&](std::set<int> keys, int frameCount) {
        services.heldKeys = std::move(keys);
        for (int frame = 0; frame < frameCount; ++frame) {
            ::testing::internal::CaptureStdout();
            dispatchGameState(frames);
            ::testing::internal::GetCapturedStdout();
        }
    };
    press({'1'}, 18);
    EXPECT_EQ(services.count("createLevelMap"), 1);
    EXPECT_EQ(gameState, StateMenu);
    EXPECT_EQ(currentLevel, 1);

    press({}, 1);
    press({'1'}, 18);
    EXPECT_EQ(services.count("createLevelMap"), 2);

    // Held on, level 1 waits; level 2's key works meanwhile (and its own
    // refusal then holds its key back in turn).
    press({'1', '2'}, 18);
    EXPECT_EQ(services.count("createLevelMap"), 3);
    EXPECT_EQ(currentLevel, 2);
    EXPECT_EQ(gameState, StateMenu);

    press({}, 1);
    press({'1'}, 18);
    EXPECT_EQ(services.count("createLevelMap"), 4);
    EXPECT_EQ(currentLevel, 1);
}

TEST_F(PlayFrameTest, ScreenQuadMapsTheQuadOntoTheWholeScreenAndIsPutBack) {
    projectionMatrix = glm::mat4(2.0f);
    viewMatrix = glm::mat4(3.0f);
    setUpScreenQuad();
    const glm::mat4 mvp = projectionMatrix * viewMatrix * modelMatrix;
    // Quad space x runs across the screen (1000 x 0.512 = 512), z down it.
    const glm::vec4 corner = mvp * glm::vec4(0.512f, 0.0f, -0.384f, 1.0f);
    EXPECT_NEAR(corner.x / corner.w, 1.0f, 1e-4f);
    EXPECT_NEAR(corner.y / corner.w, 1.0f, 1e-4f);
    const glm::vec4 centre = mvp * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_GT(centre.z / centre.w, -1.0f);  // inside the depth range
    EXPECT_LT(centre.z / centre.w, 1.0f);
    // Without the translation only the scale and rotation are applied.
    restoreScreenQuad();
    setUpScreenQuad(false);
    EXPECT_EQ(modelMatrix[3], glm::vec4(0, 0, 0, 1));
    restoreScreenQuad();
    EXPECT_EQ(projectionMatrix, glm::mat4(2.0f));
    EXPECT_EQ(viewMatrix, glm::mat4(3.0f));
    EXPECT_EQ(modelMatrix, glm::mat4(1.0f));
}

}  // namespace
}  // namespace qvtest
