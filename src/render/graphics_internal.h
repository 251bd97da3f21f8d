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
