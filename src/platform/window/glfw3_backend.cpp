// The window layer's GLFW 3 back end: the only file of the game that calls
// GLFW 3. It speaks GLFW 3's key codes and hints; window.cpp translates.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/window/window_internal.h"

// GLFW 3's native X11 access (glfw3native.h would also want the XRandR
// headers, which nothing here needs).
extern "C" {
Display* glfwGetX11Display(void);
::Window glfwGetX11Window(GLFWwindow* window);
XID glfwGetGLXWindow(GLFWwindow* window);
}

namespace glfw2::detail {

namespace {

// ---- The window destroyed by another X client.
// Another client can destroy our X window while the connection lives on.
// Xlib's default error handler would then end the process with code 1 and a
// five-line report at the next drawing. Errors about our window mark it as
// lost instead: it reads as closed, as if the user had closed it, so the frame
// loop ends at its next test and the game shuts down as usual. Errors about
// the context's drawable on the window count too, and every further error
// about either (the last frame's, the teardown's) is dropped silently.
struct XWatch {
    ::Window window = 0;             // ours while it is open; 0 otherwise
    XID glxWindow = 0;               // the context's drawable on it
    bool lost = false;               // an X error named one of them
    XErrorHandler others = nullptr;  // the handler we replaced, for every other error
};
XWatch xWatch;

int onXError(Display* display, XErrorEvent* error) {
    const bool ours =
        error->resourceid != 0 && (error->resourceid == xWatch.window || error->resourceid == xWatch.glxWindow);
    if (xWatch.window != 0 && ours) {
        if (!xWatch.lost) {
            std::printf("Window lost: it was destroyed outside the game\n");
            std::fflush(stdout);
        }
        xWatch.lost = true;
        return 0;
    }
    return xWatch.others != nullptr ? xWatch.others(display, error) : 0;
}

// The connection itself broken (the server gone, or our client killed with
// XKillClient): Xlib's default handlers print a line and end the process with
// code 1. Ours print one line and let Xlib carry on with the dead connection,
// whose further requests are dropped; the window reads as closed.
int onXIOError(Display*) {
    if (!xWatch.lost) {
        std::printf("Window lost: the connection to the X server broke\n");
        std::fflush(stdout);
    }
    xWatch.lost = true;
    return 0;
}
void afterXIOError(Display*, void*) { xWatch.lost = true; }

// Called once the window and its context exist: GLFW 3.3 puts Xlib's
// default error handler back after the short-lived ones it uses while it
// creates them.
void watchXErrors(GLFWwindow* window) {
    Display* display = ::glfwGetX11Display();
    if (display == nullptr) return;
    xWatch = XWatch{};
    xWatch.window = ::glfwGetX11Window(window);
    xWatch.glxWindow = ::glfwGetGLXWindow(window);
    xWatch.others = XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    XSetIOErrorExitHandler(display, afterXIOError, nullptr);
}

void stopWatchingXErrors() {
    if (xWatch.window == 0) return;
    XSetErrorHandler(xWatch.others);
    XSetIOErrorHandler(nullptr);
    xWatch = XWatch{};
}

// The X key code of each key's last press (GLFW 3's scancode on X11 is the
// key code), by GLFW 3 code; 0 for none yet. The press that the library
// still reads as down is the one to look up in the server's keymap.
unsigned char pressedKeyCodes[KeyLatch::lastGlfw3Key + 1] = {};

void onGlfw3Key(GLFWwindow*, int key, int scancode, int action, int /*mods*/) {
    if (action != GLFW_RELEASE && key >= 0 && key <= KeyLatch::lastGlfw3Key && scancode >= 8 && scancode <= 255)
        pressedKeyCodes[key] = static_cast<unsigned char>(scancode);
    deliverKey(key, action);
}
void onGlfw3CursorPos(GLFWwindow*, double x, double y) { deliverCursor(x, y); }
void onGlfw3Scroll(GLFWwindow*, double /*xOffset*/, double yOffset) { deliverScroll(yOffset); }
void onGlfw3WindowSize(GLFWwindow*, int width, int height) { deliverWindowSize(width, height); }

int glfw3Profile(WindowRequest::Profile profile) {
    switch (profile) {
        case WindowRequest::CoreProfile:
            return GLFW_OPENGL_CORE_PROFILE;
        case WindowRequest::CompatProfile:
            return GLFW_OPENGL_COMPAT_PROFILE;
        default:
            return GLFW_OPENGL_ANY_PROFILE;
    }
}

class Glfw3Backend final : public Backend {
public:
    bool init() override { return ::glfwInit() == GLFW_TRUE; }

    void terminate() override {
        if (window_ != nullptr) ::glfwDestroyWindow(window_);
        window_ = nullptr;
        ::glfwTerminate();  // errors about a lost window that it causes are still ours
        stopWatchingXErrors();
    }

