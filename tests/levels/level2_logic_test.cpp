// Level 2's machinery on the fake scene: the platform pair, the see-saw, the
// lift, the wall, the bridge and the roller, and the models that follow them,
// against worked numbers (limits, step counts, positions), and what init
// builds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fake_physics.h"
#include "levels/default_map.h"
#include "levels/map2.h"
#include "models/sphere.h"
#include "platform/window/window.h"

namespace {

// One step of the drawn movers with the game's clock at seconds (it stays
// there until the test's end or the next step).
void moveAt(double seconds) {
    glfw2::setTimeSourceForTesting([seconds] { return seconds; });
    advanceMap2Movers();
}

class Level2Test : public ::testing::Test {
protected:
    void SetUp() override {
        map = new Map2();
        map->init(&scene, &ball);
    }
    void TearDown() override {
        delete map;
        glfw2::setTimeSourceForTesting(nullptr);
    }
    void stay(const char* namePointer, int times = 1) {
        trigger.name = namePointer;
        for (int i = 0; i < times; ++i) map2TriggerCallback.handleTrigger(trigger.shape, other.shape, NxTriggerStay);
    }
    static float y(NxActor* actor) { return actor->getGlobalPosition().y; }

    FakeScene scene;
    FakeActor ball, trigger, other;
    Map2* map = nullptr;
};

TEST_F(Level2Test, InitBuildsTriggersAndMovingPartsInOrder) {
    ASSERT_EQ(scene.recorded.size(), 15u);
    const glm::vec3 button(1.5f, 0.2f, 1.5f);
    expectActors(scene, 0,
                 {
                     {{48, -1.8f, -49}, button, triggerActorName},
                     {{48, -1.8f, -43}, button, triggerActor2Name},
                     {{72.643f, -1.8f, -6.748f}, button, triggerActor3Name},
                     {{-56.624f, -1.8f, -20.566f}, button, triggerActor4Name},
                     {{37.9f, -1.8f, -94}, button, triggerActor5Name},
                     {{38, -2.5f, -122}, {4.45f, 0.5f, 14}, triggerActor6Name},
                     {{0, 8, -288.854f}, {10, 10, 10}, triggerActor7Name},
                     {{0, -150, 0}, {500, 1, 500}, triggerActor8Name},
                     {{1.521f, -3.152f, -57.08f}, {14.0045f, 3.041f, 5.426f}, hiddenActorName},     // platform B
                     {{29.519f, -9.173f, -57.08f}, {14.0045f, 3.041f, 5.426f}, hiddenActorName},    // platform A
                     {{-18.096f, -9.152f, -65.625f}, {5.431f, 3.041f, 14.0045f}, hiddenActorName},  // platform C
                     {{0, -7.64f, -7.38f}, {3.309f, 1.6105f, 4.7585f}, hiddenActorName},            // lift
                     {{10.24f, 0, -93.831f}, {13.028f, 4, 0.3495f}, hiddenActorName},               // wall
                     {{0, -9.7f, -172.017f}, {9, 54.756f, 0}, hiddenActorName},                     // roller
                     {{38.405f, -0.413f, -122.085f}, {4.45f, 0.25f, 14}, hiddenActorName},          // bridge
                 });
    EXPECT_EQ(map->triggerSize, glm::vec3(500.0f, 1.0f, 500.0f));
    EXPECT_STREQ(map->getLevelGeometryFile(), "Common\\middleMap\\schinyPhisx.fbx");
    EXPECT_EQ(map->getLightPosition(), glm::vec3(-159, 164, -100));
    EXPECT_EQ(map->getLightTarget(), glm::vec3(28, 0, -134.6f));
    // The roller is a kinematic capsule.
    EXPECT_EQ(scene.recorded[13].shapeType, NxShapeCapsule);
    EXPECT_TRUE(scene.recorded[13].hasBody);
    EXPECT_EQ(scene.recorded[13].bodyFlags, NxBodyKinematic);
    EXPECT_EQ(platformB, scene.actor(8));
    EXPECT_EQ(sinkingBridge, scene.actor(14));
    EXPECT_EQ(scene.triggerReport, &map2TriggerCallback);
    EXPECT_EQ(map->getModels().size(), 11u);
    EXPECT_EQ(map->getBoxModel(), nullptr);
}

TEST_F(Level2Test, EnterAndLeaveReportsMoveNothing) {
    stay(triggerActor3Name);
    trigger.name = triggerActorName;
    map2TriggerCallback.handleTrigger(trigger.shape, other.shape, NxTriggerEnter);
    map2TriggerCallback.handleTrigger(trigger.shape, other.shape, NxTriggerLeave);
    EXPECT_FLOAT_EQ(y(platformA), -9.173f);
}

TEST_F(Level2Test, PlatformsWaitForTheirSwitchButTheLiftDoesNot) {
    stay(triggerActorName, 10);
    stay(triggerActor2Name, 10);
    EXPECT_FLOAT_EQ(y(platformA), -9.173f);
    EXPECT_FLOAT_EQ(y(platformB), -3.152f);
    stay(triggerActor4Name);
    EXPECT_NEAR(y(liftPlatform), -7.63f, 1e-5);
}

TEST_F(Level2Test, PlatformPairRisesReversesAndComesBack) {
    stay(triggerActor3Name);
    stay(triggerActorName, 600);
    EXPECT_NEAR(y(platformA), -3.1729f, 2e-4);
    EXPECT_NEAR(y(platformB), 2.848f, 2e-4);
    EXPECT_TRUE(platformDirection);
    stay(triggerActorName);  // the 601st only reverses
    EXPECT_FALSE(platformDirection);
    EXPECT_NEAR(y(platformA), -3.1729f, 2e-4);
    stay(triggerActorName, 600);
    EXPECT_NEAR(y(platformA), -9.173f, 2e-4);
    EXPECT_NEAR(y(platformB), -3.152f, 2e-4);
    // The models lag one step behind their actors; C's model follows C.
    EXPECT_NEAR(map2Models[5]->position.y, y(platformA) + 0.01f, 2e-4);
    EXPECT_EQ(map2Models[7]->position, glm::vec3(-18.096f, -9.152f, -65.625f));
}

TEST_F(Level2Test, SeeSawLowersBRaisesCAndBack) {
    stay(triggerActor3Name);
    stay(triggerActor2Name, 603);
    EXPECT_NEAR(y(platformB), -9.1821f, 2e-4);
    EXPECT_NEAR(y(platformC), -3.1219f, 2e-4);
    stay(triggerActor2Name);  // the 604th only reverses
    EXPECT_FALSE(platformDirection);
    stay(triggerActor2Name, 601);
    EXPECT_NEAR(y(platformB), -3.1720f, 2e-4);
    EXPECT_NEAR(y(platformC), -9.1320f, 2e-4);
}

TEST_F(Level2Test, LiftRisesToItsTopAndStays) {
    stay(triggerActor4Name, 584);
    EXPECT_NEAR(y(liftPlatform), -1.7999f, 2e-4);
    stay(triggerActor4Name, 20);
    EXPECT_NEAR(y(liftPlatform), -1.7999f, 2e-4);
}

TEST_F(Level2Test, WallShuttlesBetweenItsLimits) {
    // Starts towards -z; the call that finds it past a limit reverses and still
    // steps the old way.
    for (int call = 1; call < 4995; ++call) moveAt(0.0);
    EXPECT_FALSE(wallDirection);
    moveAt(0.0);
    EXPECT_TRUE(wallDirection);
    EXPECT_NEAR(movingWall->getGlobalPosition().z, -97.8324f, 1e-3);
    for (int call = 4996; call <= 14985; ++call) moveAt(0.0);
    EXPECT_FALSE(wallDirection);
    EXPECT_NEAR(movingWall->getGlobalPosition().z, -89.8296f, 1e-3);
    // The wall stop halts it where it is.
    stay(triggerActor5Name);
    const float z = movingWall->getGlobalPosition().z;
    moveAt(0.0);
    EXPECT_EQ(movingWall->getGlobalPosition().z, z);
}

TEST_F(Level2Test, BridgeSinksSixSecondsAfterItsTrigger) {
    moveAt(100.0);  // not armed yet: nothing sinks
    EXPECT_FLOAT_EQ(y(sinkingBridge), -0.413f);
    glfw2::setTimeSourceForTesting([] { return 12.9; });
    stay(triggerActor6Name);
    glfw2::setTimeSourceForTesting(nullptr);
    EXPECT_EQ(bridgeTimerStart, 12);
    moveAt(18.0);  // not more than 6 s yet
    EXPECT_FLOAT_EQ(y(sinkingBridge), -0.413f);
    moveAt(18.01);
    EXPECT_LT(y(sinkingBridge), -0.413f);
    EXPECT_NEAR(map2Models[0]->position.y, 0.087f, 1e-5);
    int steps = 1;
    while (y(sinkingBridge) > -7.0f && steps < 200000) {
        moveAt(30.0);
        ++steps;
    }
    EXPECT_NEAR(y(sinkingBridge), -7.00005f, 1e-3);
    EXPECT_NEAR(steps, 82256, 200);
    const float rest = y(sinkingBridge);
    moveAt(30.0);
    EXPECT_EQ(y(sinkingBridge), rest);
    // Its trigger sank with it.
    EXPECT_NEAR(bridgeTrigger->getGlobalPosition().y, -2.5f - (-0.413f - rest), 1e-2);
}

TEST_F(Level2Test, GoalWinsAndFallPlaneFalls) {
    stay(triggerActor7Name);
    EXPECT_EQ(map->getStatus(), StatusWon);
    map->init(&scene, &ball);
    EXPECT_EQ(map->getStatus(), StatusPlaying);
    stay(triggerActor8Name);
    EXPECT_EQ(map->getStatus(), StatusFell);
}

TEST_F(Level2Test, RollerAngleStopsGrowingAt2048) {
    rollerAngle = 2047.99f;
    for (int i = 0; i < 1000; ++i) moveAt(0.0);
    EXPECT_EQ(rollerAngle, 2048.0f);
}

TEST_F(Level2Test, EachMovedModelFollowsItsActorOneStepBehind) {
    // The model-list entries that stand in for moving parts, after each stage
    // of play: entry 0 the bridge, 5 platform A, 6 platform B, 7 platform C,
    // 9 the lift, 10 the wall.
    struct Stage {
        const char* what;
        std::function<void()> play;
        std::vector<std::pair<std::size_t, glm::vec3>> entries;
    };
    const Stage stages[] = {
        {"after init",
         [] {},
         {{0, {0, 0, 0}},
          {5, {29.519f, -9.173f, -57.08f}},
          {6, {1.521f, -3.152f, -57.08f}},
          {7, {-18.096f, -9.152f, -65.625f}},
          {9, {0, -7.64f, -7.38f}},
          {10, {10.24f, 0, -93.831f}}}},
        // Two pair steps: A and B from before the second step, C where it is.
        {"platform pair",
         [this] {
             stay(triggerActor3Name);
             stay(triggerActorName, 2);
         },
         {{5, {29.519f, -9.163f, -57.08f}}, {6, {1.521f, -3.142f, -57.08f}}, {7, {-18.096f, -9.152f, -65.625f}}}},
        // Two see-saw steps: B and C from before the second step, A where it is.
        {"see-saw",
         [this] { stay(triggerActor2Name, 2); },
         {{5, {29.519f, -9.153f, -57.08f}}, {6, {1.521f, -3.142f, -57.08f}}, {7, {-18.096f, -9.142f, -65.625f}}}},
        {"lift", [this] { stay(triggerActor4Name, 2); }, {{9, {0, -7.63f, -7.38f}}}},
        {"wall",
         [] {
             moveAt(0.0);
             moveAt(0.0);
         },
         {{10, {10.24f, 0, -93.8318f}}}},
        {"bridge",
         [this] {
             glfw2::setTimeSourceForTesting([] { return 3.0; });
             stay(triggerActor6Name);
             glfw2::setTimeSourceForTesting(nullptr);
             moveAt(9.5);
             moveAt(9.5);
         },
         {{0, {0, -0.41308f + 0.5f, 0}}}},
    };
    for (const Stage& stage : stages) {
        stage.play();
        for (const auto& [entry, expected] : stage.entries) {
            const glm::vec3 at = map2Models[entry]->position;
            EXPECT_TRUE(map2Models[entry]->translated) << stage.what << ", entry " << entry;
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(at[axis], expected[axis], 1e-4f) << stage.what << ", entry " << entry << ", axis " << axis;
        }
    }
}

TEST_F(Level2Test, RollerLiesAlongZAndTurnsOneStepPerCallWhileItsPictureTurnsByTheClock) {
    FakeActor* rollerActor = scene.actor(13);
    ASSERT_EQ(rollerActor, roller);
    map->getButtonModel();
    map->getButtonModel();
    ASSERT_EQ(rollerActor->orientations.size(), 2u);
    // Rz(angle) * Rx(1.57): first with the angle 0, then with 0.00008.
    const float c = 0.000796327f, s = 0.999999683f;  // cos 1.57, sin 1.57
    const float expected[2][3][3] = {
        {{1, 0, 0}, {0, c, -s}, {0, s, c}},
        {{0.999999997f, -0.00008f * c, 0.00008f * s}, {0.00008f, c, -s}, {0, s, c}},
    };
    for (int step = 0; step < 2; ++step)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_NEAR(rollerActor->orientations[step].m[row][column], expected[step][row][column], 1e-7f)
                    << "step " << step << " [" << row << "][" << column << "]";
    // The roller's picture (entry 4) turns by the clock about z at 15 degrees
    // a second, 9.708 below the origin; it is not tied to the actor.
    const Sphere* picture = map2Models[4];
    EXPECT_TRUE(picture->rotating);
    EXPECT_EQ(picture->rotationAxis, glm::vec3(0, 0, 1));
    EXPECT_EQ(picture->rotationSpeed, 15.0f);
    EXPECT_TRUE(picture->translated);
    EXPECT_EQ(picture->position, glm::vec3(0, -9.708f, 0));
}

TEST_F(Level2Test, RestartPutsTheMachineryBack) {
    stay(triggerActor3Name);
    stay(triggerActorName, 50);
    stay(triggerActor5Name);
    FakeScene fresh;
    map->init(&fresh, &ball);
    EXPECT_FALSE(platformsEnabled);
    EXPECT_TRUE(wallEnabled);
    EXPECT_FALSE(wallDirection);
    EXPECT_TRUE(bridgeTimerArmed);
    EXPECT_EQ(rollerAngle, 0.0f);
    EXPECT_EQ(map2Models[5]->position, glm::vec3(29.519f, -9.173f, -57.08f));
    EXPECT_EQ(map2Models[0]->position, glm::vec3(0.0f));
    EXPECT_TRUE(map2Models[4]->rotating);
}

}  // namespace
