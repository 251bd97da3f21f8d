// Whole loads of hand-written FBX files through the loader: blend shapes
// weighted at time zero, skins against moved bones, camera nodes and the
// diffuse TGA textures of the materials. No window exists here, so the
// scene camera and debug drawing must leave GL alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fbx_scene_text.h"
#include "models/models.h"
#include "models/scene_camera.h"
#include "models/scene_preparation.h"
#include "platform/gl/gl_context.h"

namespace {

using scenetext::translation;

class SceneLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::filesystem::temp_directory_path() / ("qv_periphery_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    static std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return path;
    }

    // Positions the loader extracts from a file, 3 doubles per corner.
    static std::vector<double> loadPositions(const std::string& path) {
        Sphere model;
        loadDestModel = &model;
        loadModelFile(path);
        loadDestModel = nullptr;
        return model.positions;
    }

    static std::filesystem::path folder;
};
std::filesystem::path SceneLoad::folder;

void expectPositions(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << "coordinate " << i;
}

// Node "plain" with one shape (point 0 up 3 in z, weight 20 at time zero),
// then node "morph": a quad as two triangles with two materials (the reader
// splits it in two) and three shapes: C has no curve and is not applied,
// A lifts every point by 1 in z and reads 50 at time zero (100 later),
// B moves point 0 by 2 in x at 100 (0 later).
std::string morphScene() {
    scenetext::Scene scene;
    scene.mesh(10, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3});
    scene.model(11, "plain", "Mesh");
    scene.connect(10, 11);
    scene.connect(11, 0);
    scene.blendShape(50);
    scene.connect(50, 10);
    scene.shapeChannel(51, 52, "plainS", {0}, {0, 0, 3});
    scene.connect(51, 50);

    scene.mesh(20, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, -3, 0, 2, -4}, {0, 1});
    scene.model(21, "morph", "Mesh", 30, 40, 50);  // placement never moves extracted points
    scene.material(22, "first");
    scene.material(23, "second");
    scene.connect(20, 21);
    scene.connect(22, 21);
    scene.connect(23, 21);
    scene.connect(21, 0);

    scene.blendShape(30);
    scene.connect(30, 20);
    scene.shapeChannel(35, 36, "undrivenC", {1}, {0, 5, 0});
    scene.shapeChannel(31, 32, "liftA", {0, 1, 2, 3}, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    scene.shapeChannel(33, 34, "pushB", {0}, {2, 0, 0});
    for (long channel : {35, 31, 33}) scene.connect(channel, 30);

    scene.animationStack(40, 41);
    scene.deformPercentCurve(41, 42, 43, 31, 50, 100);
    scene.deformPercentCurve(41, 44, 45, 33, 100, 0);
    scene.deformPercentCurve(41, 46, 47, 51, 20, 0);
    return scene.text();
}

TEST_F(SceneLoad, BlendShapesTakeTheirWeightAtTimeZero) {
    const std::vector<double> positions = loadPositions(write("morph.fbx", morphScene()));
    expectPositions(positions, {
                                   0, 0, 0.6, 1, 0, 0,   0, 1, 0,    // plain
                                   2, 0, 0.5, 1, 0, 0.5, 1, 1, 0.5,  // morph, first material
                                   2, 0, 0.5, 1, 1, 0.5, 0, 1, 0.5,  // morph, second material
                               });
    EXPECT_FALSE(sceneCameraUsedGl());
}

// A mesh placed at (0, 0, 7) bound to bone1 (bind (2, 0, 0), now (2, 3, 0))
// and its child bone2 (still at its bind placement).
std::string skinScene() {
    scenetext::Scene scene;
    scene.mesh(10, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3});
    scene.model(11, "body", "Mesh", 0, 0, 7);
    scene.connect(10, 11);
    scene.connect(11, 0);

    scene.model(20, "bone1", "LimbNode", 2, 3, 0);
    scene.limbAttribute(21);
    scene.connect(21, 20);
    scene.connect(20, 0);
    scene.model(22, "bone2", "LimbNode", 1, 0, 0);
    scene.limbAttribute(23);
    scene.connect(23, 22);
    scene.connect(22, 20);

    scene.skin(30);
    scene.connect(30, 10);
    // Transform = link bind^-1 x mesh bind.
    scene.cluster(31, {0, 1}, {1.0, 0.5}, translation(-2, 0, 7), translation(2, 0, 0));
    scene.cluster(32, {1}, {0.5}, translation(-3, -3, 7), translation(3, 3, 0));
    scene.connect(31, 30);
    scene.connect(32, 30);
    scene.connect(20, 31);
    scene.connect(22, 32);
    return scene.text();
}

TEST_F(SceneLoad, SkinMovesPointsWithTheirBonesInMeshSpace) {
    ::testing::internal::CaptureStdout();
    const std::vector<double> positions = loadPositions(write("skin.fbx", skinScene()));
    const std::string console = ::testing::internal::GetCapturedStdout();
    // Point 0 follows bone1 fully; point 1 is half bone1, half the resting
    // bone2 (weights normalized); point 2 is not bound.
    expectPositions(positions, {0, 3, 0, 1, 1.5, 0, 0, 1, 0});
    // One global-transform query per node (3) and per linked cluster (2).
    std::size_t queries = 0;
    for (std::size_t at = console.find("GLOBAL POSITION\n"); at != std::string::npos;
         at = console.find("GLOBAL POSITION\n", at + 1))
        ++queries;
    EXPECT_EQ(queries, 5u);
}