    bool openWindow(const WindowRequest& request) override {
        // GLFW 3 keeps hints between windows; start every attempt from the
        // defaults and leave them there, so no attempt inherits another's.
        ::glfwDefaultWindowHints();
        ::glfwWindowHint(GLFW_RESIZABLE, request.resizable ? GLFW_TRUE : GLFW_FALSE);
        ::glfwWindowHint(GLFW_SAMPLES, request.samples);
        ::glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, request.versionMajor);
        ::glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, request.versionMinor);
        ::glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, request.forwardCompatible ? GLFW_TRUE : GLFW_FALSE);
        ::glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, request.debugContext ? GLFW_TRUE : GLFW_FALSE);
        ::glfwWindowHint(GLFW_OPENGL_PROFILE, glfw3Profile(request.profile));
        // Zero colour bits meant "the desktop's depth" in 2.x: keep GLFW 3's default then.
        if (request.redBits > 0) ::glfwWindowHint(GLFW_RED_BITS, request.redBits);
        if (request.greenBits > 0) ::glfwWindowHint(GLFW_GREEN_BITS, request.greenBits);
        if (request.blueBits > 0) ::glfwWindowHint(GLFW_BLUE_BITS, request.blueBits);
        if (request.alphaBits > 0) ::glfwWindowHint(GLFW_ALPHA_BITS, request.alphaBits);
        ::glfwWindowHint(GLFW_DEPTH_BITS, request.depthBits);
        ::glfwWindowHint(GLFW_STENCIL_BITS, request.stencilBits);

        GLFWmonitor* monitor = request.fullscreen ? ::glfwGetPrimaryMonitor() : nullptr;
        window_ = ::glfwCreateWindow(request.width, request.height, "GLFW Window", monitor, nullptr);
        ::glfwDefaultWindowHints();
        if (window_ == nullptr) return false;

        ::glfwMakeContextCurrent(window_);
        watchXErrors(window_);
        ::glfwSetKeyCallback(window_, onGlfw3Key);
        ::glfwSetCursorPosCallback(window_, onGlfw3CursorPos);
        ::glfwSetScrollCallback(window_, onGlfw3Scroll);
        ::glfwSetWindowSizeCallback(window_, onGlfw3WindowSize);
        return true;
    }

    void setTitle(const char* title) override {
        if (window_ != nullptr) ::glfwSetWindowTitle(window_, title);
    }

    bool closeRequested() override {
        return window_ == nullptr || xWatch.lost || ::glfwWindowShouldClose(window_) != 0;
    }

    void swapBuffers() override {
        if (window_ == nullptr || xWatch.lost) return;
        ::glfwSwapBuffers(window_);
    }

    void pollEvents() override { ::glfwPollEvents(); }

    bool keyDown(int glfw3Key) override { return window_ != nullptr && ::glfwGetKey(window_, glfw3Key) == GLFW_PRESS; }

    // The server's keymap: one round trip, whoever holds the keyboard.
    bool systemKeysDown(KeyLatch::KeySet& down) override {
        Display* display = ::glfwGetX11Display();
        if (window_ == nullptr || xWatch.lost || display == nullptr) return false;
        char keymap[32] = {};
        XQueryKeymap(display, keymap);
        if (xWatch.lost) return false;
        down.reset();
        for (int key = 0; key <= KeyLatch::lastGlfw3Key; ++key) {
            const unsigned code = pressedKeyCodes[key];
            down[key] = code == 0 || (static_cast<unsigned char>(keymap[code / 8]) >> (code % 8) & 1u) != 0;
        }
        return true;
    }

    void windowSize(int& width, int& height) override {
        width = height = 0;
        if (window_ != nullptr) ::glfwGetWindowSize(window_, &width, &height);
    }

    void cursorPosition(double& x, double& y) override {
        x = y = 0;
        if (window_ != nullptr) ::glfwGetCursorPos(window_, &x, &y);
    }

    void setCursorPosition(double x, double y) override {
        if (window_ != nullptr) ::glfwSetCursorPos(window_, x, y);
    }

    void setCursorHidden(bool hidden) override {
        if (window_ != nullptr)
            ::glfwSetInputMode(window_, GLFW_CURSOR, hidden ? GLFW_CURSOR_HIDDEN : GLFW_CURSOR_NORMAL);
    }

    void* procAddress(const char* name) override { return reinterpret_cast<void*>(::glfwGetProcAddress(name)); }

private:
    GLFWwindow* window_ = nullptr;  // the one window; owned until terminate
};

}  // namespace

Backend& glfw3Backend() {
    static Glfw3Backend backend;
    return backend;
}

}  // namespace glfw2::detail
