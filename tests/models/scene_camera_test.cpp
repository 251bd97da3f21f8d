// The scene camera's choice and view without GL: producer cameras, camera
// nodes of the previous scene, the perspective and orthographic branches.
#include "models/scene_camera.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace {

using glm::dvec3;

void expectNear(const dvec3& actual, const dvec3& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class SceneCameraChoice : public ::testing::Test {
protected:
    void SetUp() override {
        sceneCameras.clear();
        SceneCameraNode first;
        first.name = "first";
        first.globalTransform = glm::translate(fbx::Transform(1.0), dvec3(1, 2, 3));
        SceneCameraNode second;
        second.name = "second";
        // At (10, 0, 0), turned 90 degrees about y: local +x looks along scene -z.
        second.globalTransform =
            glm::rotate(glm::translate(fbx::Transform(1.0), dvec3(10, 0, 0)), glm::radians(90.0), dvec3(0, 1, 0));
        second.camera.interestPosition = dvec3(10, 0, -5);
        second.camera.apertureMode = 1;
        second.camera.fieldOfView = 60.0;
        second.camera.nearPlane = 0.5;
        second.camera.farPlane = 50.0;
        sceneCameras = {first, second};
    }
    void TearDown() override { sceneCameras.clear(); }
};

TEST_F(SceneCameraChoice, ProducerNamesAndUnknownNamesGiveProducerCameras) {
    const auto& producers = producerCameras();
    ASSERT_EQ(producers.size(), 7u);
    for (const CameraProperties& producer : producers) {
        const CameraChoice choice = findCurrentCamera(producer.name);
        EXPECT_EQ(choice.camera, &producer);
        EXPECT_EQ(choice.node, nullptr);
        EXPECT_TRUE(isStandardViewCamera(choice.camera));
    }
    for (const char* name : {"", "nobody", "Producer perspective"}) {
        const CameraChoice choice = findCurrentCamera(name);
        EXPECT_EQ(choice.camera, &producers[0]) << name;
        EXPECT_EQ(choice.node, nullptr);
    }
}

TEST_F(SceneCameraChoice, NodeNameSelectsThatNodeAndRefreshesItsPosition) {
    const CameraChoice choice = findCurrentCamera("first");
    ASSERT_EQ(choice.node, &sceneCameras[0]);
    EXPECT_EQ(choice.camera, &sceneCameras[0].camera);
    EXPECT_FALSE(isStandardViewCamera(choice.camera));
    expectNear(choice.camera->position, dvec3(1, 2, 3));
}

TEST_F(SceneCameraChoice, SwitcherWithoutCurveTakesTheFirstCamera) {
    EXPECT_EQ(findCurrentCamera("Camera Switcher").node, &sceneCameras[0]);
    sceneCameras.clear();
    EXPECT_TRUE(isStandardViewCamera(findCurrentCamera("Camera Switcher").camera));
}

// The producer perspective camera: eye (0, 71.3, 287.5) looking at the
// origin, vertical field of view 40 degrees over a 0.816 x 0.612 film gate.
TEST_F(SceneCameraChoice, ProducerPerspectiveView) {
    const SceneView view = computeSceneView(findCurrentCamera("Producer Perspective"));
    EXPECT_TRUE(view.perspective);
    EXPECT_DOUBLE_EQ(view.fieldOfViewY, 40.0);
    EXPECT_NEAR(view.aspect, 0.816 / 0.612, 1e-12);
    EXPECT_DOUBLE_EQ(view.nearPlane, 10.0);
    EXPECT_DOUBLE_EQ(view.farPlane, 4000.0);
    expectNear(view.eye, dvec3(0, 71.3, 287.5));
    expectNear(view.centre, dvec3(0, 0, 0));
    // up is made perpendicular to the view direction
    EXPECT_NEAR(glm::dot(view.up, glm::normalize(view.centre - view.eye)), 0.0, 1e-12);
    EXPECT_GT(view.up.y, 0.9);
}

// Orthographic producer cameras: planes of half-size 178 widened to the
// 1024 x 768 window.
TEST_F(SceneCameraChoice, ProducerTopIsOrthographic) {
    const SceneView view = computeSceneView(findCurrentCamera("Producer Top"));
    EXPECT_FALSE(view.perspective);
    EXPECT_NEAR(view.left, -178.0 * 1024.0 / 768.0, 1e-9);
    EXPECT_NEAR(view.right, 178.0 * 1024.0 / 768.0, 1e-9);
    EXPECT_DOUBLE_EQ(view.bottom, -178.0);
    EXPECT_DOUBLE_EQ(view.top, 178.0);
    expectNear(view.eye, dvec3(0, 4000, 0));
    expectNear(view.up, dvec3(0, 0, -1));
}

// A scene camera looks along its node's local +x, as far as its interest
// position lies from the node, with the node's local y as up.
TEST_F(SceneCameraChoice, NodeCameraLooksAlongItsLocalX) {
    const SceneView view = computeSceneView(findCurrentCamera("second"));
    EXPECT_TRUE(view.perspective);
    expectNear(view.eye, dvec3(10, 0, 0));
    expectNear(view.centre, dvec3(10, 0, -5));
    expectNear(view.up, dvec3(0, 1, 0));
    EXPECT_NEAR(view.fieldOfViewY, 60.0 / (0.816 / 0.612), 1e-9);  // horizontal aperture mode
    EXPECT_DOUBLE_EQ(view.nearPlane, 0.5);
    EXPECT_DOUBLE_EQ(view.farPlane, 50.0);
}

TEST_F(SceneCameraChoice, RollTurnsUpAboutTheViewDirection) {
    CameraProperties rolled = producerCameras()[0];
    rolled.roll = 90.0;
    rolled.position = dvec3(0, 0, 10);
    rolled.interestPosition = dvec3(0, 0, 0);
    const SceneView view = computeSceneView({&rolled, nullptr});
    // Looking down -z with up +y; rolled 90 degrees, up becomes +x.
    expectNear(view.up, dvec3(1, 0, 0), 1e-4);
}

TEST_F(SceneCameraChoice, ApertureModesGiveTheVerticalFieldOfView) {
    CameraProperties camera;
    camera.fieldOfView = 50.0;
    camera.fieldOfViewY = 33.0;
    camera.apertureWidth = 2.0;
    camera.apertureHeight = 1.0;
    camera.focalLength = 25.4;  // over a 2-inch gate: 90 degrees across, 45 after the aspect
    const struct {
        int mode;
        double expected;
    } cases[] = {{0, 33.0}, {1, 25.0}, {2, 50.0}, {3, 45.0}, {7, 0.0}};
    for (const auto& c : cases) {
        camera.apertureMode = c.mode;
        EXPECT_NEAR(computeSceneView({&camera, nullptr}).fieldOfViewY, c.expected, 1e-9) << "mode " << c.mode;
    }
}

TEST(SceneCameraWithoutCamera, DefaultsToOrthographicLookDownMinusZ) {
    const SceneView view = computeSceneView({});
    EXPECT_FALSE(view.perspective);
    expectNear(view.eye, dvec3(0, 0, 1));
    expectNear(view.centre, dvec3(0, 0, 0));
    EXPECT_DOUBLE_EQ(view.nearPlane, 0.01);
    EXPECT_DOUBLE_EQ(view.farPlane, 1000.0);
}

TEST(SceneCameraWithoutContext, ApplyAndDrawingTouchNoGl) {
    applySceneCamera();
    EXPECT_FALSE(sceneCameraUsedGl());
    drawAxisCross(fbx::Transform(1.0));
    drawCameraOutline(fbx::Transform(1.0), 30.0);
    drawSkeletonLine(fbx::Transform(1.0), fbx::Transform(1.0));
}

}  // namespace
