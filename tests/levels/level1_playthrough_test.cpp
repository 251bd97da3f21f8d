// Level 1 played without a window: the real physics world, the real
// generated collision mesh "Common\\Map01\\testK.fbx" read through the model
// loader, Map1, and the pushes a player's keys would issue, stepped at 1/60 s.
// A simple steering controller stands in for the player.
#include <gtest/gtest.h>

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
        gforceBall->setGlobalPosition(NxVec3(-14, 1.5f, -60));  // resting on the button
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
