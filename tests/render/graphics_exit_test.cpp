// The ways graphics start-up ends the process: no window library, no window
// from any of the three attempts, no GLEW. Each prints its line and ends
// with exit code 1. The window library runs on a fake back end, so no
// display is needed; each case runs in a child process (a death test) whose
// standard output is sent to its standard error, where the test reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "fake_window.h"
#include "platform/window/window_internal.h"
#include "render/graphics_internal.h"
#include "render/renderer.h"

namespace {

// Fails where the case says; logs the calls that matter on standard error.
class FailingBackend : public FakeWindowBackend {
public:
    FailingBackend() {
        width = 1024;
        height = 768;
    }
    bool initWorks = true;
    bool windowOpens = false;

    bool init() override { return initWorks; }
    void terminate() override { std::fprintf(stderr, "[terminate]\n"); }
    bool openWindow(const glfw2::detail::WindowRequest& request) override {
        std::fprintf(stderr, "[open %d.%d]\n", request.versionMajor, request.versionMinor);
        return windowOpens;
    }
    // No context behind the window (procAddress finds nothing): GLEW finds
    // no GL version and fails.
};

// initGraphics in the death test's child, its console lines on standard error.
void startGraphicsOn(FailingBackend& backend) {
    glfw2::detail::setBackendForTesting(&backend);
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    initGraphics();
}

TEST(GraphicsStartUpFailure, NoWindowLibrary) {
    FailingBackend backend;
    backend.initWorks = false;
    EXPECT_EXIT(startGraphicsOn(backend), ::testing::ExitedWithCode(1), "^Could not init GLFW!\n$");
}

TEST(GraphicsStartUpFailure, NoWindowFromAnyAttemptShutsTheLibraryDown) {
    FailingBackend backend;
    EXPECT_EXIT(startGraphicsOn(backend), ::testing::ExitedWithCode(1),
                "^GLFW initialized\n\\[open 3\\.2\\]\n\\[open 3\\.0\\]\n\\[open 1\\.0\\]\n"
                "Failed to create OpenGL window!\n\\[terminate\\]\n$");
}

TEST(GraphicsStartUpFailure, NoGlewLeavesTheLibraryRunning) {
    FailingBackend backend;
    backend.windowOpens = true;
    EXPECT_EXIT(startGraphicsOn(backend), ::testing::ExitedWithCode(1),
                "^GLFW initialized\n\\[open 3\\.2\\]\nOpenGL 3\\.2 core context created\n"
                "Could not init GLEW!\n$");
}

// Which contexts are too old to draw the game, and the line that says so:
// what the context gives, what the game needs.
TEST(ContextTooOld, OnlyContextsBeforeGl30OrGlsl130AreRefused) {
    const char* const needs = " is too old for this game: it needs OpenGL 3.0 with GLSL 1.30 or newer.";
    const struct {
        const char* gl;
        const char* glsl;
        std::string line;  // empty: new enough
    } cases[] = {
        {"4.5 (Core Profile) Mesa 22.3.6", "4.50", ""},
        {"3.2 (Core Profile) Mesa 22.3.6", "1.50", ""},
        {"3.0 Mesa 22.3.6", "1.30", ""},
        {"3.1 Mesa 22.3.6", nullptr, ""},  // names no GLSL: taken at its GL version
        {"2.1 Mesa 22.3.6", "1.20", std::string("OpenGL 2.1 with GLSL 1.20") + needs},
        // Mesa held to 2.1 still compiles newer GLSL, but the renderer needs 3.0.
        {"2.1 Mesa 22.3.6", "4.50", std::string("OpenGL 2.1 with GLSL 4.50") + needs},
        {"1.4", nullptr, std::string("OpenGL 1.4 without GLSL") + needs},
        {"3.0 Mesa 22.3.6", "1.20", std::string("OpenGL 3.0 with GLSL 1.20") + needs},
        {"2.0", "1.10", std::string("OpenGL 2.0 with GLSL 1.10") + needs},
        // No context current (or a text that is no version): not judged here.
        {nullptr, nullptr, ""},
        {"OpenGL ES", "1.00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gl ? c.gl : "(null)") + " / " + (c.glsl ? c.glsl : "(null)"));
        EXPECT_EQ(contextTooOldLine(c.gl, c.glsl), c.line);
    }
}

}  // namespace
