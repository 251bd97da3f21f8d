// Level 3 played without a window: the real physics world, the generated
// collision mesh "Common\\Map03\\kollision.fbx", Map3 with its two bridges,
// and the pushes a player's keys would issue at 1/60 s. The heavy ball
// presses the three buttons by rolling; the shaft's drain is its way back.
#include <cmath>
#include <cstdio>

#include "level_playthrough.h"
#include "levels/map3.h"

namespace {

using namespace playthrough;

constexpr float ground = 0.0f;
constexpr float bridgeTop = 0.565f;
constexpr float daisTop = 5.2f;
constexpr float shaftPadTop = -135.0f;
constexpr float heavyRadius = 1.5f;

class Level3Playthrough : public LevelPlaythrough {
protected:
    void SetUp() override { startLevel(3); }

    // From the start, round the other two balls and along the causeway into
    // the hub.
    void rollToHub(NxActor* ball) {
        ASSERT_TRUE(drivePath(
            ball,
            {{{4, -8}, 3, 1, 600}, {{-10, -4}, 8, 1.5f, 600}, {{-14, 0}, 8, 1.5f, 600}, {{-150, 0}, 14, 2, 1200}}))
            << where(ball);
    }
};

const StartPad kPlaza{ground, -12.0f, 12.0f, -12.0f, 12.0f};

TEST_F(Level3Playthrough, HeavyBallPressesAllThreeButtons) {
    Map3* level = dynamic_cast<Map3*>(currentMap);
    ASSERT_NE(level, nullptr);
    const glm::vec3 triggerCentres[4] = {
        {-200, -134, -27.5f}, {-352.5f, 5.8f, 12.3f}, {-205.7f, 0.2f, 190.6f}, {0, -148, 0}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(level->triggerActors[i], nullptr);
        EXPECT_NEAR(glm::length(triggerCentre(level->triggerActors[i]) - triggerCentres[i]), 0.0f, 1e-3f) << i;
    }

    ASSERT_NO_FATAL_FAILURE(expectBallsSettleOnStartPad(kPlaza));

    // The shaft first: over the hole, down 135 units onto the pad, onto
    // button 1 in its middle.
    NxActor* ball = gforceBall;
    rollToHub(ball);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(driveTo(ball, {{-185, -27.5f}, 10, 1.5f, 900})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{-200, -27.5f}, 4, 0, 900}, [ball] { return position(ball).y < -20.0f; }))
        << where(ball);
    float fastestFall = 0.0f;
    observer = [&] { fastestFall = std::max(fastestFall, -velocity(ball).y); };
    ASSERT_TRUE(driveTo(ball, {{-200, -27.5f}, 3, 0, 900}, [] { return buttonPressed1; })) << where(ball);
    // It lands at some 50 units/s (the pad stops it: the balls sweep their
    // path) and bounces for a second or two.
    settle(150);
    observer = nullptr;
    EXPECT_GT(fastestFall, 40.0f);
    EXPECT_NEAR(position(ball).y, shaftPadTop + heavyRadius, 0.1f) << "resting on the pad: " << where(ball);
    EXPECT_FALSE(buttonPressed2);
    EXPECT_FALSE(buttonPressed3);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    const int shaftFrame = frames;

    // The curb round the drain holds a ball that creeps up to it, however
    // long it is pushed.
    driveTo(ball, {{-204.0f, -31.5f}, 1, 0, 300}, [] { return currentMap->getStatus() != StatusPlaying; });
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying) << "a slow ball crossed the drain's curb: " << where(ball);
    EXPECT_NEAR(position(ball).y, shaftPadTop + heavyRadius, 0.15f) << "still on the pad: " << where(ball);
    EXPECT_GT(position(ball).x, -202.0f) << where(ball);

    // Out through the drain in the pad's south-west corner, with a run-up
    // over the curb: a fall, and a restart that keeps the pressed button.
    ASSERT_TRUE(drivePath(ball, {{{-196, -27.5f}, 3, 0.7f, 600}, {{-196, -31.5f}, 2, 0.3f, 600}})) << where(ball);
    driveTo(ball, {{-212, -31.5f}, 7, 0, 600}, [] { return currentMap->getStatus() != StatusPlaying; });
    ASSERT_EQ(currentMap->getStatus(), StatusFell) << where(ball);
    restartLevel();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    EXPECT_TRUE(buttonPressed1);
    settle(60);
    ball = gforceBall;  // the restart made new balls

    // Up the ramp onto the dais: button 2.
    rollToHub(ball);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(drivePath(ball, {{{-230, 12}, 12, 1.5f, 900}, {{-340, 12}, 12, 1.5f, 1200}})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{-352.5f, 12.3f}, 4, 0, 600}, [] { return buttonPressed2; })) << where(ball);
    EXPECT_NEAR(position(ball).y, daisTop + heavyRadius, 0.1f) << "on the dais: " << where(ball);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    const int daisFrame = frames;

    // Back down, north across the hub, over both bridges to the far
    // platform: button 3 wins.
    float lowestOnBridges = 1e9f;
    observer = [&] {
        const glm::vec3 p = position(ball);
        if (p.z > 104.0f && p.z < 158.0f) lowestOnBridges = std::min(lowestOnBridges, p.y);
    };
    ASSERT_TRUE(drivePath(ball, {{{-300, 12}, 12, 1.5f, 1200},
                                 {{-215, 12}, 12, 1.5f, 1200},
                                 {{-203, 80}, 12, 1.5f, 1200},
                                 {{-203, 165}, 10, 1.5f, 1200}}))
        << where(ball);
    observer = nullptr;
    EXPECT_NEAR(lowestOnBridges, bridgeTop + heavyRadius, 0.1f);
    driveTo(ball, {{-205.7f, 190.6f}, 6, 0, 1200}, [] { return currentMap->getStatus() != StatusPlaying; });
    EXPECT_EQ(currentMap->getStatus(), StatusWon) << where(ball);
    EXPECT_TRUE(buttonPressed3);
    std::printf(
        "level 3 won after %d frames (%.1f s of play): shaft button at %.1f s (landing at %.1f units/s), "
        "dais button at %.1f s\n",
        frames, frames * kFrameSeconds, shaftFrame * kFrameSeconds, fastestFall, daisFrame * kFrameSeconds);
}

