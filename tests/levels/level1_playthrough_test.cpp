// Level 1 played without a window: the real physics world, the real
// generated collision mesh "Common\\Map01\\testK.fbx" read through the model
// loader, Map1, and the pushes a player's keys would issue, stepped at 1/60 s.
// A simple steering controller stands in for the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "core/globals.h"
#include "core/globals/level_flow.h"
#include "level_playthrough.h"
#include "levels/default_map.h"
#include "levels/map1.h"
#include "models/models.h"
#include "physics/physics_world.h"

namespace {

using namespace playthrough;

class Level1Playthrough : public LevelPlaythrough {
protected:
    void SetUp() override { startLevel(1); }
};

// The start pad: the floor's top, then its reach in x and z.
const StartPad kStartPad{0.0f, -13.6f, 12.0f, -8.0f, 8.0f};

TEST_F(Level1Playthrough, ButtonBridgeAndGoal) {
    // The triggers stand where the level put them, 2 above their positions.
    Map1* level = dynamic_cast<Map1*>(currentMap);
    ASSERT_NE(level, nullptr);
    const glm::vec3 triggerCentres[] = {{-14, 0.35f, -60}, {0, -28.5f, 0}, {70, -13, -76}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(level->triggerActors[i], nullptr);
        ASSERT_EQ(level->triggerActors[i]->getNbShapes(), 1u);
        const NxMat34 pose = level->triggerActors[i]->getShapes()[0]->getGlobalPose();
        EXPECT_NEAR(pose.t.x, triggerCentres[i].x, 1e-4f) << i;
        EXPECT_NEAR(pose.t.y, triggerCentres[i].y, 1e-4f) << i;
        EXPECT_NEAR(pose.t.z, triggerCentres[i].z, 1e-4f) << i;
    }

    ASSERT_NO_FATAL_FAILURE(expectBallsSettleOnStartPad(kStartPad));

    NxActor* ball = gforceBall;
    // Round the other two balls, west onto the button spur, south along it,
    // onto the button.
    ASSERT_TRUE(driveTo(ball, {{4, -4.5f}, 3, 1.0f, 600})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{-21, -4.5f}, 8, 1.0f, 600})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{-21, -52}, 9, 1.5f, 900})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{-15.5f, -60}, 4, 0.5f, 600})) << where(ball);

    // Rest on the button until the bridge has slid out: one stay report, so
    // one step of 0.05, per simulation step.
    const auto bridgeOut = [] { return map1Bridge->getGlobalPosition().z >= -24.1f; };
    const int holdStart = frames;
    const float holdStartZ = map1Bridge->getGlobalPosition().z;
    ASSERT_TRUE(driveTo(ball, {{-15.5f, -60}, 2, 0.0f, 1200}, bridgeOut)) << where(ball);
    const float bridgeZ = map1Bridge->getGlobalPosition().z;
    EXPECT_NEAR((bridgeZ - holdStartZ) / 0.05f, frames - holdStart, 2.0f);
    EXPECT_NEAR((bridgeZ - -60.401f) / 0.05f, 727.0f, 1.0f);
    EXPECT_GE(bridgeZ, -24.1f);
    EXPECT_LT(bridgeZ, -24.0f);
    EXPECT_NEAR(map1Models[5]->position.z, bridgeZ - 0.05f, 1e-3f);
    settle(10);  // leaving the button moves nothing more
    EXPECT_EQ(map1Bridge->getGlobalPosition().z, bridgeZ);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);

    // Back north, onto the pad, then south over the bridge.
    ASSERT_TRUE(driveTo(ball, {{-21, -50}, 8, 1.5f, 600})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{-21, 1}, 9, 1.5f, 900})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{-11.35f, 3}, 4, 0.7f, 600})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{-11.35f, -4}, 2, 0.5f, 600})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{-11.35f, -30}, 4, 1.0f, 900})) << where(ball);
    EXPECT_NEAR(position(ball).y, 1.5f - 0.055f, 0.1f) << "on the bridge: " << where(ball);
    // East onto G1, across it, south past the crates, into the pit.
    ASSERT_TRUE(driveTo(ball, {{0, -30}, 4, 1.0f, 600})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{60, -30}, 10, 2.0f, 900})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{70, -52}, 6, 1.5f, 900})) << where(ball);
    driveTo(ball, {{70, -78}, 4, 0.5f, 900});
    for (int i = 0; i < 300 && currentMap->getStatus() == StatusPlaying; ++i) frame();
    EXPECT_EQ(currentMap->getStatus(), StatusWon) << where(ball);
    EXPECT_LT(position(ball).y, -10.0f) << where(ball);
    std::printf("level 1 won after %d frames (%.1f s of play)\n", frames, frames * kFrameSeconds);
}

