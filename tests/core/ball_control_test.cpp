// Ball control: push directions and strengths, ball choice, the heavy
// ball's pull, the glow light with its shadow faces, the sticky lift budget
// against the clock, and the Space release.
#include "core/ball_control.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "core/states.h"
#include "fakes.h"
#include "render/renderer.h"

namespace qvtest {
namespace {

class BallControlTest : public CoreFixture {};

struct PushCase {
    int key;
    glm::vec3 direction;  // unit direction expected with the camera on +z
};

class PushDirections : public CoreFixture, public ::testing::WithParamInterface<PushCase> {};

// Camera behind the ball on +z (and above it): forward is -z, right is +x.
TEST_P(PushDirections, ForceIsDirectionTimesMassTimesScaleTimesFrameTime) {
    const PushCase& c = GetParam();
    cameraOffset = glm::vec3(0.0f, 7.0f, 10.0f);
    services.heldKeys = {c.key};
    pushCurrentBall();
    ASSERT_EQ(heavy.forces.size(), 1u);
    const glm::vec3 expected = c.direction * heavy.mass * 500.0f * frameTime;
    const glm::vec3 force = toGlm(heavy.forces[0]);
    EXPECT_NEAR(force.x, expected.x, 1e-4f);
    EXPECT_NEAR(force.y, 0.0f, 1e-6f);
    EXPECT_NEAR(force.z, expected.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Keys, PushDirections,
                         ::testing::Values(PushCase{'W', {0, 0, -1}}, PushCase{'S', {0, 0, 1}},
                                           PushCase{'D', {1, 0, 0}}, PushCase{'A', {-1, 0, 0}}));

TEST_F(BallControlTest, PushFollowsTheCameraAroundTheBall) {
    cameraOffset = glm::vec3(10.0f, 10.0f, 10.0f);
    services.heldKeys = {'W'};
    pushCurrentBall();
    ASSERT_EQ(heavy.forces.size(), 1u);
    const float expected = -heavy.mass * 500.0f * frameTime / std::sqrt(2.0f);
    EXPECT_NEAR(heavy.forces[0].x, expected, 1e-4f);
    EXPECT_NEAR(heavy.forces[0].z, expected, 1e-4f);
}

TEST_F(BallControlTest, EveryBallGetsTheSameAccelerationHalvedAfterLeavingContact) {
    cameraOffset = glm::vec3(0.0f, 0.0f, 10.0f);
    services.heldKeys = {'W'};
    struct Row {
        NxActor* ball;
        FakeActor* actor;
        float* factor;
    } rows[] = {
        {gforceBall, &heavy, &gforceFactor}, {glowBall, &glowing, &glowFactor}, {stickyBall, &sticky, &stickyFactor}};
    for (const Row& row : rows) {
        currentBall = row.ball;
        *row.factor = 1.0f;
        pushCurrentBall();
        *row.factor = 0.5f;
        pushCurrentBall();
        ASSERT_EQ(row.actor->forces.size(), 2u);
        EXPECT_NEAR(-row.actor->forces[0].z / row.actor->mass, 500.0f * frameTime, 1e-4f);
        EXPECT_NEAR(-row.actor->forces[1].z / row.actor->mass, 250.0f * frameTime, 1e-4f);
    }
}

TEST_F(BallControlTest, KeysHeldTogetherAddTheirPushes) {
    cameraOffset = glm::vec3(0.0f, 0.0f, 10.0f);
    services.heldKeys = {'W', 'S', 'D', 'A'};
    pushCurrentBall();
    ASSERT_EQ(heavy.forces.size(), 4u);
    glm::vec3 sum(0.0f);
    for (const NxVec3& f : heavy.forces) sum += toGlm(f);
    EXPECT_NEAR(glm::length(sum), 0.0f, 1e-4f);
    EXPECT_LT(heavy.forces[0].z, 0.0f);  // W first
    EXPECT_LT(heavy.forces[3].x, 0.0f);  // A last
}

TEST_F(BallControlTest, NoBallsNoScene_NothingIsPushedOrChosen) {
    physicsScene = nullptr;  // the balls' pointers are stale after a shutdown
    services.heldKeys = {'W', '2', GLFW_KEY_SPACE};
    pushCurrentBall();
    chooseBall();
    useAbility();
    EXPECT_TRUE(heavy.forces.empty());
    EXPECT_EQ(currentBall, gforceBall);
    EXPECT_TRUE(services.calls.empty());
}

TEST_F(BallControlTest, NumberKeysChooseTheBallAndMoveTheCameraTargetAtOnce) {
    const struct {
        int key;
        NxActor* ball;
        glm::vec3 position;
    } rows[] = {{'2', glowBall, {3, 1, 4}}, {'3', stickyBall, {-6, 1, 8}}, {'1', gforceBall, {0, 1, 0}}};
    for (const auto& row : rows) {
        services.heldKeys = {row.key};
        chooseBall();
        EXPECT_EQ(currentBall, row.ball);
        EXPECT_EQ(ballPosition, row.position);
    }
    services.heldKeys = {'1', '3'};  // tested in order: the last one held wins
    chooseBall();
    EXPECT_EQ(currentBall, stickyBall);
}

// ---- Heavy ball.

// The pull's scale, recovered from the force on the sticky ball.
float pullScale(const FakeActor& actor, size_t index) {
    return glm::length(toGlm(actor.forces.at(index))) / (actor.mass * frameTime);
}

TEST_F(BallControlTest, PullClimbsFrom450To1100AndResetsTo200OnRelease) {
    const float expected[] = {450, 500, 550, 600, 650, 700, 750, 800, 850, 900, 950, 1000, 1050, 1100, 1100, 1100};
    for (float scale : expected) {
        useAbility();
        EXPECT_NEAR(pullScale(sticky, sticky.forces.size() - 1), scale, 0.05f);
        EXPECT_NEAR(pullScale(glowing, glowing.forces.size() - 1), scale, 0.05f);
    }
    EXPECT_TRUE(heavy.forces.empty());  // the heavy ball itself is not pushed
    EXPECT_EQ(gforceStrength, 800.0f);

    onAbilityReleased();
    EXPECT_EQ(gforceStrength, 200.0f);
    useAbility();
    EXPECT_NEAR(pullScale(sticky, sticky.forces.size() - 1), 500.0f, 0.05f);
}

TEST_F(BallControlTest, PullIsAlongTheGroundTowardsTheHeavyBallIgnoringPushFactors) {
    stickyFactor = 0.5f;
    glowFactor = 0.5f;
    heavy.position = NxVec3(1, 5, 1);
    glowing.position = NxVec3(4, -3, 5);  // (3, 4) away on the ground
    useAbility();
    ASSERT_EQ(glowing.forces.size(), 1u);
    const float scale = 450.0f * glowing.mass * frameTime;
    EXPECT_NEAR(glowing.forces[0].x, -0.6f * scale, 1e-3f);
    EXPECT_NEAR(glowing.forces[0].y, 0.0f, 1e-6f);
    EXPECT_NEAR(glowing.forces[0].z, -0.8f * scale, 1e-3f);
    EXPECT_EQ(services.calls.at(0), "push");  // sticky ball first
    EXPECT_EQ(sticky.forces.size(), 1u);
}

TEST_F(BallControlTest, PullSkipsABallStraightAboveTheHeavyBall) {
    sticky.position = NxVec3(heavy.position.x, 9.0f, heavy.position.z);
    useAbility();
    EXPECT_TRUE(sticky.forces.empty());
    ASSERT_EQ(glowing.forces.size(), 1u);
    EXPECT_TRUE(std::isfinite(glowing.forces[0].x) && std::isfinite(glowing.forces[0].z));
    EXPECT_EQ(gforceStrength, 200.0f);  // the strength still climbs
}

// ---- Glowing ball.

// The renderer's setLightView looks with up (0, 1, 0); each face's light view
// is read when its shadow matrix is taken.
class GlowFaceServices : public RecordingServices {
public:
    std::vector<glm::mat4> faceViews;
    void setLightView(glm::vec3 eye, glm::vec3 target) override {
        RecordingServices::setLightView(eye, target);
        lightViewMatrix = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
    }
    void updateGlowShadowMatrix(unsigned face) override {
        RecordingServices::updateGlowShadowMatrix(face);
        faceViews.push_back(lightViewMatrix);
    }
};

TEST_F(BallControlTest, GlowingBallShinesAndDrawsItsSixShadowFaces) {
    GlowFaceServices glowServices;
    setPlayServicesForTesting(&glowServices);
    currentBall = glowBall;
    const glm::mat4 projectionBefore(5.0f);
    lightProjectionMatrix = projectionBefore;
    useAbility();
    setPlayServicesForTesting(&services);

    EXPECT_TRUE(glowMode);
    EXPECT_EQ(glowLightPosition, glm::vec3(3, 1, 4));
    EXPECT_EQ(glowLightColor, glm::vec4(1, 1, 0, 1));
    EXPECT_EQ(glowAmbientColor, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(lightProjectionMatrix, projectionBefore);

    // Each face looks from the glowing ball one unit along its direction,
    // with its up vector, and its depth map goes to its texture unit.
    const struct {
        glm::vec3 direction, up;
        unsigned unit;
    } faces[6] = {{{-1, 0, 0}, {0, 1, 0}, 10}, {{1, 0, 0}, {0, 1, 0}, 11}, {{0, 0, -1}, {0, 1, 0}, 12},
                  {{0, 0, 1}, {0, 1, 0}, 13},  {{0, 1, 0}, {1, 0, 0}, 14}, {{0, -1, 0}, {1, 0, 0}, 9}};
    const glm::vec3 p(3, 1, 4);
    const std::vector<int> matrices = glowServices.all("updateGlowShadowMatrix");
    ASSERT_EQ(matrices.size(), 6u);
    ASSERT_EQ(glowServices.faceViews.size(), 6u);
    for (unsigned face = 0; face < 6; ++face) {
        EXPECT_EQ(glowServices.faceViews[face], glm::lookAt(p, p + faces[face].direction, faces[face].up))
            << "face " << face;
        EXPECT_EQ(glowServices.calls.at(matrices[face]), "updateGlowShadowMatrix " + std::to_string(face));
        EXPECT_EQ(glowServices.calls.at(matrices[face] + 1),
                  "bindTexture " + std::to_string(faces[face].unit) + " " + std::to_string(glowShadowTexture[face]));
        EXPECT_EQ(glowServices.calls.at(matrices[face] - 1), "drawAllActorsFromGlowLight");
    }
    EXPECT_EQ(glowServices.count("viewport 0 0 512 512"), 1);
    EXPECT_EQ(glowServices.calls.front(), "polygonOffset on");
    EXPECT_EQ(glowServices.calls.back(), "polygonOffset off");
    // Nothing but the six faces is drawn, each as the glow light sees the scene.
    EXPECT_EQ(glowServices.count("drawAllActorsFromGlowLight"), 6);
    EXPECT_EQ(glowServices.countPrefix("drawAllActors "), 0);
}

// The glow shadow pass call by call: each face binds its own target, only
// face 0 sets the 512 x 512 viewport, faces 0 to 3 aim through setLightView,
// and each face's map goes to its unit (10 to 14, then 9).
TEST_F(BallControlTest, EachGlowFaceSetsUpItsTargetCallByCall) {
    for (int face = 0; face < 6; ++face) {
        glowShadowFbo[face] = unsigned(50 + face);
        glowShadowTexture[face] = unsigned(60 + face);
    }
    currentBall = glowBall;
    useAbility();
    const int units[6] = {10, 11, 12, 13, 14, 9};
    std::vector<std::string> expected = {"polygonOffset on"};
    for (int face = 0; face < 6; ++face) {
        expected.push_back("bindFramebuffer " + std::to_string(50 + face));
        if (face == 0) expected.push_back("viewport 0 0 512 512");
        expected.insert(expected.end(), {"clear depth", "colorMask off"});
        if (face < 4) expected.push_back("setLightView");
        expected.insert(expected.end(),
                        {"cull front", "drawAllActorsFromGlowLight", "updateGlowShadowMatrix " + std::to_string(face),
                         "bindTexture " + std::to_string(units[face]) + " " + std::to_string(60 + face)});
    }
    expected.push_back("polygonOffset off");
    EXPECT_EQ(services.calls, expected);
    for (int face = 0; face < 6; ++face) glowShadowFbo[face] = glowShadowTexture[face] = 0;
}

// Where a point in a glow face's eye space (looking along -z) lands in its
// depth map: x, y from -1 to 1 across the face, depth from 0 to 1.
glm::vec3 onGlowFace(const glm::mat4& projection, glm::vec3 eye) {
    const glm::vec4 clip = projection * glm::vec4(eye, 1.0f);
    const glm::vec3 device = glm::vec3(clip) / clip.w;
    return glm::vec3(device.x, device.y, device.z * 0.5f + 0.5f);
}

TEST_F(BallControlTest, GlowFacesMeetWithoutGapAndKeepTheirDepthsApart) {
    currentBall = glowBall;
    useAbility();
    ASSERT_EQ(services.glowFaceProjections.size(), 6u);
    const glm::mat4 projection = services.glowFaceProjections[0];
    for (const glm::mat4& face : services.glowFaceProjections) EXPECT_EQ(face, projection);
    // Ninety degrees across: a point 45 degrees off the axis lies on the
    // face's edge, where the next face begins.
    EXPECT_NEAR(onGlowFace(projection, {5, 0, -5}).x, 1.0f, 1e-5f);
    EXPECT_NEAR(onGlowFace(projection, {0, -5, -5}).y, -1.0f, 1e-5f);
    // A ball's surface a few units from the light and the floor a little
    // behind it land many steps of a 24-bit depth map apart, and a wall
    // 300 units away still lies inside the map's depth range.
    const double depthStep = 1.0 / 16777216.0;
    const float ball = onGlowFace(projection, {0, 0, -6.0f}).z;
    const float floor = onGlowFace(projection, {0, 0, -6.2f}).z;
    const float wall = onGlowFace(projection, {0, 0, -300.0f}).z;
    EXPECT_GT(double(floor) - double(ball), 100 * depthStep) << ball << " " << floor;
    EXPECT_GT(wall, floor);
    EXPECT_LT(wall, 1.0f);
    // The open shell's rings, 0.85 to 1 unit from the light, lie beyond the
    // near plane and cast their thin shadows.
    EXPECT_GT(onGlowFace(projection, {0, 0, -0.85f}).z, 0.0f);
}

TEST_F(BallControlTest, ReleaseTurnsTheGlowOffOnlyForTheGlowingBall) {
    currentBall = glowBall;
    useAbility();
    currentBall = stickyBall;
    onAbilityReleased();  // another ball current: the light stays on, yellow
    EXPECT_TRUE(glowMode);
    EXPECT_EQ(glowLightColor, glm::vec4(1, 1, 0, 1));
    currentBall = glowBall;
    onAbilityReleased();
    EXPECT_FALSE(glowMode);
    EXPECT_EQ(glowLightPosition, glm::vec3(0, 8, 3));
    EXPECT_EQ(glowLightColor, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(glowAmbientColor, glm::vec4(0.1f, 0.1f, 0.1f, 1));
    EXPECT_EQ(gforceStrength, 150.0f);
}

TEST_F(BallControlTest, ReleaseBeforeAnyLevelAppliesBothResets) {
    gforceBall = glowBall = stickyBall = currentBall = nullptr;
    physicsScene = nullptr;
    glowMode = true;
    onAbilityReleased();
    EXPECT_EQ(gforceStrength, 200.0f);
    EXPECT_FALSE(glowMode);
    EXPECT_EQ(glowAmbientColor, glm::vec4(0.1f, 0.1f, 0.1f, 1));
}

// ---- Sticky ball.

struct LiftStep {
    double clock;            // seconds
    double countdownBefore;  // -1: keep what the previous step left
    double countdownAfter;
    double lastLiftAfter;
    bool lifted;
};

TEST_F(BallControlTest, StickyLiftBudgetRisesAtMostEveryTenthOfASecondAndLiftsBelowFour) {
    currentBall = stickyBall;
    stickFlag = true;
    const LiftStep steps[] = {
        {0.05, 0.0, 0.0, 0.0, true},  // less than 0.1 s since the last raise: no raise
        {0.10, -1, 0.0, 0.0, true},   // exactly 0.1 s: still no raise
        {0.15, -1, 0.2, 0.15, true},     {0.20, -1, 0.2, 0.15, true},
        {0.26, -1, 0.4, 0.26, true},     {1.00, 3.9, 4.1, 1.00, false},  // raised past 4 first, then no lift
        {1.20, 3.95, 4.15, 1.20, false}, {2.00, 4.9, 5.1, 2.00, false},  // raised while below 5
        {3.00, -1, 5.1, 2.00, false},                                    // at or above 5: no raise
    };
    for (const LiftStep& step : steps) {
        now = step.clock;
        if (step.countdownBefore >= 0) stickyCountdown = step.countdownBefore;
        const size_t forcesBefore = sticky.forces.size();
        useAbility();
        EXPECT_NEAR(stickyCountdown, step.countdownAfter, 1e-9) << "at " << step.clock;
        EXPECT_DOUBLE_EQ(lastLiftTime, step.lastLiftAfter) << "at " << step.clock;
        EXPECT_EQ(sticky.forces.size(), forcesBefore + (step.lifted ? 1 : 0)) << "at " << step.clock;
    }
    // The lift is 0.8 x 4000 upwards, not scaled by the mass or the push factor.
    ASSERT_FALSE(sticky.forces.empty());
    EXPECT_NEAR(sticky.forces[0].y, 3200.0f * frameTime, 1e-3f);
    EXPECT_EQ(sticky.forces[0].x, 0.0f);
}

TEST_F(BallControlTest, StickyBallWithoutContactNeitherLiftsNorRaisesItsBudget) {
    currentBall = stickyBall;
    stickFlag = false;
    now = 10.0;
    useAbility();
    EXPECT_EQ(stickyCountdown, 0.0);
    EXPECT_TRUE(sticky.forces.empty());
}

}  // namespace
}  // namespace qvtest
