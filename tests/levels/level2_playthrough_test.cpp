// Level 2 played without a window: the real physics world, the generated
// collision mesh "Common\\middleMap\\schinyPhisx.fbx", Map2 and its
// machinery, the pushes a player's keys would issue at 1/60 s, and the
// drawing's 160 button-model requests per frame that move the roller, the
// wall and the bridge. The heavy ball does the whole route by rolling.
#include <cmath>
#include <cstdio>

#include "level_playthrough.h"
#include "levels/map2.h"

namespace {

using namespace playthrough;

// Heights and places the level code fixes (world units).
constexpr float liftTop = -1.8f;           // the lift rests at the first height at or above
constexpr float platformLimit = -3.173f;   // platform A's top limit (pair), B's (see-saw)
constexpr float platformBStart = -3.152f;  // B's start height: its top at the floor
constexpr float bridgeStartY = -0.413f;    // the bridge actor's centre before sinking
constexpr float wallStartZ = -93.831f;
constexpr float wallHalfDepth = 0.3495f;
constexpr float floorTop = -0.15f;
constexpr float heavyRadius = 1.5f;
// Guide rails over the roller, inner faces at x = +-3.4.
constexpr float rollerGuideInner = 3.4f;

class Level2Playthrough : public LevelPlaythrough {
protected:
    void SetUp() override { startLevel(2); }
    // Two passes (shadow and lit) over eight triggers, ten calls each.
    int buttonModelCallsPerFrame() const override { return 160; }

    // Start pad -> west corridor -> lift-button room; rests on the button
    // until the lift is up.
    void raiseLift(NxActor* ball) {
        ASSERT_TRUE(drivePath(ball, {{{4, 4}, 3, 1, 600},
                                     {{-20, 4}, 10, 1.5f, 600},
                                     {{-56, 4}, 10, 1.5f, 600},
                                     {{-56.6f, -18}, 8, 1.0f, 600},
                                     {{-56.6f, -20.6f}, 3, 0.5f, 600}}))
            << where(ball);
        // The seat round the button holds the ball there untouched.
        ASSERT_TRUE(restUntil(ball, 1200, [] { return liftPlatform->getGlobalPosition().y >= liftTop; }))
            << where(ball);
    }

    // No key held until done() turns true (or the frame budget runs out);
    // the ball must stay in its seat meanwhile. Returns done().
    bool restUntil(NxActor* ball, int maxFrames, const std::function<bool()>& done) {
        const glm::vec3 seat = position(ball);
        float furthest = 0.0f;
        for (int i = 0; i < maxFrames && !done(); ++i) {
            frame();
            furthest = std::max(furthest, glm::length(glm::vec2(position(ball).x - seat.x, position(ball).z - seat.z)));
        }
        EXPECT_LT(furthest, 2.3f) << "the ball left its seat: " << where(ball);
        EXPECT_LT(position(ball).y, floorTop + heavyRadius - 0.2f) << "the ball is not down in the seat";
        return done();
    }

    // Back over the start pad and the raised lift, K1 and the link into the
    // east hall, onto the platform switch.
    void crossLiftToSwitch(NxActor* ball) {
        ASSERT_TRUE(drivePath(
            ball,
            {{{-56, 4}, 10, 1.5f, 600}, {{-5, 4}, 10, 1.5f, 600}, {{0, 2}, 4, 1.0f, 600}, {{0, -7.4f}, 4, 1.0f, 600}}))
            << where(ball);
        // On the lift: its top is level with the floor.
        EXPECT_NEAR(position(ball).y, liftTop + 1.6105f + heavyRadius, 0.1f) << where(ball);
        ASSERT_TRUE(drivePath(ball, {{{0, -20}, 6, 1.0f, 600},
                                     {{0, -36}, 6, 1.0f, 600},
                                     {{40, -36}, 12, 1.5f, 900},
                                     {{72.6f, -6.7f}, 12, 0.5f, 900}}))
            << where(ball);
    }

    // The pair button until A's top is at the floor (B rises above it), then
    // the see-saw button until B is back at the floor (C comes up with it).
    // The pair button is approached from the east, clear of the see-saw's.
    void setPlatforms(NxActor* ball) {
        ASSERT_TRUE(drivePath(ball, {{{62, -30}, 10, 2, 900}, {{56, -49}, 6, 1.0f, 600}, {{48, -49}, 3, 0.5f, 600}}))
            << where(ball);
        // A ball climbing out of a button's seat keeps pressing it for some
        // 50 frames: leave 45 steps early.
        ASSERT_TRUE(restUntil(ball, 1500, [] { return platformA->getGlobalPosition().y >= platformLimit - 0.45f; }))
            << where(ball);
        ASSERT_TRUE(driveTo(ball, {{48, -43}, 4, 0.4f, 600})) << where(ball);
        ASSERT_TRUE(restUntil(ball, 1500, [] { return platformB->getGlobalPosition().y <= platformBStart + 0.45f; }))
            << where(ball);
        // Off eastwards, clear of the pair button, then round to platform A.
        ASSERT_TRUE(drivePath(ball, {{{55, -44}, 6, 1.5f, 600}, {{54, -57}, 6, 1.5f, 600}})) << where(ball);
    }

