// The window layer over the real GLFW 3 on a virtual display: the game's
// window request, callbacks at registration, a TGA picture uploaded and read
// back, real short and held key presses as the frame's polls see them, a
// key let go while another client held the keyboard, and a real key press
// that quits from inside the key callback.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "other_client.h"
#include "pin_loaded_libraries.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

using namespace glfw2;

namespace {

int sizeCalls = 0, sizeWidth = 0, sizeHeight = 0;
int positionCalls = 0;
int escapeReleases = 0;
std::vector<std::pair<int, int>> keyEvents;

void onSize(int width, int height) {
    ++sizeCalls;
    sizeWidth = width;
    sizeHeight = height;
}
void onPosition(int, int) { ++positionCalls; }
void onKeyRecord(int key, int action) { keyEvents.push_back({key, action}); }
// Sends key events through the X server to the window under the pointer and
// gives the server time to hand them to us.
bool sendKeys(const std::string& xdotoolArguments) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "xdotool is not installed (package xdotool)";
        return false;
    }
    const std::string command = "xdotool mousemove 200 200 " + xdotoolArguments + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return true;
}

// The menu's quit: terminate from inside the key callback.
void onKeyQuit(int key, int action) {
    if (key == GLFW_KEY_ESC && action == GLFW_RELEASE) {
        ++escapeReleases;
        glfwTerminate();
    }
}

std::string writePicture(const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "qv_window_gl_test.tga";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return "";
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path.string();
}

