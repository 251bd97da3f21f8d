// Facts about the current OpenGL context, for everything that talks to GL
// (the renderer, the texture loaders, the loading-time scene camera): its
// version, its GLSL version, its extensions, and whether it still keeps the
// fixed-function state. The queries need GLEW started; with no current
// context they answer "unknown" (0) or false and leave no GL error.
#pragma once

// A "<major>.<minor>" version as the context spells it.
struct GlVersion {
    int major = 0;
    int minor = 0;
};

// Reads the leading "<major>.<minor>" of a GL_VERSION or
// GL_SHADING_LANGUAGE_VERSION text ("4.5 (Core Profile) Mesa 23.2.1" is
// 4 and 5, "1.30" is 1 and 30); null or any other text is 0.0.
GlVersion parseGlVersion(const char* text);
// major * 10 + minor (4.5 -> 45); 0 for 0.0.
int glVersionNumber(GlVersion version);
// major * 100 + minor in hundredths (1.50 -> 150, "4.6" -> 460); 0 for 0.0.
int glslVersionNumber(GlVersion version);

// The current context's GL version as glVersionNumber gives it; 0 unknown.
int contextGlVersion();
// The current context's GLSL version as glslVersionNumber gives it; 0 unknown.
int contextGlslVersion();
// Whether the current context names the extension (whole name only).
bool hasGlExtension(const char* name);
// True when a context with the fixed-function pipeline is current: before
// 3.0, 3.0 and 3.1 unless forward compatible (3.1 needs
// GL_ARB_compatibility), a compatibility profile from 3.2 on. False with no
// context.
bool fixedFunctionContextCurrent();
