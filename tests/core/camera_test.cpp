// Orbit camera: the hit handler's distance arithmetic, the camera step's
// matrices and ray, its guards, and the camera against a real engine scene.
#include "core/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "core/states.h"
#include "fakes.h"

namespace qvtest {
namespace {

class CameraTest : public CoreFixture {
protected:
    static bool handle(float distance) {
        NxRaycastHit hit;
        hit.distance = distance;
        return raycastReport.handleHit(hit);
    }
    static bool finite(const glm::mat4& m) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (!std::isfinite(m[c][r])) return false;
        return true;
    }
};

struct HitCase {
    const char* name;
    float desired, currentBefore, distance;
    float currentAfter, radius;  // radius: the length of the new horizontal offset
    bool offsetChanges;
};

class HitHandler : public CameraTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitHandler, DistanceSettlesInFrontOfObstaclesAndClimbsBack) {
    const HitCase& c = GetParam();
    desiredDistance = c.desired;
    currentDistance = c.currentBefore;
    cameraOffset = glm::vec3(1, 2, 3);
    EXPECT_FALSE(handle(c.distance));  // only the first hit counts
    EXPECT_NEAR(currentDistance, c.currentAfter, 1e-5f);
    if (c.offsetChanges) {
        // Yaw and pitch 0: the eye straight along +x at the ball's height.
        EXPECT_NEAR(cameraOffset.x, c.radius, 1e-5f);
        EXPECT_NEAR(cameraOffset.y, 0.0f, 1e-6f);
        EXPECT_NEAR(cameraOffset.z, 0.0f, 1e-6f);
    } else {
        EXPECT_EQ(cameraOffset, glm::vec3(1, 2, 3));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HitHandler,
                         ::testing::Values(HitCase{"TooNearIsIgnored", 10, 10, 0.005f, 10, 0, false},
                                           HitCase{"WallJumpsInFront", 10, 10, 5.0f, 4.6f, 4.6f, true},
                                           HitCase{"WallWellInFrontCreepsOut", 10, 3.0f, 5.0f, 3.2f, 3.2f, true},
                                           HitCase{"WallJustInFrontStays", 10, 4.6f, 5.0f, 4.6f, 4.6f, true},
                                           HitCase{"VeryNearWallPutsTheEyeBehind", 10, 10, 0.2f, -0.2f, -0.2f, true},
                                           HitCase{"ClearClimbs", 10, 4.6f, 20.0f, 4.8f, 4.8f, true},
                                           HitCase{"ClearAtDistanceUsesDesired", 10, 10, 20.0f, 10, 10, true},
                                           HitCase{"ClearBeyondDesiredKeepsCurrent", 5, 10, 20.0f, 10, 5, true},
                                           HitCase{"HitAtDesiredIsClear", 10, 10, 10.0f, 10, 10, true}),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return info.param.name; });

TEST_F(CameraTest, WallAtFiveThenGoneClimbsBackByFifths) {
    EXPECT_FALSE(handle(5.0f));
    EXPECT_NEAR(currentDistance, 4.6f, 1e-5f);
    const float climb[] = {4.8f, 5.0f, 5.2f, 5.4f};
    for (float expected : climb) {
        handle(50.0f);
        EXPECT_NEAR(currentDistance, expected, 1e-4f);
        EXPECT_NEAR(cameraOffset.x, expected, 1e-4f);  // the eye at the climbed distance
    }
    // Once it has climbed to the wanted distance (the last step may pass it
    // by up to 0.2), the eye stays at desiredDistance.
    for (int frame = 0; frame < 30; ++frame) handle(50.0f);
    EXPECT_GE(currentDistance, 10.0f);
    EXPECT_NEAR(cameraOffset.x, 10.0f, 1e-6f);  // the eye stays at the wanted distance
}

TEST_F(CameraTest, YawAndPitchTurnTheOffsetOnAVerticalCylinder) {
    cameraYaw = 180;    // 90 degrees
    cameraPitch = 300;  // 30 degrees
    handle(50.0f);
    EXPECT_NEAR(cameraOffset.x, 0.0f, 1e-5f);
    EXPECT_NEAR(cameraOffset.y, 5.0f, 1e-4f);
    EXPECT_NEAR(cameraOffset.z, 10.0f, 1e-5f);
}

TEST_F(CameraTest, StepPlacesEyeCastsRayTowardsItAndLooksAtTheBall) {
    ballPosition = glm::vec3(1, 2, 3);
    cameraOffset = glm::vec3(0, 3, 4);
    onWindowSize(1024, 768);
    EXPECT_EQ(services.calls, std::vector<std::string>{"viewport 0 0 1024 768"});
    EXPECT_EQ(windowWidth, 1024);
    EXPECT_EQ(eyePosition, glm::vec3(1, 5, 7));
    ASSERT_EQ(scene.rays.size(), 1u);
    EXPECT_EQ(toGlm(scene.rays[0].orig), ballPosition);
    EXPECT_NEAR(scene.rays[0].dir.y, 0.6f, 1e-6f);
    EXPECT_NEAR(scene.rays[0].dir.z, 0.8f, 1e-6f);
    EXPECT_EQ(viewMatrix, glm::lookAt(glm::vec3(1, 5, 7), ballPosition, glm::vec3(0, 1, 0)));
    EXPECT_EQ(projectionMatrix, glm::perspective(glm::radians(60.0f), 1024.0f / 768.0f, 0.1f, 10000.0f));
}

TEST_F(CameraTest, HitOfThisStepMovesTheEyeOnlyAtTheNext) {
    scene.hitDistances = {5.0f};
    onWindowSize(1024, 768);
    EXPECT_EQ(eyePosition, glm::vec3(10, 10, 10));
    onWindowSize(1024, 768);
    EXPECT_NEAR(eyePosition.x, 4.6f, 1e-5f);
}