std::vector<unsigned char> tgaFile(int type, int width, int height, int depth, int descriptor,
                                   const std::vector<unsigned char>& pixels) {
    std::vector<unsigned char> bytes(18 + pixels.size(), 0);
    bytes[2] = static_cast<unsigned char>(type);
    bytes[12] = static_cast<unsigned char>(width);
    bytes[14] = static_cast<unsigned char>(height);
    bytes[16] = static_cast<unsigned char>(depth);
    bytes[17] = static_cast<unsigned char>(descriptor);
    std::copy(pixels.begin(), pixels.end(), bytes.begin() + 18);
    return bytes;
}

TEST_F(SceneLoad, CamerasAndDiffuseTexturesAreCollected) {
    // a.tga is stored top row first; B.TGA is a grey pixel.
    const std::string topDown = writeBytes("a.tga", tgaFile(2, 1, 2, 24, 0x20, {7, 8, 9, 1, 2, 3}));
    const std::string grey = writeBytes("B.TGA", tgaFile(3, 1, 1, 8, 0, {200}));
    const std::string targa = writeBytes("c.targa", tgaFile(3, 1, 1, 8, 0, {1}));
    const std::string corrupt = writeBytes("corrupt.tga", tgaFile(2, 4, 4, 24, 0, {1, 2, 3}));
    const std::string missing = (folder / "missing.tga").string();

    scenetext::Scene scene;
    scene.cameraAttribute(1, 45, 1, 500, 640, 480);
    scene.model(2, "cam1", "Camera", 5, 6, 7);
    scene.connect(1, 2);
    scene.connect(2, 0);

    // Six triangles, one material each; the first two materials share one texture.
    std::vector<double> vertices;
    std::vector<int> polygons, materials;
    for (int t = 0; t < 6; ++t) {
        vertices.insert(vertices.end(), {double(t), 0, 0, double(t) + 1, 0, 0, double(t), 1, 0});
        polygons.insert(polygons.end(), {3 * t, 3 * t + 1, -(3 * t + 2) - 1});
        materials.push_back(t);
    }
    scene.mesh(10, vertices, polygons, materials);
    scene.model(11, "box", "Mesh");
    scene.connect(10, 11);
    scene.connect(11, 0);
    const std::vector<std::string> files{topDown, grey, targa, missing, corrupt};
    for (long t = 0; t < 5; ++t) scene.texture(30 + t, files[static_cast<std::size_t>(t)]);
    const long textureOfMaterial[6] = {30, 30, 31, 32, 33, 34};
    for (long m = 0; m < 6; ++m) {
        scene.material(20 + m, "m" + std::to_string(m));
        scene.connect(20 + m, 11);
        scene.connectProperty(textureOfMaterial[m], 20 + m, "DiffuseColor");
    }

    const std::vector<double> positions = loadPositions(write("camera_textures.fbx", scene.text()));
    EXPECT_EQ(positions.size(), 6u * 9u);

    const std::vector<SceneTexture>& textures = sceneTextures.records;
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0].texture, topDown);
    EXPECT_EQ(textures[0].width, 1);
    EXPECT_EQ(textures[0].height, 2);
    ASSERT_NE(textures[0].pixels, nullptr);
    EXPECT_EQ(*textures[0].pixels, (std::vector<std::uint8_t>{1, 2, 3, 7, 8, 9}));  // bottom row first
    EXPECT_EQ(textures[1].texture, grey);
    ASSERT_NE(textures[1].pixels, nullptr);
    EXPECT_EQ(*textures[1].pixels, (std::vector<std::uint8_t>{200, 200, 200}));

    ASSERT_EQ(sceneCameras.size(), 1u);
    const SceneCameraNode& camera = sceneCameras[0];
    EXPECT_EQ(camera.name, "cam1");
    EXPECT_EQ(glm::dvec3(camera.globalTransform[3]), glm::dvec3(5, 6, 7));
    EXPECT_NEAR(camera.camera.fieldOfView, 45.0, 1e-4);
    EXPECT_DOUBLE_EQ(camera.camera.nearPlane, 1.0);
    EXPECT_DOUBLE_EQ(camera.camera.farPlane, 500.0);
    EXPECT_NEAR(camera.camera.apertureWidth / camera.camera.apertureHeight, 640.0 / 480.0, 1e-6);

    // The next import replaces both lists; a failed one leaves them alone.
    loadPositions((folder / "no_such_file.fbx").string());
    EXPECT_EQ(sceneTextures.records.size(), 2u);
    EXPECT_EQ(sceneCameras.size(), 1u);
    loadPositions(write("plain.fbx", skinScene()));
    EXPECT_TRUE(sceneTextures.records.empty());
    EXPECT_TRUE(sceneCameras.empty());
}

TEST_F(SceneLoad, NoWindowMeansNoGlAndTheSameVertices) {
    const std::string path = write("morph_again.fbx", morphScene());
    const std::vector<double> first = loadPositions(path);
    EXPECT_FALSE(sceneCameraUsedGl());
    EXPECT_FALSE(fixedFunctionContextCurrent());
    EXPECT_EQ(loadPositions(path), first);
}

}  // namespace
