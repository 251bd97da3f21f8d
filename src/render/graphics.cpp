// Graphics start-up and shutdown: the window with the newest context it can
// get, GLEW, the context report, fixed GL state, the shader programs and the
// start-up camera matrices. Every console line is flushed as it is written.
#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "models/models.h"
#include "platform/gl/gl_context.h"
#include "platform/window/window.h"
#include "render/graphics_internal.h"
#include "render/render_internal.h"
#include "render/renderer.h"

using namespace glfw2;

namespace {

constexpr const char* kWindowTitle = "Quorvane 0.1a";

struct WindowHint {
    int target;
    int value;
};

// One open attempt: its own hints (the layer forgets hints after every
// attempt) and the line printed when it succeeds.
struct ContextAttempt {
    WindowHint hints[5];
    int hintCount;
    const char* successLine;
};

const ContextAttempt kContextAttempts[] = {
    {{{GLFW_WINDOW_NO_RESIZE, 1},
      {GLFW_FSAA_SAMPLES, 4},
      {GLFW_OPENGL_VERSION_MAJOR, 3},
      {GLFW_OPENGL_VERSION_MINOR, 2},
      {GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE}},
     5,
     "OpenGL 3.2 core context created"},
    {{{GLFW_OPENGL_VERSION_MAJOR, 3},
      {GLFW_OPENGL_VERSION_MINOR, 0},
      {GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE},
      {GLFW_OPENGL_FORWARD_COMPAT, 1}},
     4,
     "OpenGL 3.0 forward compatible context created"},
    {{{GLFW_OPENGL_FORWARD_COMPAT, 0}}, 1, "OpenGL backward compatible context created"},
};

void printLine(const char* text) { std::cout << text << std::endl; }

bool openWindowWithBestContext() {
    for (const ContextAttempt& attempt : kContextAttempts) {
        for (int i = 0; i < attempt.hintCount; ++i) glfwOpenWindowHint(attempt.hints[i].target, attempt.hints[i].value);
        if (glfwOpenWindow(gameWindowWidth, gameWindowHeight, 0, 0, 0, 0, 24, 8, GLFW_WINDOW)) {
            printLine(attempt.successLine);
            return true;
        }
    }
    return false;
}

// Drops errors left by earlier calls (GLEW's start-up, a query the context
// does not know), so the next read reports the call made after it. Bounded:
// a lost context can keep reporting the same error.
void discardPendingGlErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Prints the context report: version, profile, forward compatibility, and
// whether a fixed-function call is refused.
void reportContext() {
    printLine("\nTesting:");
    const GLubyte* version = glGetString(GL_VERSION);
    std::cout << "OpenGL Version: " << (version != nullptr ? reinterpret_cast<const char*>(version) : "") << std::endl;

    // Contexts before 3.2 do not know the profile mask and leave it as it
    // was: start both at 0 so such a context reads as compatibility profile
    // and not forward compatible, rather than printing from garbage.
    GLint profileMask = 0;
    GLint contextFlags = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profileMask);
    printLine(profileMask == GL_CONTEXT_CORE_PROFILE_BIT ? "Having a core-profile" : "Having a compatibility-profile");
    glGetIntegerv(GL_CONTEXT_FLAGS, &contextFlags);
    printLine((contextFlags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) != 0 ? "Context is forward compatible."
                                                                           : "Context is NOT forward compatible.");

    printLine("Doing illegal operation (glTranslate) now...");
    discardPendingGlErrors();
    glTranslatef(1.0f, 0.0f, 0.0f);
    // Read at once, so a refused call does not linger into the first frame's report.
    if (glGetError() != GL_NO_ERROR)
        printLine("Illegal operation caused an error message. :)\n");
    else
        printLine("Illegal operation did NOT cause an error message. :(\n");
}

const char* glString(GLenum name) { return reinterpret_cast<const char*>(glGetString(name)); }

GlErrorRepeats glErrorRepeats;

std::string repeatedLine(const char* line, int repeats) {
    return std::string(line) + " (repeated " + std::to_string(repeats) + (repeats == 1 ? " time)" : " times)");
}

void deleteShader(unsigned& name) {
    if (name != 0) glDeleteShader(name);
    name = 0;
}

void deleteProgram(unsigned& name) {
    if (name != 0) glDeleteProgram(name);
    name = 0;
}

}  // namespace

const char* glErrorText(unsigned error) {
    switch (error) {
        case GL_NO_ERROR:
        case GL_INVALID_VALUE:
            return nullptr;
        case GL_INVALID_ENUM:
            return "GL: enum argument out of range.";
        case GL_INVALID_OPERATION:
            return "GL: Operation illegal in current state.";
        case GL_OUT_OF_MEMORY:
            return "GL: Not enough memory left to execute command.";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL: Framebuffer object is not complete.";
        default:
            return "GL: Unknown error.";
    }
}