TEST_F(CameraTest, WithoutASceneNoRayIsCastAndTheOffsetStays) {
    physicsScene = nullptr;
    onWindowSize(1024, 768);
    EXPECT_EQ(cameraOffset, glm::vec3(10, 10, 10));
    EXPECT_TRUE(scene.rays.empty());
    EXPECT_EQ(eyePosition, glm::vec3(10, 10, 10));
}

TEST_F(CameraTest, ARayThatHitsNothingLeavesTheCameraWhereItIs) {
    scene.hitDistances = {};
    cameraYaw = 123;
    onWindowSize(1024, 768);
    EXPECT_EQ(scene.rays.size(), 1u);
    EXPECT_EQ(cameraOffset, glm::vec3(10, 10, 10));
    EXPECT_EQ(currentDistance, 10.0f);
}

TEST_F(CameraTest, ZeroHeightKeepsTheLastProjection) {
    const glm::mat4 before(7.0f);
    projectionMatrix = before;
    onWindowSize(1024, 0);
    EXPECT_EQ(projectionMatrix, before);
    EXPECT_EQ(windowHeight, 0);
    EXPECT_TRUE(finite(viewMatrix));
    onWindowSize(0, 0);
    EXPECT_EQ(projectionMatrix, before);
}

TEST_F(CameraTest, HitAtExactlyTheNearLimitNeverPutsNaNIntoTheViewOrTheRay) {
    // A hit at 0.4 gives distance 0 and an offset of length 0: the eye sits
    // on the ball.
    scene.hitDistances = {0.4f};
    onWindowSize(1024, 768);
    ASSERT_EQ(cameraOffset, glm::vec3(0.0f));
    const glm::mat4 viewBefore = viewMatrix;
    cameraYaw = 180;  // the mouse still points the ray (towards +z)
    scene.hitDistances = {20.0f};
    onWindowSize(1024, 768);
    ASSERT_EQ(scene.rays.size(), 2u);
    EXPECT_NEAR(scene.rays[1].dir.z, 1.0f, 1e-6f);
    EXPECT_TRUE(std::isfinite(scene.rays[1].dir.x) && std::isfinite(scene.rays[1].dir.y));
    EXPECT_EQ(viewMatrix, viewBefore);  // no direction to look along this frame
    EXPECT_TRUE(finite(viewMatrix));
    // The camera recovers: the hit climbs it back out of the ball.
    EXPECT_NEAR(currentDistance, 0.2f, 1e-6f);
    EXPECT_NEAR(cameraOffset.z, 0.2f, 1e-6f);
    onWindowSize(1024, 768);
    EXPECT_TRUE(finite(viewMatrix));
    EXPECT_NE(viewMatrix, viewBefore);
}

// ---- Against the real engine.

class CameraInRealScene : public CameraTest {
protected:
    NxPhysicsSDK* sdk = nullptr;
    NxScene* realScene = nullptr;
    NxActor* ball = nullptr;
    NxActor* wall = nullptr;

    void SetUp() override {
        CameraTest::SetUp();
        sdk = NxCreatePhysicsSDK(NxSdkVersion);
        ASSERT_NE(sdk, nullptr);
        NxSceneDesc sceneDesc;  // no gravity: nothing moves between casts
        realScene = sdk->createScene(sceneDesc);
        ASSERT_NE(realScene, nullptr);

        NxSphereShapeDesc sphere;
        sphere.radius = 1.0f;
        NxBodyDesc body;
        NxActorDesc ballDesc;
        ballDesc.shapes.push_back(&sphere);
        ballDesc.body = &body;
        ballDesc.density = 1.0f;
        ball = realScene->createActor(ballDesc);
        ASSERT_NE(ball, nullptr);

        // A wall whose near face is 5 from the ball's centre, across the +x axis.
        NxBoxShapeDesc box;
        box.dimensions = NxVec3(0.5f, 5.0f, 5.0f);
        NxActorDesc wallDesc;
        wallDesc.shapes.push_back(&box);
        wallDesc.globalPose.t = NxVec3(5.5f, 0.0f, 0.0f);
        wall = realScene->createActor(wallDesc);
        ASSERT_NE(wall, nullptr);

        physicsScene = realScene;
        ballPosition = glm::vec3(0.0f);
        cameraOffset = glm::vec3(10.0f, 0.0f, 0.0f);
    }

    void TearDown() override {
        if (sdk != nullptr) {
            if (realScene != nullptr) sdk->releaseScene(*realScene);
            sdk->release();
        }
        CameraTest::TearDown();
    }
};

TEST_F(CameraInRealScene, WallGivesTheNearDistanceAndTheCameraClimbsBackWhenItGoes) {
    // If the ball's own sphere (which holds the ray's origin) came first, the
    // handler would ignore it and stop: the distance would stay 10.
    onWindowSize(1024, 768);
    EXPECT_NEAR(currentDistance, 4.6f, 1e-4f);
    EXPECT_NEAR(cameraOffset.x, 4.6f, 1e-4f);
    onWindowSize(1024, 768);  // the eye now in front of the wall: it stays there
    EXPECT_NEAR(currentDistance, 4.6f, 1e-4f);

    wall->setGlobalPosition(NxVec3(50.5f, 0.0f, 0.0f));  // far beyond the wanted 10
    const float climb[] = {4.8f, 5.0f, 5.2f};
    for (float expected : climb) {
        onWindowSize(1024, 768);
        EXPECT_NEAR(currentDistance, expected, 1e-4f);
        EXPECT_NEAR(cameraOffset.x, expected, 1e-4f);
    }
}

}  // namespace
}  // namespace qvtest