// One test: the library is started once, as in the game.
TEST(WindowOverGlfw3, GameWindowCallbacksPicturesAndQuitFromACallback) {
    glfwDisable(GLFW_MOUSE_CURSOR);  // before any window, as the game does
    ASSERT_TRUE(glfwInit());
    glfwOpenWindowHint(GLFW_WINDOW_NO_RESIZE, 1);
    glfwOpenWindowHint(GLFW_FSAA_SAMPLES, 4);
    glfwOpenWindowHint(GLFW_OPENGL_VERSION_MAJOR, 3);
    glfwOpenWindowHint(GLFW_OPENGL_VERSION_MINOR, 2);
    glfwOpenWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    ASSERT_TRUE(glfwOpenWindow(1024, 768, 0, 0, 0, 0, 24, 8, GLFW_WINDOW));
    glfwSetWindowTitle("Quorvane window test");
    pinLoadedLibraries();
    EXPECT_TRUE(hasCurrentContext());
    EXPECT_EQ(glfwGetWindowParam(GLFW_OPENED), 1);
    EXPECT_NE(glfwGetProcAddress("glCreateShader"), nullptr);

    glfwSetWindowSizeCallback(onSize);
    glfwSetMousePosCallback(onPosition);
    EXPECT_EQ(sizeCalls, 1);
    EXPECT_EQ(sizeWidth, 1024);
    EXPECT_EQ(sizeHeight, 768);
    EXPECT_EQ(positionCalls, 1);
    EXPECT_EQ(glfwGetKey(GLFW_KEY_ESC), GLFW_RELEASE);

    // A 3x2 true-colour picture stored top row first; GL gets it bottom first.
    const std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20,
                                           // top row (B, G, R)
                                           1, 2, 3, 4, 5, 6, 7, 8, 9,
                                           // bottom row
                                           10, 11, 12, 13, 14, 15, 16, 17, 18};
    const std::string path = writePicture(tga);
    ASSERT_FALSE(path.empty());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(glfwLoadTexture2D(path.c_str(), 0), GL_TRUE);
    GLint width = 0, height = 0, alignment = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(alignment, 4) << "the loader must restore the unpack alignment";
    std::vector<std::uint8_t> readBack(18, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, readBack.data());
    EXPECT_EQ(readBack, (std::vector<std::uint8_t>{12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A grey run-length picture one pixel wider than the context's largest
    // texture (a few hundred bytes of file): one line, and the bound texture
    // keeps its picture.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    ASSERT_LT(largest, detail::tgaLargestSide) << "a TGA header cannot state a larger side";
    const int wideWidth = largest + 1;
    std::vector<std::uint8_t> wide(18, 0);  // header: grey run-length (type 11), wideWidth x 1, 8 bits
    wide[2] = 11;
    wide[12] = static_cast<std::uint8_t>(wideWidth & 0xFF);
    wide[13] = static_cast<std::uint8_t>(wideWidth >> 8);
    wide[14] = 1;
    wide[16] = 8;
    for (int pixel = 0; pixel < wideWidth; pixel += 128) wide.insert(wide.end(), {0xFF, 99});
    const std::string widePath = writePicture(wide);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(glfwLoadTexture2D(widePath.c_str(), 0), GL_FALSE);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Could not load picture " + widePath + ": TGA picture of " + std::to_string(wideWidth) +
                  " x 1 is larger than the largest texture (" + std::to_string(largest) + " a side)\n");
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 3);
    std::filesystem::remove(path);

    // Real key events. A press and release sent together arrive within one
    // event polling: the key reads down at every poll of the next frame and
    // up the frame after, when its release reaches the callback.
    glfwSetKeyCallback(onKeyRecord);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers();
    if (!sendKeys("keydown a keyup a")) {
        glfwTerminate();
        GTEST_SKIP() << "xdotool could not send a key";
    }
    glfwSwapBuffers();
    EXPECT_EQ(keyEvents, (std::vector<std::pair<int, int>>{{'A', GLFW_PRESS}}));
    EXPECT_EQ(glfwGetKey('A'), GLFW_PRESS);
    EXPECT_EQ(glfwGetKey('A'), GLFW_PRESS) << "a second poll in the same frame";
    glfwSwapBuffers();
    EXPECT_EQ(keyEvents, (std::vector<std::pair<int, int>>{{'A', GLFW_PRESS}, {'A', GLFW_RELEASE}}));
    EXPECT_EQ(glfwGetKey('A'), GLFW_RELEASE);

    // A key held over frames reads down at each, and up at the first poll
    // after its release.
    keyEvents.clear();
    ASSERT_TRUE(sendKeys("keydown b"));
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey('B'), GLFW_PRESS);
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey('B'), GLFW_PRESS);
    ASSERT_TRUE(sendKeys("keyup b"));
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey('B'), GLFW_RELEASE);
    EXPECT_EQ(keyEvents, (std::vector<std::pair<int, int>>{{'B', GLFW_PRESS}, {'B', GLFW_RELEASE}}));

    // A key let go while another client holds the keyboard: its release
    // goes to that client, and GLFW reads the key as down for good. It reads
    // up from the next swap, and its release reaches the callback once; a
    // key still down when the grab ends stays held; pressed again, R is seen.
    keyEvents.clear();
    ASSERT_TRUE(sendKeys("keydown r keydown s"));
    glfwSwapBuffers();
    glfwSwapBuffers();
    ASSERT_EQ(glfwGetKey('R'), GLFW_PRESS);
    ASSERT_TRUE(other_client::grabKeyboard());
    ASSERT_TRUE(sendKeys("keyup r"));
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey('R'), GLFW_RELEASE);
    EXPECT_EQ(glfwGetKey('S'), GLFW_PRESS);
    other_client::releaseKeyboard();
    for (int frame = 0; frame < 3; ++frame) {
        glfwSwapBuffers();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(glfwGetKey('R'), GLFW_RELEASE) << "after the grab, frame " << frame;
        EXPECT_EQ(glfwGetKey('S'), GLFW_PRESS) << "after the grab, frame " << frame;
    }
    ASSERT_TRUE(sendKeys("keydown r"));
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey('R'), GLFW_PRESS);
    ASSERT_TRUE(sendKeys("keyup r keyup s"));
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey('R'), GLFW_RELEASE);
    EXPECT_EQ(glfwGetKey('S'), GLFW_RELEASE);
    EXPECT_EQ(keyEvents, (std::vector<std::pair<int, int>>{{'R', GLFW_PRESS},
                                                           {'S', GLFW_PRESS},
                                                           {'R', GLFW_RELEASE},
                                                           {'R', GLFW_PRESS},
                                                           {'R', GLFW_RELEASE},
                                                           {'S', GLFW_RELEASE}}));

    // A real Escape through the X server, released inside a swap: the
    // callback quits; the layer must survive polling and end closed.
    glfwSetKeyCallback(onKeyQuit);
    glClear(GL_COLOR_BUFFER_BIT);
    glfwSwapBuffers();
    if (!sendKeys("keydown Escape sleep 0.2 keyup Escape")) {
        glfwTerminate();
        GTEST_SKIP() << "xdotool could not send a key";
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (glfwGetWindowParam(GLFW_OPENED) && std::chrono::steady_clock::now() < deadline) {
        glfwSwapBuffers();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(escapeReleases, 1);
    EXPECT_EQ(glfwGetWindowParam(GLFW_OPENED), 0);
    EXPECT_EQ(glfwGetKey(GLFW_KEY_ESC), GLFW_RELEASE);
    EXPECT_FALSE(hasCurrentContext());
    glfwTerminate();  // the second shutdown does nothing
    glfwSwapBuffers();
}

}  // namespace
