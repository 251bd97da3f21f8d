// The game's window layer: the GLFW 2.x-style calls the game makes, built on
// GLFW 3. Key codes, window parameters and hints below carry the 2.x values.
//
// Never include GLFW/glfw3.h next to this header in game code: the same macro
// names carry different values there. Functions live in namespace glfw2 so
// they do not clash with GLFW 3's C symbols of the same names.
#pragma once

#include <functional>

// Key and button states.
#define GLFW_RELEASE 0
#define GLFW_PRESS 1

// Keys (2.x codes). Letters, digits and space are their ASCII upper-case codes.
#define GLFW_KEY_SPACE 32
#define GLFW_KEY_SPECIAL 256
#define GLFW_KEY_ESC 257
#define GLFW_KEY_F1 258
#define GLFW_KEY_F2 259
#define GLFW_KEY_F3 260
#define GLFW_KEY_F4 261
#define GLFW_KEY_F5 262
#define GLFW_KEY_UP 283
#define GLFW_KEY_DOWN 284
#define GLFW_KEY_LEFT 285
#define GLFW_KEY_RIGHT 286
#define GLFW_KEY_TAB 293
#define GLFW_KEY_ENTER 294
#define GLFW_KEY_BACKSPACE 295
#define GLFW_KEY_KP_ENTER 318

// Window modes and parameters.
#define GLFW_WINDOW 0x00010001
#define GLFW_FULLSCREEN 0x00010002
#define GLFW_OPENED 0x00020001

// Window hints.
#define GLFW_WINDOW_NO_RESIZE 0x00020012
#define GLFW_FSAA_SAMPLES 0x00020013
#define GLFW_OPENGL_VERSION_MAJOR 0x00020014
#define GLFW_OPENGL_VERSION_MINOR 0x00020015
#define GLFW_OPENGL_FORWARD_COMPAT 0x00020016
#define GLFW_OPENGL_DEBUG_CONTEXT 0x00020017
#define GLFW_OPENGL_PROFILE 0x00020018
#define GLFW_OPENGL_CORE_PROFILE 0x00050001
#define GLFW_OPENGL_COMPAT_PROFILE 0x00050002

// glfwEnable / glfwDisable tokens.
#define GLFW_MOUSE_CURSOR 0x00030001

namespace glfw2 {

using KeyCallback = void (*)(int key, int action);
using MousePosCallback = void (*)(int x, int y);
using MouseWheelCallback = void (*)(int position);
using WindowSizeCallback = void (*)(int width, int height);

// GL_TRUE on success.
int glfwInit();
// Closes the window and shuts GLFW down. Called from inside a callback, the
// real termination waits until event polling has returned; the window reads
// as closed and every key as released at once. A second call does nothing.
void glfwTerminate();
// Hints apply to the next glfwOpenWindow only (reset after every attempt).
void glfwOpenWindowHint(int target, int hint);
// GL_TRUE when the window and its context exist; the context is then current.
int glfwOpenWindow(int width, int height, int redbits, int greenbits, int bluebits, int alphabits, int depthbits,
                   int stencilbits, int mode);
void glfwSetWindowTitle(const char* title);
// GLFW_OPENED: non-zero while the window is open and not asked to close. A
// window destroyed by another X client, or a broken X connection, reads as
// closed (one console line says which).
int glfwGetWindowParam(int param);
// Swaps and then polls events: the callbacks run inside this call. Every
// key is latched when polling returns (see glfwGetKey).
void glfwSwapBuffers();
// GLFW_PRESS or GLFW_RELEASE of a 2.x key code, as latched at the last
// glfwSwapBuffers: every poll until the next swap gets the same answer. A key
// reads GLFW_PRESS when it was down then or was pressed since the swap before,
// so a press shorter than a frame is seen at one frame's polls. The release
// of such a short press reaches the key callback one swap later, after that
// frame. A key held over frames is checked against the keyboard as the X
// server holds it: one let go while another program held the keyboard reads
// GLFW_RELEASE from the next swap on, and its release reaches the key
// callback in that swap. Released before the first swap.
int glfwGetKey(int key);
// Registration calls the size, position and wheel callbacks once at once
// (with the window size, the cursor position and the wheel position), as 2.x did.
void glfwSetKeyCallback(KeyCallback callback);
void glfwSetMousePosCallback(MousePosCallback callback);
void glfwSetMouseWheelCallback(MouseWheelCallback callback);
void glfwSetWindowSizeCallback(WindowSizeCallback callback);
void glfwSetMousePos(int x, int y);
// Sets the accumulated wheel position; does not call back.
void glfwSetMouseWheel(int position);
int glfwGetMouseWheel();
// GLFW_MOUSE_CURSOR: hide (disable) or show (enable); remembered before a window exists.
void glfwDisable(int token);
void glfwEnable(int token);
// The game's clock: seconds since the layer first ran (steady clock), or
// what a test's time source answers. Every part of the game that needs the
// time reads it here; works without glfwInit.
double glfwGetTime();
// GL entry point of the current context; null without a usable window.
void* glfwGetProcAddress(const char* name);
// Loads a TGA picture (game path; types 2, 3, 10, 11; 8/24/32 bits) into the
// bound GL_TEXTURE_2D as GL_RGB or GL_RGBA, bottom row first. No mipmaps are
// built; flags are ignored. GL_TRUE on success; a missing or bad file, a
// picture larger than the context's largest texture or one that memory
// cannot hold prints one line and leaves the texture as it was.
int glfwLoadTexture2D(const char* name, int flags);

// Not a 2.x call: true while the window's context exists and is current
// (false once glfwTerminate was asked for, even while it is deferred).
bool hasCurrentContext();

// Test hook: replace the game's clock (nullptr restores the steady clock);
// every read of glfwGetTime calls the source.
void setTimeSourceForTesting(std::function<double()> source);

}  // namespace glfw2