std::vector<std::string> GlErrorRepeats::report(unsigned error, double now) {
    std::vector<std::string> lines;
    const char* line = glErrorText(error);
    const bool intervalPassed = now - lastPrinted_ >= glErrorRepeatInterval;
    if (line == nullptr || line == last_) {
        if (line != nullptr) {
            if (repeats_ == 0 && intervalPassed) {
                lines.push_back(line);  // back after a quiet while: a new report
                lastPrinted_ = now;
                return lines;
            }
            ++repeats_;
        }
        if (repeats_ > 0 && intervalPassed) {
            lines.push_back(repeatedLine(last_, repeats_));
            repeats_ = 0;
            lastPrinted_ = now;
        }
        return lines;
    }
    if (repeats_ > 0) lines.push_back(repeatedLine(last_, repeats_));
    lines.push_back(line);
    last_ = line;
    repeats_ = 0;
    lastPrinted_ = now;
    return lines;
}

void resetGlErrorReport() { glErrorRepeats = GlErrorRepeats(); }

std::string contextTooOldLine(const char* glVersion, const char* glslVersion) {
    const int gl = glVersionNumber(parseGlVersion(glVersion));
    const int glsl = glslVersionNumber(parseGlVersion(glslVersion));
    // A context of 3.0 or newer always has GLSL 1.30 or newer; one that
    // names none is taken at its GL version.
    if (gl == 0 || (gl >= oldestGlVersion && (glsl == 0 || glsl >= oldestGlslVersion))) return std::string();
    char shading[40] = "without GLSL";
    if (glsl != 0) std::snprintf(shading, sizeof shading, "with GLSL %d.%02d", glsl / 100, glsl % 100);
    char line[160];
    std::snprintf(line, sizeof line,
                  "OpenGL %d.%d %s is too old for this game: it needs OpenGL %d.%d with GLSL %d.%02d or newer.",
                  gl / 10, gl % 10, shading, oldestGlVersion / 10, oldestGlVersion % 10, oldestGlslVersion / 100,
                  oldestGlslVersion % 100);
    return line;
}

void initGraphics() {
    if (!glfwInit()) {
        printLine("Could not init GLFW!");
        std::exit(1);
    }
    printLine("GLFW initialized");

    // The last attempt takes any context; one too old to draw the game is
    // said once, then treated as no window at all (else it would give a
    // black window and a link error for every program).
    bool opened = openWindowWithBestContext();
    if (opened) {
        const std::string tooOld = contextTooOldLine(glString(GL_VERSION), glString(GL_SHADING_LANGUAGE_VERSION));
        if (!tooOld.empty()) {
            printLine(tooOld.c_str());
            opened = false;
        }
    }
    if (!opened) {
        printLine("Failed to create OpenGL window!");
        glfwTerminate();
        std::exit(1);
    }
    glfwSetWindowTitle(kWindowTitle);

    // Core contexts need the experimental path to find their entry points.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) {
        printLine("Could not init GLEW!");
        std::exit(1);
    }
    printLine("GLEW initialized");
    setTextureUploadEnabled(true);

    reportContext();

    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, gameWindowWidth, gameWindowHeight);

    buildShaderPrograms();

    // Start-up camera: eye space from world space, until the first camera update.
    projectionMatrix = glm::perspective(glm::radians(60.0f), gameWindowAspect, 0.1f, 10000.0f);
    viewMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -1.0f, -4.0f));

    lastFpsTime = glfwGetTime();
}

void setStartUpGlState() {
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_CULL_FACE);
    // Core contexts refuse the hint (GL_INVALID_ENUM) and would leave that
    // error pending for the first frame's report.
    if (fixedFunctionContextCurrent()) glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

unsigned loadPictureTexture(const char* path) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glfwLoadTexture2D(path, 0);  // a bad file has printed its line; the texture stays empty
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void reportGlError() {
    // One read a frame; a driver that keeps raising the same error (a program
    // that did not link) gets its line once and then a count now and then.
    for (const std::string& line : glErrorRepeats.report(glGetError(), glfwGetTime())) printLine(line.c_str());
}

void shutdownGraphics() {
    // Both callers have shut the window library down first; with the context
    // gone there is nothing to delete through, so nothing is deleted then;
    // the objects ended with their context.
    if (hasCurrentContext()) {
        deleteShader(shadowVertexShader);
        deleteShader(shadowFragmentShader);
        deleteShader(simpleVertexShader);
        deleteShader(simpleFragmentShader);
        deleteShader(rayVertexShader);
        deleteShader(rayFragmentShader);
        deleteShader(rayRenderVertexShader);
        deleteShader(rayRenderFragmentShader);
        deleteShader(menuVertexShader);
        deleteShader(menuFragmentShader);
        deleteProgram(simpleProgram);
        deleteProgram(shadowProgram);
        deleteProgram(rayProgram);
        deleteProgram(rayRenderProgram);
        deleteProgram(menuProgram);
        deleteLitVariants();
    }
    glfwTerminate();
}