    // West over platforms A and B, south over C, through connector P onto
    // the walkway's north lane, clear of the wall.
    void crossPlatformsToWalkway(NxActor* ball) {
        ASSERT_TRUE(drivePath(ball, {{{30, -57}, 8, 1.5f, 900},
                                     {{-10, -57}, 8, 1.5f, 900},
                                     {{-18, -62}, 5, 1.5f, 600},
                                     {{-18, -80}, 6, 1.5f, 600},
                                     {{-18, -86.5f}, 4, 1.0f, 600}}))
            << where(ball);
    }

    void playToWalkway(NxActor* ball) {
        raiseLift(ball);
        if (HasFatalFailure()) return;
        crossLiftToSwitch(ball);
        if (HasFatalFailure()) return;
        setPlatforms(ball);
        if (HasFatalFailure()) return;
        crossPlatformsToWalkway(ball);
    }
};

const StartPad kStartPad{floorTop, -8.0f, 8.0f, -2.62f, 8.0f};

TEST_F(Level2Playthrough, HeavyBallRollsThroughEveryMachineToTheGoal) {
    Map2* level = dynamic_cast<Map2*>(currentMap);
    ASSERT_NE(level, nullptr);
    // Every trigger's box sits 2 above the position the level gives it.
    const glm::vec3 triggerCentres[8] = {
        {48, 0.2f, -49},    {48, 0.2f, -43},   {72.643f, 0.2f, -6.748f}, {-56.624f, 0.2f, -20.566f},
        {37.9f, 0.2f, -94}, {38, -0.5f, -122}, {0, 10, -288.854f},       {0, -148, 0}};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(level->triggerActors[i], nullptr);
        const glm::vec3 centre = triggerCentre(level->triggerActors[i]);
        EXPECT_NEAR(glm::length(centre - triggerCentres[i]), 0.0f, 1e-3f) << i;
    }

    ASSERT_NO_FATAL_FAILURE(expectBallsSettleOnStartPad(kStartPad));

    NxActor* ball = gforceBall;
    raiseLift(ball);
    ASSERT_FALSE(HasFatalFailure());
    const float liftY = liftPlatform->getGlobalPosition().y;
    EXPECT_GE(liftY, liftTop);
    EXPECT_LT(liftY, liftTop + 0.011f);
    EXPECT_NEAR(map2Models[9]->position.y, liftY - 0.01f, 1e-3f);  // the model is one step behind
    const int liftFrame = frames;

    crossLiftToSwitch(ball);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(platformsEnabled);
    EXPECT_EQ(liftPlatform->getGlobalPosition().y, liftY) << "the lift never comes down";

    setPlatforms(ball);
    ASSERT_FALSE(HasFatalFailure());
    // All three platforms' tops near the floor (give or take the steps
    // taken while the ball rolls off a button).
    const float tops[3] = {platformA->getGlobalPosition().y + 3.041f, platformB->getGlobalPosition().y + 3.041f,
                           platformC->getGlobalPosition().y + 3.041f};
    for (float top : tops) EXPECT_NEAR(top, floorTop, 0.3f);
    const int platformsFrame = frames;

