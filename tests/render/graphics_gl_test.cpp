// Graphics start-up and shutdown on a virtual display, run in the run-time
// tree (the shader sources are read from the working directory). CTest runs
// it twice: with the driver's newest context, and with the driver held to
// OpenGL 3.0 (MESA_GL_VERSION_OVERRIDE=3.0) so that the fallback is taken.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "core/globals.h"
#include "pin_loaded_libraries.h"
#include "platform/window/window.h"
#include "render/graphics_internal.h"
#include "render/renderer.h"

namespace {

bool heldToGl30() {
    const char* override = std::getenv("MESA_GL_VERSION_OVERRIDE");
    return override != nullptr && std::strcmp(override, "3.0") == 0;
}

std::string startGraphicsCapturingOutput() {
    ::testing::internal::CaptureStdout();
    initGraphics();
    return ::testing::internal::GetCapturedStdout();
}

std::string reportCapturingOutput() {
    ::testing::internal::CaptureStdout();
    reportGlError();
    return ::testing::internal::GetCapturedStdout();
}

unsigned* const kShaderAndProgramNames[] = {
    &shadowVertexShader, &shadowFragmentShader, &simpleVertexShader,    &simpleFragmentShader,
    &rayVertexShader,    &rayFragmentShader,    &rayRenderVertexShader, &rayRenderFragmentShader,
    &menuVertexShader,   &menuFragmentShader,   &simpleProgram,         &shadowProgram,
    &rayProgram,         &rayRenderProgram,     &menuProgram,
};

// ---- The error table, without a context. -------------------------------------

TEST(GlErrorText, EveryCodeHasItsLine) {
    const struct {
        unsigned code;
        const char* line;
    } cases[] = {
        {GL_NO_ERROR, nullptr},
        {GL_INVALID_ENUM, "GL: enum argument out of range."},
        {GL_INVALID_VALUE, nullptr},
        {GL_INVALID_OPERATION, "GL: Operation illegal in current state."},
        {GL_STACK_OVERFLOW, "GL: Unknown error."},
        {GL_STACK_UNDERFLOW, "GL: Unknown error."},
        {GL_OUT_OF_MEMORY, "GL: Not enough memory left to execute command."},
        {GL_INVALID_FRAMEBUFFER_OPERATION, "GL: Framebuffer object is not complete."},
        {0x0507 /* GL_CONTEXT_LOST */, "GL: Unknown error."},
        {0xFFFFFFFFu, "GL: Unknown error."},
    };
    for (const auto& testCase : cases) {
        const char* line = glErrorText(testCase.code);
        if (testCase.line == nullptr)
            EXPECT_EQ(line, nullptr) << std::hex << testCase.code;
        else
            EXPECT_STREQ(line, testCase.line) << std::hex << testCase.code;
    }
}

// The same error in every frame: its line once, then a count at most every
// five seconds; another error, or a quiet spell, ends the count.
TEST(GlErrorRepeats, RepeatsAreCountedAndPrintedNowAndThen) {
    const std::string illegal = "GL: Operation illegal in current state.";
    const std::string range = "GL: enum argument out of range.";
    const struct Step {
        unsigned code;
        double time;
        std::vector<std::string> lines;
    } steps[] = {
        {GL_NO_ERROR, 0.0, {}},
        {GL_INVALID_OPERATION, 1.0, {illegal}},  // first: at once
        {GL_INVALID_OPERATION, 1.5, {}},
        {GL_INVALID_OPERATION, 2.0, {}},
        {GL_NO_ERROR, 3.0, {}},
        {GL_INVALID_VALUE, 4.0, {}},  // prints nothing, and counts as nothing
        {GL_INVALID_OPERATION, 5.5, {}},
        {GL_INVALID_OPERATION, 6.0, {illegal + " (repeated 4 times)"}},  // five seconds after the first
        {GL_INVALID_OPERATION, 7.0, {}},
        {GL_NO_ERROR, 10.9, {}},
        {GL_NO_ERROR, 11.0, {illegal + " (repeated 1 time)"}},  // stopped: the count comes all the same
        {GL_NO_ERROR, 30.0, {}},
        {GL_INVALID_OPERATION, 40.0, {illegal}},  // back after a quiet spell: a new report
        {GL_INVALID_OPERATION, 41.0, {}},
        {GL_INVALID_OPERATION, 42.0, {}},
        {GL_INVALID_ENUM, 43.0, {illegal + " (repeated 2 times)", range}},  // another error: count, then it
        {GL_INVALID_OPERATION, 43.1, {illegal}},
        {GL_STACK_OVERFLOW, 43.2, {"GL: Unknown error."}},
        {GL_STACK_UNDERFLOW, 43.3, {}},  // the same line as the overflow
        {GL_NO_ERROR, 48.2, {"GL: Unknown error. (repeated 1 time)"}},
    };
    GlErrorRepeats repeats;
    for (const Step& step : steps)
        EXPECT_EQ(repeats.report(step.code, step.time), step.lines) << std::hex << step.code << " at " << step.time;
}

// A frame-rate run of one error: a minute at 60 frames a second.
TEST(GlErrorRepeats, AMinuteOfTheSameErrorIsTwelveLines) {
    GlErrorRepeats repeats;
    std::vector<std::string> lines;
    for (int frame = 0; frame < 3600; ++frame)
        for (std::string& line : repeats.report(GL_INVALID_OPERATION, frame / 60.0)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "GL: Operation illegal in current state.");
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "GL: Operation illegal in current state. (repeated 300 times)") << i;
}

