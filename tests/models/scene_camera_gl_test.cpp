// Loads in real contexts: a core profile (the game's) must come out without
// a GL error and without any fixed-function call; a compatibility profile
// gets the scene camera's matrices and the debug lines in the back buffer.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "fbx_scene_text.h"
#include "models/models.h"
#include "models/scene_camera.h"
#include "platform/gl/gl_context.h"
#include "profile_window.h"

namespace {

// Used for the window, the viewport and the readback; the red-pixel threshold is half of it.
constexpr int windowSize = 64;

// Terminates GLFW once, after all tests. gtest owns the environment passed to
// AddGlobalTestEnvironment.
class GlfwEnvironment : public ::testing::Environment {
public:
    void TearDown() override { glfwTerminate(); }
};
const auto* const glfwEnvironment = ::testing::AddGlobalTestEnvironment(new GlfwEnvironment);

std::filesystem::path folder() {
    // Created on first use and kept for the whole run; the process id keeps parallel runs apart.
    static const std::filesystem::path path = [] {
        auto p = std::filesystem::temp_directory_path() / ("qv_periphery_gl_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

std::string write(const std::string& name, const std::string& text) {
    const std::string path = (folder() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Every kind of node the walk draws for: a camera, a null, a skinned mesh
// whose bones span x -100..100 (one red limb line across the view).
// The skeleton comes last, so the last drawing is the limb line.
std::string everyKindScene() {
    scenetext::Scene scene;
    // Camera attribute 1 belongs to model cam1 at z 50, which hangs under the root.
    scene.cameraAttribute(1, 45, 1, 500, 4, 3);
    scene.model(2, "cam1", "Camera", 0, 0, 50);
    scene.connect(1, 2);
    scene.connect(2, 0);
    scene.model(3, "marker", "Null", 0, 10, 0);
    scene.connect(3, 0);
    scene.mesh(10, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3});
    scene.model(11, "body", "Mesh");
    scene.connect(10, 11);
    scene.connect(11, 0);
    scene.model(20, "bone1", "LimbNode", -100, 0, 0);
    scene.limbAttribute(21);
    scene.connect(21, 20);
    scene.connect(20, 0);
    // bone2 sits 200 in x relative to bone1 at -100, so the bones reach from x -100 to x 100.
    scene.model(22, "bone2", "LimbNode", 200, 0, 0);
    scene.limbAttribute(23);
    scene.connect(23, 22);
    scene.connect(22, 20);
    // The skin hangs on geometry 10, and its two clusters link to bone1 and bone2, so the mesh is
    // skinned by this skeleton.
    scene.skin(30);
    scene.connect(30, 10);
    scene.cluster(31, {0}, {1.0}, scenetext::translation(100, 0, 0), scenetext::translation(-100, 0, 0));
    scene.cluster(32, {1}, {1.0}, scenetext::translation(-100, 0, 0), scenetext::translation(100, 0, 0));
    scene.connect(31, 30);
    scene.connect(32, 30);
    scene.connect(20, 31);
    scene.connect(22, 32);
    return scene.text();
}

// A single Null, so the last thing drawn is its axis cross.
std::string nullOnlyScene() {
    scenetext::Scene scene;
    scene.model(3, "marker", "Null");
    scene.connect(3, 0);
    return scene.text();
}

// The log is captured only to keep it off the console and is then discarded; only the extracted
// positions are returned.
std::vector<double> load(const std::string& path) {
    Sphere model;
    loadDestModel = &model;
    ::testing::internal::CaptureStdout();
    loadModelFile(path);
    ::testing::internal::GetCapturedStdout();
    loadDestModel = nullptr;
    return model.positions;
}

class SceneCameraGl : public ::testing::Test {
protected:
    void use(bool core) {
        ASSERT_TRUE(makeContextCurrentWithGlew(profileWindow(core, windowSize, "scene camera test")));
    }
};

TEST_F(SceneCameraGl, CoreProfileLoadLeavesNoErrorAndTheSameVertices) {
    // Detaching any current context makes the first load run with no GL at all, giving the
    // reference vertices.
    glfwMakeContextCurrent(nullptr);
    const std::string path = write("every_kind.fbx", everyKindScene());
    const std::vector<double> withoutContext = load(path);
    EXPECT_FALSE(sceneCameraUsedGl());

    use(true);
    EXPECT_FALSE(fixedFunctionContextCurrent());
    const std::vector<double> inCore = load(path);
    EXPECT_FALSE(sceneCameraUsedGl());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // A core context must not change what is extracted: the same nine values as with no context.
    EXPECT_EQ(inCore, withoutContext);
    EXPECT_EQ(inCore.size(), 9u);
}

TEST_F(SceneCameraGl, CompatibilityProfileGetsTheCameraAndTheLines) {
    use(false);
    ASSERT_TRUE(fixedFunctionContextCurrent());
    // A black background and no depth test mean any red pixel read back comes from the drawn
    // lines.
    glViewport(0, 0, windowSize, windowSize);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    load(write("every_kind_compat.fbx", everyKindScene()));
    EXPECT_TRUE(sceneCameraUsedGl());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The producer perspective camera of the (still empty) new scene.
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLdouble projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    // The expected camera: 40-degree field of view, aspect 0.816/0.612, near plane 10, far plane
    // 4000. The eye looks at the origin, with up rebuilt as right × forward so it is orthogonal to
    // the view direction.
    const glm::dmat4 expectedProjection = glm::perspective(glm::radians(40.0), 0.816 / 0.612, 10.0, 4000.0);
    const glm::dvec3 eye(0, 71.3, 287.5);
    const glm::dvec3 forward = glm::normalize(-eye);
    const glm::dvec3 right = glm::normalize(glm::cross(forward, glm::dvec3(0, 1, 0)));
    const glm::dmat4 expectedModelview = glm::lookAt(eye, glm::dvec3(0), glm::cross(right, forward));
    for (int i = 0; i < 16; ++i) {
        // Both glGetDoublev and glm store matrices column-major, so element i compares directly.
        EXPECT_NEAR(projection[i], (&expectedProjection[0][0])[i], 1e-5) << "projection " << i;
        EXPECT_NEAR(modelview[i], (&expectedModelview[0][0])[i], 1e-5) << "modelview " << i;
    }

    // The limb line was last: red, width 2, and it crosses the back buffer.
    GLdouble colour[4];
    glGetDoublev(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(glm::dvec3(colour[0], colour[1], colour[2]), glm::dvec3(1, 0, 0));
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 2.0f);
    // glFinish makes sure the drawing is done before the back buffer is read.
    glFinish();
    std::vector<unsigned char> pixels(windowSize * windowSize * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, windowSize, windowSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int red = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        if (pixels[i] > 200 && pixels[i + 1] < 50 && pixels[i + 2] < 50) ++red;
    EXPECT_GT(red, windowSize / 2);

    // An axis cross last: white, width 1.
    load(write("null_only.fbx", nullOnlyScene()));
    glGetDoublev(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(glm::dvec3(colour[0], colour[1], colour[2]), glm::dvec3(1, 1, 1));
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