    // On platform A, pushed north for two seconds: the wall beside the
    // platforms' shafts holds the ball on A.
    ASSERT_TRUE(driveTo(ball, {{30, -57}, 6, 1.0f, 900})) << where(ball);
    for (int i = 0; i < 120; ++i) frame(ball, glm::vec2(0, 1));
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying) << where(ball);
    EXPECT_NEAR(position(ball).y, tops[0] + heavyRadius, 0.1f) << "held on platform A: " << where(ball);

    crossPlatformsToWalkway(ball);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(wallEnabled);

    // Along the north lane past the shuttling wall, which never reaches it;
    // then south over the wall stop.
    float closestToWall = 1e9f;
    observer = [&] {
        const glm::vec3 p = position(ball);
        if (p.x > -2.79f - heavyRadius && p.x < 23.27f + heavyRadius)
            closestToWall = std::min(closestToWall, p.z - (movingWall->getGlobalPosition().z + wallHalfDepth));
    };
    ASSERT_TRUE(
        drivePath(ball, {{{30, -86.5f}, 8, 1.0f, 900}, {{38.4f, -88}, 4, 1.0f, 600}, {{38.4f, -94}, 3, 1.0f, 600}}))
        << where(ball);
    observer = nullptr;
    EXPECT_GT(closestToWall, heavyRadius);
    EXPECT_FALSE(wallEnabled);
    const float wallZ = movingWall->getGlobalPosition().z;

    // Over the bridge before it sinks: the first stay report starts its
    // timer; it sinks 5 to 6 s later (the start is whole seconds).
    int timerFrame = -1, sinkFrame = -1;
    observer = [&] {
        if (timerFrame < 0 && !bridgeTimerArmed) timerFrame = frames;
        if (sinkFrame < 0 && sinkingBridge->getGlobalPosition().y < bridgeStartY) sinkFrame = frames;
    };
    ASSERT_TRUE(driveTo(ball, {{38.4f, -104}, 5, 1.0f, 600})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{38.4f, -122}, 7, 1.0f, 600})) << where(ball);
    EXPECT_NEAR(position(ball).y, bridgeStartY + 0.25f + heavyRadius, 0.1f) << "on the bridge: " << where(ball);
    ASSERT_TRUE(drivePath(ball, {{{38.4f, -134}, 7, 1.0f, 900}, {{30, -140}, 6, 1.0f, 900}, {{5, -139}, 3, 0.7f, 900}}))
        << where(ball);
    ASSERT_TRUE(driveTo(ball, {{5, -139}, 1, 0, 300}, [ball] { return glm::length(velocity(ball)) < 0.2f; }))
        << where(ball);
    // Off to one side of the roller's crest, pushed only south: the funnel
    // on the landing leads the ball between the guide rails.
    for (int i = 0; i < 600 && position(ball).z > -147.0f; ++i)
        frame(ball, velocity(ball).z > -2.0f ? glm::vec2(0, -1) : glm::vec2(0));
    EXPECT_LT(position(ball).z, -147.0f) << "stuck before the roller: " << where(ball);
    EXPECT_LT(std::fabs(position(ball).x), rollerGuideInner - heavyRadius + 0.05f) << where(ball);
    ASSERT_GE(timerFrame, 0);
    ASSERT_GE(sinkFrame, 0) << "the bridge has not started to sink";
    const float sinkDelay = (sinkFrame - timerFrame) * kFrameSeconds;
    EXPECT_GE(sinkDelay, 5.0f);
    EXPECT_LE(sinkDelay, 6.05f);
    observer = nullptr;

    // Along the roller holding only "forward": the drum drags the ball
    // sideways onto a guide rail, which keeps it on the crest.
    const int rollerStart = frames;
    float widest = 0.0f, lowest = 1e9f;
    for (int i = 0; i < 1200 && position(ball).z > -201.0f; ++i) {
        frame(ball, velocity(ball).z > -4.0f ? glm::vec2(0, -1) : glm::vec2(0));
        const glm::vec3 p = position(ball);
        if (p.z < -145.0f && p.z > -199.0f) {
            widest = std::max(widest, std::fabs(p.x));
            lowest = std::min(lowest, p.y);
        }
        ASSERT_EQ(currentMap->getStatus(), StatusPlaying) << where(ball);
    }
    EXPECT_LT(position(ball).z, -201.0f) << where(ball);
    EXPECT_GT(widest, 0.5f) << "the roller should drag the ball sideways";
    EXPECT_LT(widest, rollerGuideInner - heavyRadius + 0.05f);
    EXPECT_GT(lowest, 0.0f) << "the ball left the drum's crest";
    const int rollerFrames = frames - rollerStart;

    // Exit, ramp, goal room: into the goal cube.
    ASSERT_TRUE(drivePath(ball, {{{0, -212}, 5, 1.0f, 600}, {{0, -260}, 8, 1.0f, 900}})) << where(ball);
    driveTo(ball, {{0, -288}, 6, 0.5f, 900}, [] { return currentMap->getStatus() != StatusPlaying; });
    EXPECT_EQ(currentMap->getStatus(), StatusWon) << where(ball);
    EXPECT_NEAR(position(ball).y, floorTop + heavyRadius, 0.1f);
    EXPECT_EQ(movingWall->getGlobalPosition().z, wallZ) << "a stopped wall stays stopped";
    std::printf(
        "level 2 won after %d frames (%.1f s of play): lift up at %.1f s, platforms set at %.1f s "
        "(tops %.3f %.3f %.3f), bridge sank %.2f s after its timer started, roller crossed in %.1f s "
        "(widest %.2f off its crest)\n",
        frames, frames * kFrameSeconds, liftFrame * kFrameSeconds, platformsFrame * kFrameSeconds, tops[0], tops[1],
        tops[2], sinkDelay, rollerFrames * kFrameSeconds, widest);
}