// ---- Start-up, the error report and shutdown, in this order. ----------------

TEST(Graphics, StartUpPrintsTheContextReportAndSetsTheStartState) {
    glfw2::setTimeSourceForTesting([] { return 123.25; });
    const std::string output = startGraphicsCapturingOutput();
    glfw2::setTimeSourceForTesting(nullptr);
    pinLoadedLibraries();

    const std::string attemptLine =
        heldToGl30() ? "OpenGL 3.0 forward compatible context created" : "OpenGL 3.2 core context created";
    const std::string head = "GLFW initialized\n" + attemptLine + "\nGLEW initialized\n\nTesting:\nOpenGL Version: ";
    ASSERT_EQ(output.compare(0, head.size(), head), 0) << output;
    const std::string report = heldToGl30() ? "Having a compatibility-profile\nContext is forward compatible.\n"
                                            : "Having a core-profile\nContext is NOT forward compatible.\n";
    const std::string probe =
        "Doing illegal operation (glTranslate) now...\nIllegal operation caused an error message. :)\n\n";
    EXPECT_NE(output.find("\n" + report + probe), std::string::npos) << output;

    // The probe's error was read at once: nothing lingers for the first frame.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1024);
    EXPECT_EQ(viewport[3], 768);
    for (unsigned* name : kShaderAndProgramNames) EXPECT_NE(*name, 0u);

    EXPECT_EQ(projectionMatrix, glm::perspective(glm::radians(60.0f), 1.3333334f, 0.1f, 10000.0f));
    EXPECT_EQ(viewMatrix, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -1.0f, -4.0f)));
    EXPECT_EQ(lastFpsTime, 123.25);
}

TEST(Graphics, StartUpStateOfTheEntryLeavesNoErrorBehind) {
    // The perspective-correction hint only where the context still has it.
    setStartUpGlState();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
}

TEST(Graphics, MissingPictureGivesAnEmptyLinearTextureAndOneLine) {
    ::testing::internal::CaptureStdout();
    const unsigned texture = loadPictureTexture("Common\\no_such_picture.tga");
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(texture, 0u);
    EXPECT_EQ(output, "Could not load picture Common\\no_such_picture.tga: file not found\n");
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Graphics, ReportGlErrorPrintsAtMostOneLineAndClearsTheFlag) {
    EXPECT_EQ(reportCapturingOutput(), "");

    glEnable(0xDEAD);  // GL_INVALID_ENUM
    EXPECT_EQ(reportCapturingOutput(), "GL: enum argument out of range.\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    glLineWidth(-1.0f);  // GL_INVALID_VALUE: consumed without a line
    EXPECT_EQ(reportCapturingOutput(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    GLuint framebuffer = 0;  // no attachments: incomplete
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(reportCapturingOutput(), "GL: Framebuffer object is not complete.\n");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);

    glBindBuffer(GL_ARRAY_BUFFER, 0xBAD);  // name never generated: GL_INVALID_OPERATION in core
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(reportCapturingOutput(), "GL: Operation illegal in current state.\n");
    EXPECT_EQ(reportCapturingOutput(), "");
}

TEST(Graphics, ReportGlErrorCountsAnErrorThatComesEveryFrame) {
    resetGlErrorReport();
    int frame = 0;  // 60 frames a second
    glfw2::setTimeSourceForTesting([&frame] { return 500.0 + frame / 60.0; });
    std::string output;
    for (; frame < 400; ++frame) {
        glBindBuffer(GL_ARRAY_BUFFER, 0xBAD);  // GL_INVALID_OPERATION, as a broken program's draws raise
        output += reportCapturingOutput();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glfw2::setTimeSourceForTesting(nullptr);
    EXPECT_EQ(output,
              "GL: Operation illegal in current state.\n"
              "GL: Operation illegal in current state. (repeated 300 times)\n");
    resetGlErrorReport();
}

TEST(Graphics, ShutdownAfterTheWindowLibraryDeletesNothingAndRepeats) {
    // The game's order: the window library first, then graphics. There is
    // no context to delete through: the names are left alone, nothing
    // crashes, and the second terminate inside does nothing. (The process
    // starts graphics only once: the driver stays pinned for the sanitizer.)
    for (unsigned* name : kShaderAndProgramNames) EXPECT_NE(*name, 0u);
    glfw2::glfwTerminate();
    EXPECT_FALSE(glfw2::hasCurrentContext());
    unsigned before[15];
    for (int i = 0; i < 15; ++i) before[i] = *kShaderAndProgramNames[i];
    shutdownGraphics();
    for (int i = 0; i < 15; ++i) EXPECT_EQ(*kShaderAndProgramNames[i], before[i]);
    shutdownGraphics();
    EXPECT_EQ(glfw2::glfwGetWindowParam(GLFW_OPENED), 0);
}

}  // namespace
