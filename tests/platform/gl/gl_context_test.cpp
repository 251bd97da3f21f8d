// The one reader of GL version texts, for the numbers the renderer compares
// (framebuffer families at 3.0, the GLSL 1.50 directive) and the
// fixed-function test; and every query with no context current.
#include "platform/gl/gl_context.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* text;
    int major, minor;
    int number;  // glVersionNumber or glslVersionNumber, as the table says
};

// GL_VERSION texts as drivers write them, and texts that are no version.
const VersionCase glVersionCases[] = {
    {"4.5 (Core Profile) Mesa 22.3.6", 4, 5, 45},
    {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5, 45},
    {"3.3 (Core Profile) Mesa 22.3.6", 3, 3, 33},
    {"3.0 Mesa 22.3.6", 3, 0, 30},
    {"3.1", 3, 1, 31},
    {"2.1 Mesa 22.3.6", 2, 1, 21},
    {"2.1 NVIDIA 340.108", 2, 1, 21},
    // An ES context spells its version after a prefix: not a desktop version.
    {"OpenGL ES 3.2 Mesa 22.3.6", 0, 0, 0},
    {"4", 0, 0, 0},
    {"four.five", 0, 0, 0},
    {"\x01\xff garbage", 0, 0, 0},
    {"", 0, 0, 0},
    {nullptr, 0, 0, 0},
};

// GL_SHADING_LANGUAGE_VERSION texts: two digits of minor, or one.
const VersionCase glslVersionCases[] = {
    {"4.50", 4, 50, 450},
    {"1.30", 1, 30, 130},
    {"1.50 NVIDIA via Cg compiler", 1, 50, 150},
    {"4.6", 4, 6, 460},
    {"OpenGL ES GLSL ES 3.20", 0, 0, 0},
    {nullptr, 0, 0, 0},
};

void expectParsed(const VersionCase& c, int (*number)(GlVersion)) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    const GlVersion version = parseGlVersion(c.text);
    EXPECT_EQ(version.major, c.major);
    EXPECT_EQ(version.minor, c.minor);
    EXPECT_EQ(number(version), c.number);
}

TEST(GlVersionText, GlVersionsGiveMajorMinorAndTheNumberTimesTen) {
    for (const VersionCase& c : glVersionCases) expectParsed(c, glVersionNumber);
}

TEST(GlVersionText, GlslVersionsGiveMajorMinorAndTheNumberTimesAHundred) {
    for (const VersionCase& c : glslVersionCases) expectParsed(c, glslVersionNumber);
}

TEST(GlContextFacts, WithNoContextEverythingIsUnknown) {
    EXPECT_EQ(contextGlVersion(), 0);
    EXPECT_EQ(contextGlslVersion(), 0);
    EXPECT_FALSE(hasGlExtension("GL_ARB_framebuffer_object"));
    EXPECT_FALSE(fixedFunctionContextCurrent());
}

}  // namespace
