// Texture upload into real contexts (core and compatibility profile): the
// mipmap chain, the texel layout, reloads and a clean GL error state.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "models/models.h"
#include "profile_window.h"

namespace {

// Each case names its run through the instantiation lambda. `core` picks the profile that
// `profileWindow` is asked for, so every upload test runs once per profile.
struct ContextCase {
    const char* name;
    bool core;
};

// `glfwTerminate` runs once, after every test in the binary has finished, so GLFW stays
// initialised across both parameterised profiles.
class GlfwEnvironment : public ::testing::Environment {
public:
    void TearDown() override { glfwTerminate(); }
};
// Registering during static initialisation gives the environment to gtest before any test starts;
// the variable exists only to force that call.
const auto* const glfwEnvironment = ::testing::AddGlobalTestEnvironment(new GlfwEnvironment);

class TextureUpload : public ::testing::TestWithParam<ContextCase> {
protected:
    // The context must be current before any GL call in the test, and the `ASSERT` stops the test
    // when no window or loader can be made. The folder name carries the process id so that
    // concurrent test processes do not share files.
    void SetUp() override {
        ASSERT_TRUE(makeContextCurrentWithGlew(profileWindow(GetParam().core, 64, "texture test")));
        setTextureUploadEnabled(true);
        folder = std::filesystem::temp_directory_path() / ("qv_texture_gl_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The `error_code` overload keeps a failed removal from throwing out of `TearDown`.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string writeFile(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // Reads mip level 0 back as RGB bytes, `side * side * 3` of them. A pack alignment of 1 makes
    // GL write rows with no padding, so the buffer size holds for any side.
    static std::vector<unsigned char> readLevel0(GLuint texture, int side) {
        std::vector<unsigned char> texels(static_cast<std::size_t>(side) * side * 3);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }
    std::filesystem::path folder;
};

// A 128 x 128 image has levels 0 to 7, since 128 >> 7 = 1, so level 7 must be 1 x 1 when the whole
// chain was built.
TEST_P(TextureUpload, ColourTextureHasItsMipChainDownToOneTexelAndNoErrorLeft) {
    // Every byte is 90 except a red first texel. Reading bytes 0 to 3 back shows that the channels
    // keep RGB order and that texel 1 starts at byte 3.
    std::vector<unsigned char> bytes(128 * 128 * 3, 90);
    bytes[0] = 255;
    bytes[1] = 0;
    bytes[2] = 0;
    const std::string path = writeFile("red.raw", bytes);
    Sphere record;
    // One triangle: three corners of three doubles. After `buildMeshArrays`, the tangent array is
    // expected to hold 3 values for each of the 3 corners, so 9.
    record.positions = {1, 0, 0, 0, 0, 1, 0, 0, 0};
    buildMeshArrays(&record);
    ::testing::internal::CaptureStdout();
    loadColorTexture(&record, path, 128, 128);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_NE(record.colorTexture, 0u);
    EXPECT_EQ(record.tangentArray.size(), 9u);

    glBindTexture(GL_TEXTURE_2D, record.colorTexture);
    GLint width = 0, height = 0;
    // Level 7 is the last level of a 128-texel side.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 7, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 7, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    GLint minFilter = 0, wrapS = 0, wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(wrapS, GL_REPEAT);
    EXPECT_EQ(wrapT, GL_REPEAT);

    const std::vector<unsigned char> texels = readLevel0(record.colorTexture, 128);
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[1], 0);
    EXPECT_EQ(texels[2], 0);
    EXPECT_EQ(texels[3], 90);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A 16 x 16 RGB texture needs 768 bytes but the file has 100. Bytes 0 to 99 must keep the value
// 200, and everything after them must read as zero.
TEST_P(TextureUpload, ShortFileLeavesTheMissingTexelsBlack) {
    const std::string path = writeFile("short.raw", std::vector<unsigned char>(100, 200));
    Sphere record;
    ::testing::internal::CaptureStdout();
    loadNormalMap(&record, path, 16, 16);
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(record.normalTexture, 0u);
    const std::vector<unsigned char> texels = readLevel0(record.normalTexture, 16);
    EXPECT_EQ(texels[99], 200);
    EXPECT_EQ(texels[100], 0);
    EXPECT_EQ(texels.back(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The same file is loaded twice through each path. A texture name may be reused by GL, so the
// check only requires that the old name is no longer a live texture unless it is the current one.
TEST_P(TextureUpload, LoadingAgainReplacesTheOldTexture) {
    const std::string path = writeFile("grey.raw", std::vector<unsigned char>(32 * 32 * 3, 128));
    Sphere record;
    ::testing::internal::CaptureStdout();
    loadNormalMap(&record, path, 32, 32);
    const GLuint first = record.normalTexture;
    loadNormalMap(&record, path, 32, 32);
    loadRawTexture(path, 32, 32);
    const GLuint rawFirst = brickNormalTexture;
    loadRawTexture(path, 32, 32);
    ::testing::internal::GetCapturedStdout();
    EXPECT_NE(record.normalTexture, 0u);
    EXPECT_FALSE(glIsTexture(first) && first != record.normalTexture);
    EXPECT_FALSE(glIsTexture(rawFirst) && rawFirst != brickNormalTexture);
    // The raw path's texture, held in `brickNormalTexture`, is expected to use plain linear
    // minification, with no mipmap filter.
    glBindTexture(GL_TEXTURE_2D, brickNormalTexture);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A path that does not exist must leave the texture name at 0 and leave no pending GL error.
TEST_P(TextureUpload, MissingFileCreatesNoTexture) {
    Sphere record;
    ::testing::internal::CaptureStdout();
    loadColorTexture(&record, "Common\\not_here.raw", 128, 128);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(record.colorTexture, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each test runs twice, once per profile, and is suffixed "core_3_2" or "compatibility".
INSTANTIATE_TEST_SUITE_P(Profiles, TextureUpload,
                         ::testing::Values(ContextCase{"core_3_2", true}, ContextCase{"compatibility", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