// The button's stay reports come once per 1/60 s sub-step, so the bridge
// slides 0.05 sixty times a second whatever the frame rate: a second of play
// at 30 and at 60 frames a second moves it the same 3 units.
TEST_F(Level1Playthrough, BridgeSlidesAsFastAtThirtyAsAtSixtyFramesASecond) {
    for (int framesPerSecond : {30, 60}) {
        SCOPED_TRACE(framesPerSecond);
        restartLevel();
        ASSERT_FALSE(HasFatalFailure());
        gforceBall->setGlobalPosition(NxVec3(-15.6f, 1.5f, -60));  // resting on the button, against the curb
        waitForResults();
        const float startZ = map1Bridge->getGlobalPosition().z;
        unsigned subSteps = 0;
        for (int i = 0; i < framesPerSecond; ++i) {
            physicsScene->simulate(1.0f / static_cast<float>(framesPerSecond));
            waitForResults();
            subSteps += nx_testing::lastSubStepCount(*physicsScene);
        }
        EXPECT_EQ(subSteps, 60u);
        EXPECT_NEAR(map1Bridge->getGlobalPosition().z - startZ, 60 * 0.05f, 0.02f);
    }
}

// A ball left on the button holds it: placed there (or tapped towards the
// slot beside it), with no key held, it presses the button for the 12 s and
// more that the bridge needs, the bridge sliding 0.05 at every 1/60 s step
// from -60.401 until its z is no longer below -24.1 (727 steps), and it still
// lies there once the slot beside it is open.
TEST_F(Level1Playthrough, BallLeftOnTheButtonHoldsItUntilTheBridgeIsOut) {
    struct Case {
        const char* name;
        int ball;  // 0 heavy, 1 glowing, 2 sticky
        float radius;
        float x;        // where it is put down, at z -60
        int tapFrames;  // frames of a push towards the slot first
    };
    const Case cases[] = {
        {"heavy, on the button's west half", 0, 1.5f, -15.8f, 0},
        {"heavy, tapped towards the slot", 0, 1.5f, -16.4f, 6},
        {"glowing, on the button", 1, 1.0f, -15.3f, 0},
        {"glowing, tapped towards the slot", 1, 1.0f, -16.0f, 6},
        {"sticky, on the button", 2, 0.5f, -15.0f, 0},
        {"sticky, tapped towards the slot", 2, 0.5f, -15.6f, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartLevel();
        ASSERT_FALSE(HasFatalFailure());
        NxActor* balls[3] = {gforceBall, glowBall, stickyBall};
        NxActor* ball = balls[c.ball];
        // The other two balls out of the way, at rest on the spur's north end.
        int parked = 0;
        for (NxActor* other : balls)
            if (other != ball) other->setGlobalPosition(NxVec3(-26.0f + 4.0f * parked++, 2.0f, 4.0f));
        ball->setGlobalPosition(NxVec3(c.x, c.radius, -60.0f));
        const float startZ = map1Bridge->getGlobalPosition().z;
        ASSERT_EQ(startZ, -60.401f);
        // The step pending when the ball was put down reports nothing yet.
        frame(ball, glm::vec2(c.tapFrames > 0 ? 1.0f : 0.0f, 0.0f));
        for (int i = 1; i < c.tapFrames; ++i) frame(ball, glm::vec2(1.0f, 0.0f));
        // Hands off for 12 s: every step moves the bridge on.
        int stillSteps = 0;
        float lastZ = map1Bridge->getGlobalPosition().z;
        for (int i = 0; i < 720; ++i) {
            frame();
            const float z = map1Bridge->getGlobalPosition().z;
            if (!(z > lastZ)) ++stillSteps;
            lastZ = z;
        }
        EXPECT_EQ(stillSteps, 0) << where(ball);
        EXPECT_NEAR(lastZ, -60.401f + (720 + std::max(c.tapFrames, 1) - 1) * 0.05f, 0.01f) << where(ball);
        // On to the end of the bridge's travel, and as long again with the
        // slot beside the button open.
        settle(720);
        EXPECT_GE(map1Bridge->getGlobalPosition().z, -24.1f);
        EXPECT_LT(map1Bridge->getGlobalPosition().z, -24.05f);
        const glm::vec3 p = position(ball);
        EXPECT_NEAR(p.y, c.radius, 0.05f) << where(ball);
        EXPECT_LT(p.x, -13.6f) << where(ball);
        EXPECT_NEAR(p.z, -60.0f, 1.5f) << where(ball);
        EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    }
}

// The button spur is railed where a ball has no business leaving it: the
// heavy ball sent at a run at its west, north and south edges stays on it.
TEST_F(Level1Playthrough, SpurEdgesAreRailed) {
    struct Case {
        const char* name;
        glm::vec2 from, direction;
    };
    const Case cases[] = {
        {"west edge", {-18.0f, -30.0f}, {-1.0f, 0.0f}},
        {"west edge by the start pad", {-16.0f, 2.0f}, {-1.0f, 0.0f}},
        {"north edge", {-22.0f, -10.0f}, {0.0f, 1.0f}},
        {"south edge", {-22.0f, -50.0f}, {0.0f, -1.0f}},
        {"south-west corner", {-20.0f, -56.0f}, {-0.7f, -0.7f}},
        {"east edge, north of the button", {-22.0f, -30.0f}, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartLevel();
        ASSERT_FALSE(HasFatalFailure());
        map1Bridge->setGlobalPosition(
            NxVec3(-11.35f, -0.305f, -24.051f));  // slid out: the slot beside the spur is open
        gforceBall->setGlobalPosition(NxVec3(c.from.x, 1.5f, c.from.y));
        // A 2 s run (some 12 units/s), then 3 s to come to rest.
        for (int i = 0; i < 120; ++i) frame(gforceBall, c.direction);
        settle(180);
        EXPECT_EQ(currentMap->getStatus(), StatusPlaying) << where(gforceBall);
        const glm::vec3 p = position(gforceBall);
        EXPECT_NEAR(p.y, 1.5f, 0.05f) << where(gforceBall);
        EXPECT_GT(p.x, -30.0f);
        EXPECT_LT(p.x, -13.6f);
        EXPECT_GT(p.z, -66.0f);
        EXPECT_LT(p.z, 8.0f);
    }
}

// Into the slid-out bridge from the start pad: a ball rolling south a little
// off the bridge's line slides past the ends of the curb and of the pad's
// south rail onto the bridge, about as soon as one on the line, instead of
// catching on them.
TEST_F(Level1Playthrough, BallRollingOntoTheBridgeOffItsLineSlidesOn) {
    // Frames from the end of a push (up to 3 units/s southwards) to z -11 (past the ends).
    const auto framesToTheBridge = [this](float x) {
        restartLevel();
        map1Bridge->setGlobalPosition(NxVec3(-11.35f, -0.305f, -24.051f));
        gforceBall->setGlobalPosition(NxVec3(x, 1.5f, 0.0f));
        for (int i = 0; i < 90 && velocity(gforceBall).z > -3.0f; ++i) frame(gforceBall, glm::vec2(0.0f, -1.0f));
        int count = 0;
        while (count < 600 && position(gforceBall).z > -11.0f) {
            frame();
            ++count;
        }
        EXPECT_NEAR(position(gforceBall).y, 1.5f - 0.055f, 0.1f) << "on the bridge: " << where(gforceBall);
        EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
        return count;
    };
    const int onTheLine = framesToTheBridge(-11.35f);
    ASSERT_LT(onTheLine, 600);
    for (float x : {-12.3f, -10.5f}) {
        SCOPED_TRACE(x);
        EXPECT_LT(framesToTheBridge(x), onTheLine * 5 / 4) << "held up at the slot's end: " << where(gforceBall);
    }
}

TEST_F(Level1Playthrough, RollingOffTheEdgeFallsAndRestartRebuilds) {
    settle(120);
    ASSERT_EQ(currentMap->getStatus(), StatusPlaying);
    // Off the start pad through the bridge gap, into the empty slot.
    ASSERT_TRUE(driveTo(gforceBall, {{4, -4.5f}, 3, 1.0f, 600})) << where(gforceBall);
    ASSERT_TRUE(driveTo(gforceBall, {{-11.35f, -4.5f}, 4, 0.7f, 600})) << where(gforceBall);
    driveTo(gforceBall, {{-11.35f, -30}, 4, 0.5f, 600}, [] { return currentMap->getStatus() != StatusPlaying; });
    EXPECT_EQ(currentMap->getStatus(), StatusFell) << where(gforceBall);
    EXPECT_LT(position(gforceBall).y, -20.0f);

    // The game's reaction: physics down and up again on the same level object.
    Map1* level = dynamic_cast<Map1*>(currentMap);
    ASSERT_NE(level, nullptr);
    const std::vector<Sphere*> models = currentMap->getModels();
    restartLevel();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    EXPECT_EQ(currentMap->getModels(), models);
    ASSERT_NE(map1Bridge, nullptr);
    EXPECT_EQ(map1Bridge->getGlobalPosition().z, -60.401f);
    EXPECT_EQ(map1Models[5]->position, glm::vec3(-11.35f, -0.305f, -60.401f));
    settle(60);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    expectOnStartPad(kStartPad, gforceBall, 1.5f);
}

// The collision mesh as the loader delivers it: whole triangles, closed
// solids (every directed edge has its reverse), each solid facing outwards
// (positive signed volume) except the enclosure, which faces inwards, and
// everything within |x|, |z| < 500.
TEST_F(Level1Playthrough, CollisionMeshIsClosedSlabsInsideAnEnclosure) {
    expectClosedSlabsInsideAnEnclosure(-29.5f);  // the fall trigger's box reaches down to y -29.5
}

// The camera's obstacle ray hits something from every place of the level in
// every direction the orbit camera can take (pitch -20..80 degrees).
TEST_F(Level1Playthrough, CameraRayAlwaysHitsSomething) {
    const std::vector<glm::vec3> places = {{6, 1.5f, 4},    {-25, 1.5f, 4},  {-15.5f, 1.5f, -60}, {-11.35f, 1.5f, -30},
                                           {30, 1.5f, -30}, {78, 1.5f, -88}, {0, 1.5f, -88},      {70, -12.5f, -76}};
    EXPECT_EQ(countCameraRayMisses(places, 300.0f), 0);
}

}  // namespace