// The only ways down are the shaft and its drain: a ball pushed against
// the causeway's side stays on it; the sticky ball, steered through the
// shaft straight into the drain, falls without pressing button 1, and the
// restart rebuilds the level with no button pressed.
TEST_F(Level3Playthrough, TheDrainIsTheWayDownAndTheRestartRebuilds) {
    settle(120);
    NxActor* heavy = gforceBall;
    ASSERT_TRUE(drivePath(heavy, {{{4, -8}, 3, 1, 600}, {{-10, -4}, 8, 1.5f, 600}, {{-60, 0}, 10, 1.5f, 900}}))
        << where(heavy);
    driveTo(heavy, {{-60, -20}, 6, 0, 300}, [] { return currentMap->getStatus() != StatusPlaying; });
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying) << where(heavy);
    EXPECT_NEAR(position(heavy).y, ground + heavyRadius, 0.1f) << "held by the causeway's rail: " << where(heavy);
    EXPECT_GT(position(heavy).z, -6.0f + heavyRadius - 0.1f) << where(heavy);

    NxActor* ball = stickyBall;
    ASSERT_TRUE(drivePath(ball, {{{-4, 3}, 3, 1, 600}, {{-14, 2}, 6, 1.5f, 600}, {{-150, 2}, 12, 2, 1500}}))
        << where(ball);
    const glm::vec2 drain(-204.0f, -31.5f);
    ASSERT_TRUE(driveTo(ball, {{-185, -31.75f}, 8, 1.5f, 900})) << where(ball);
    driveTo(ball, {drain, 4, 0, 1800}, [] { return currentMap->getStatus() != StatusPlaying; });
    EXPECT_EQ(currentMap->getStatus(), StatusFell) << where(ball);
    EXPECT_LT(position(ball).y, -140.0f) << where(ball);
    EXPECT_FALSE(buttonPressed1) << "the drain lies beyond button 1's reach";

    const std::vector<Sphere*> models = currentMap->getModels();
    restartLevel();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(currentMap->getModels(), models);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    EXPECT_FALSE(buttonPressed1 || buttonPressed2 || buttonPressed3);
    ASSERT_NE(map3Bridges[0], nullptr);
    ASSERT_NE(map3Bridges[1], nullptr);
    EXPECT_EQ(map3Bridges[0]->getGlobalPosition().z, 114.2f);
    EXPECT_EQ(map3Bridges[1]->getGlobalPosition().z, 148.08f);
    settle(120);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    expectOnStartPad(kPlaza, gforceBall, 1.5f);
}

TEST_F(Level3Playthrough, CollisionMeshIsClosedSlabsInsideAnEnclosure) { expectClosedSlabsInsideAnEnclosure(-149.0f); }

TEST_F(Level3Playthrough, CameraRayAlwaysHitsSomething) {
    const std::vector<glm::vec3> places = {{0, 1.5f, 0},        {-80, 1.5f, 0},          {-200, 1.5f, 40},
                                           {-200, -60, -27.5f}, {-200, -133.5f, -27.5f}, {-290, 4, 12},
                                           {-352, 6.7f, 12},    {-203, 2, 114},          {-205, 1.5f, 190}};
    // The enclosure's longest diagonal is some 600 units.
    EXPECT_EQ(countCameraRayMisses(places, 600.0f), 0);
}

}  // namespace
