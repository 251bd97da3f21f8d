// Graphics start-up internals shared with the renderer's tests.
#pragma once

// The console line reportGlError prints for a GL error code; null for the
// codes that print nothing (GL_NO_ERROR, and GL_INVALID_VALUE, which the
// game has always consumed silently).
const char* glErrorText(unsigned error);
