// Graphics start-up internals shared with the renderer's tests.
#pragma once

#include <string>
#include <vector>

// The console line reportGlError prints for a GL error code; null for the
// codes that print nothing (GL_NO_ERROR, and GL_INVALID_VALUE, which the
// game has always consumed silently).
const char* glErrorText(unsigned error);

// A broken program raises the same error in every frame. An error's line is
// printed when it comes; the same line again within glErrorRepeatInterval
// seconds of the last one printed is only counted, and the count is printed
// as "<line> (repeated N times)" once that interval has passed (also when
// the error has stopped by then), or at once when another error comes.
constexpr double glErrorRepeatInterval = 5.0;

class GlErrorRepeats {
public:
    // The lines to print for the error read at time now (seconds).
    std::vector<std::string> report(unsigned error, double now);

private:
    const char* last_ = nullptr;  // line of the last error printed
    int repeats_ = 0;             // times it came since, not yet printed
    double lastPrinted_ = 0.0;
};

// Forgets the errors reportGlError has seen (for tests).
void resetGlErrorReport();

// The oldest context the game draws with: OpenGL 3.0 with GLSL 1.30. The
// shaders are GLSL 1.50 written within what 1.30 also takes (shaders.cpp
// names 1.30 to a compiler that knows no 1.50), and the renderer draws with
// 3.0's vertex array objects, framebuffer objects and fragment outputs.
constexpr int oldestGlVersion = 30;     // as glVersionNumber counts
constexpr int oldestGlslVersion = 130;  // as glslVersionNumber counts

// The one line that says a context is too old for the game, naming what it
// gives and what the game needs; empty when it is new enough. The texts are
// GL_VERSION and GL_SHADING_LANGUAGE_VERSION as the context gives them; a
// context that gives no GL version (none current) is not judged here.
std::string contextTooOldLine(const char* glVersion, const char* glslVersion);