TEST_F(Level2Playthrough, WallKnocksABallOffTheWalkwayAndTheRestartResetsTheMachinery) {
    settle(120);
    NxActor* ball = gforceBall;
    playToWalkway(ball);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(wallEnabled);

    // Into the wall's sweep, south of the wall, and wait there: the wall
    // knocks the ball over the open south edge.
    ASSERT_TRUE(driveTo(ball, {{-8, -97.5f}, 4, 1.0f, 600})) << where(ball);
    ASSERT_TRUE(driveTo(ball, {{8, -98}, 3, 0, 900}, [ball] { return position(ball).y < floorTop - 1.0f; }))
        << "the wall never knocked the ball off: " << where(ball);
    EXPECT_LT(position(ball).z, -100.2f) << "over the south edge: " << where(ball);
    for (int i = 0; i < 600 && currentMap->getStatus() == StatusPlaying; ++i) frame();
    EXPECT_EQ(currentMap->getStatus(), StatusFell) << where(ball);

    // The game's reaction: physics down and up on the same level object.
    // Every part and its model is back at its start, the machinery locked.
    const std::vector<Sphere*> models = currentMap->getModels();
    restartLevel();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(currentMap->getModels(), models);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    EXPECT_FALSE(platformsEnabled);
    EXPECT_TRUE(wallEnabled);
    EXPECT_TRUE(bridgeTimerArmed);
    EXPECT_EQ(liftPlatform->getGlobalPosition().y, -7.64f);
    EXPECT_EQ(platformA->getGlobalPosition().y, -9.173f);
    EXPECT_EQ(platformB->getGlobalPosition().y, platformBStart);
    EXPECT_EQ(platformC->getGlobalPosition().y, -9.152f);
    EXPECT_EQ(movingWall->getGlobalPosition().z, wallStartZ);
    EXPECT_EQ(sinkingBridge->getGlobalPosition().y, bridgeStartY);
    EXPECT_EQ(map2Models[9]->position, glm::vec3(0.0f, -7.64f, -7.38f));
    EXPECT_EQ(map2Models[10]->position, glm::vec3(10.24f, 0.0f, wallStartZ));
    settle(120);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
    expectOnStartPad(kStartPad, gforceBall, 1.5f);
}

// A ball that drops into the shaft while the lift is down waits on the
// lift; another ball on the lift button brings it up with the lift.
TEST_F(Level2Playthrough, BallInTheShaftRidesUpWithTheLift) {
    settle(120);
    NxActor* heavy = gforceBall;
    ASSERT_TRUE(driveTo(heavy, {{1.5f, -1}, 3, 0.7f, 600})) << where(heavy);
    ASSERT_TRUE(driveTo(heavy, {{0, -7.4f}, 3, 0.5f, 600})) << where(heavy);
    settle(60);
    const float liftStartTop = -7.64f + 1.6105f;
    EXPECT_NEAR(position(heavy).y, liftStartTop + heavyRadius, 0.1f) << where(heavy);

    // The glowing ball (key 2) goes to the lift button and rests there.
    NxActor* glow = glowBall;
    ASSERT_TRUE(drivePath(glow, {{{-5, 4}, 6, 1.0f, 600},
                                 {{-56, 4}, 10, 1.5f, 900},
                                 {{-56.6f, -18}, 8, 1.0f, 600},
                                 {{-56.6f, -20.6f}, 3, 0.5f, 600}}))
        << where(glow);
    ASSERT_TRUE(driveTo(glow, {{-56.6f, -20.6f}, 2, 0, 1200}, [] {
        return liftPlatform->getGlobalPosition().y >= liftTop;
    })) << where(glow);
    settle(30);
    EXPECT_NEAR(position(heavy).y, liftTop + 1.6105f + heavyRadius, 0.1f) << where(heavy);
    // Out of the shaft onto K1.
    ASSERT_TRUE(driveTo(heavy, {{0, -20}, 4, 1.0f, 600})) << where(heavy);
    EXPECT_NEAR(position(heavy).y, floorTop + heavyRadius, 0.1f) << where(heavy);
    EXPECT_EQ(currentMap->getStatus(), StatusPlaying);
}

TEST_F(Level2Playthrough, CollisionMeshIsClosedSlabsInsideAnEnclosure) { expectClosedSlabsInsideAnEnclosure(-149.0f); }

TEST_F(Level2Playthrough, CameraRayAlwaysHitsSomething) {
    const std::vector<glm::vec3> places = {{0, 1.5f, 4},   {-56, 1.5f, -20},   {0, 1.5f, -7},       {60, 1.5f, -30},
                                           {0, 1.5f, -57}, {10, 1.5f, -86.5f}, {38.4f, 1.5f, -122}, {20, 1, -140},
                                           {0, 1, -172},   {0, 1.5f, -288},    {0, -4.5f, -7.4f}};
    // The hall's longest diagonal is some 490 units.
    EXPECT_EQ(countCameraRayMisses(places, 500.0f), 0);
}

}  // namespace
