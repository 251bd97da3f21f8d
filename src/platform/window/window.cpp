// The GLFW 2.x calls the game makes, over a back end that speaks GLFW 3
// (glfw3_backend.cpp). This file sees the 2.x names only: it turns the 2.x
// hints into a window request, translates keys both ways, keeps the wheel
// position, latches the keys for the frame's polls, calls the callbacks that
// 2.x called at registration, and holds a termination asked for inside a
// callback until event polling has returned.
#include "platform/window/window.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "platform/window/window_internal.h"

namespace glfw2 {

namespace {

// The 2.x hints, as set since the last open attempt.
struct Hints2 {
    bool noResize = false;
    int fsaaSamples = 0;
    int versionMajor = 0;  // 0 = any version
    int versionMinor = 0;
    bool forwardCompatible = false;
    bool debugContext = false;
    int profile = 0;  // 0 = any, or GLFW_OPENGL_CORE_PROFILE / GLFW_OPENGL_COMPAT_PROFILE
};

struct LayerState {
    detail::Backend* testBackend = nullptr;  // not owned; null = GLFW 3
    bool initialized = false;
    bool windowOpen = false;
    bool cursorHidden = false;  // asked for; applied whenever a window opens
    Hints2 hints;
    KeyCallback keyCallback = nullptr;
    MousePosCallback mousePosCallback = nullptr;
    MouseWheelCallback mouseWheelCallback = nullptr;
    WindowSizeCallback windowSizeCallback = nullptr;
    detail::WheelPosition wheel;
    detail::KeyLatch keys;
    detail::TerminationGate gate;
};

LayerState& layer() {
    static LayerState state;
    return state;
}

std::function<double()>& timeSource() {
    static std::function<double()> source;
    return source;
}

detail::Backend& backend() {
    LayerState& state = layer();
    return state.testBackend != nullptr ? *state.testBackend : detail::glfw3Backend();
}

// The window as the game sees it: open, and no termination pending.
bool windowUsable() {
    const LayerState& state = layer();
    return state.windowOpen && !state.gate.requested();
}

void terminateNow() {
    LayerState& state = layer();
    if (!state.initialized) return;
    backend().terminate();
    state.initialized = false;
    state.windowOpen = false;
    state.keys.clear();
}

// Runs one call into game code as a dispatch of the termination gate: a
// glfwTerminate made inside it takes effect once the outermost dispatch ends.
template <typename Call>
void dispatch(Call&& call) {
    LayerState& state = layer();
    state.gate.enter();
    std::forward<Call>(call)();
    if (state.gate.leave()) terminateNow();
}

// Calls the game's key callback with a 2.x action, unless the window is on
// its way out or the key has no 2.x code.
void callKeyCallback(int glfw3Key, int action) {
    LayerState& state = layer();
    if (state.gate.requested() || state.keyCallback == nullptr) return;
    const int key = detail::keyFromGlfw3(glfw3Key);
    if (key < 0 || action < 0) return;
    const KeyCallback callback = state.keyCallback;
    dispatch([&] { callback(key, action); });
}

detail::WindowRequest requestFromHints(const Hints2& hints, int width, int height, int redBits, int greenBits,
                                       int blueBits, int alphaBits, int depthBits, int stencilBits, int mode) {
    detail::WindowRequest request;
    request.width = width;
    request.height = height;
    request.redBits = redBits;
    request.greenBits = greenBits;
    request.blueBits = blueBits;
    request.alphaBits = alphaBits;
    request.depthBits = depthBits;
    request.stencilBits = stencilBits;
    request.fullscreen = mode == GLFW_FULLSCREEN;
    request.resizable = !hints.noResize;
    request.samples = hints.fsaaSamples > 0 ? hints.fsaaSamples : 0;
    if (hints.versionMajor > 0) {
        request.versionMajor = hints.versionMajor;
        request.versionMinor = hints.versionMinor;
    }
    const int version = request.versionMajor * 10 + request.versionMinor;
    // GLFW 3 refuses a forward-compatible request below 3.0 and a profile
    // below 3.2; 2.x let both pass. Drop them where GLFW 3 would fail.
    request.forwardCompatible = hints.forwardCompatible && version >= 30;
    request.debugContext = hints.debugContext;
    if (version >= 32 && hints.profile == GLFW_OPENGL_CORE_PROFILE)
        request.profile = detail::WindowRequest::CoreProfile;
    else if (version >= 32 && hints.profile == GLFW_OPENGL_COMPAT_PROFILE)
        request.profile = detail::WindowRequest::CompatProfile;
    return request;
}

}  // namespace

int glfwInit() {
    LayerState& state = layer();
    if (state.initialized) return 1;
    if (!backend().init()) return 0;
    state.initialized = true;
    state.gate.clear();
    return 1;
}

void glfwTerminate() {
    LayerState& state = layer();
    if (!state.initialized || state.gate.requested()) return;
    if (state.gate.request()) terminateNow();
}

void glfwOpenWindowHint(int target, int hint) {
    Hints2& hints = layer().hints;
    switch (target) {
        case GLFW_WINDOW_NO_RESIZE:
            hints.noResize = hint != 0;
            break;
        case GLFW_FSAA_SAMPLES:
            hints.fsaaSamples = hint;
            break;
        case GLFW_OPENGL_VERSION_MAJOR:
            hints.versionMajor = hint;
            break;
        case GLFW_OPENGL_VERSION_MINOR:
            hints.versionMinor = hint;
            break;
        case GLFW_OPENGL_FORWARD_COMPAT:
            hints.forwardCompatible = hint != 0;
            break;
        case GLFW_OPENGL_DEBUG_CONTEXT:
            hints.debugContext = hint != 0;
            break;
        case GLFW_OPENGL_PROFILE:
            hints.profile = hint;
            break;
        default:  // hints the game never sets are ignored, as unknown ones were in 2.x
            break;
    }
}

int glfwOpenWindow(int width, int height, int redbits, int greenbits, int bluebits, int alphabits, int depthbits,
                   int stencilbits, int mode) {
    LayerState& state = layer();
    // 2.x forgot every hint after an attempt, whatever its outcome.
    const Hints2 hints = std::exchange(state.hints, Hints2{});
    if (!state.initialized || state.gate.requested() || state.windowOpen) return 0;
    const detail::WindowRequest request =
        requestFromHints(hints, width, height, redbits, greenbits, bluebits, alphabits, depthbits, stencilbits, mode);
    if (!backend().openWindow(request)) return 0;
    state.windowOpen = true;
    state.keys.clear();
    if (state.cursorHidden) backend().setCursorHidden(true);
    return 1;
}

void glfwSetWindowTitle(const char* title) {
    if (windowUsable() && title != nullptr) backend().setTitle(title);
}

int glfwGetWindowParam(int param) {
    if (param != GLFW_OPENED) return 0;
    return windowUsable() && !backend().closeRequested() ? 1 : 0;
}

void glfwSwapBuffers() {
    if (!windowUsable()) return;
    backend().swapBuffers();
    dispatch([] {
        // Releases held back at the last polling happened before anything
        // this polling brings.
        for (int key : layer().keys.takeHeldBackReleases()) callKeyCallback(key, GLFW_RELEASE);
        backend().pollEvents();
        if (!windowUsable()) return;
        layer().keys.latch([](int glfw3Key) { return backend().keyDown(glfw3Key); },
                           [](detail::KeyLatch::KeySet& down) { return backend().systemKeysDown(down); });
        // Keys let go while another program held the keyboard: the game
        // gets the releases the library never saw.
        for (int key : layer().keys.takeLostReleases()) callKeyCallback(key, GLFW_RELEASE);
    });
}

int glfwGetKey(int key) {
    if (!windowUsable()) return GLFW_RELEASE;
    const int glfw3Key = detail::keyToGlfw3(key);
    if (glfw3Key < 0) return GLFW_RELEASE;
    return layer().keys.down(glfw3Key) ? GLFW_PRESS : GLFW_RELEASE;
}

void glfwSetKeyCallback(KeyCallback callback) { layer().keyCallback = callback; }

void glfwSetMousePosCallback(MousePosCallback callback) {
    layer().mousePosCallback = callback;
    if (callback == nullptr || !windowUsable()) return;
    double x = 0, y = 0;
    backend().cursorPosition(x, y);
    dispatch([&] { callback(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))); });
}

void glfwSetMouseWheelCallback(MouseWheelCallback callback) {
    layer().mouseWheelCallback = callback;
    if (callback == nullptr || !windowUsable()) return;
    const int position = layer().wheel.position();
    dispatch([&] { callback(position); });
}

void glfwSetWindowSizeCallback(WindowSizeCallback callback) {
    layer().windowSizeCallback = callback;
    if (callback == nullptr || !windowUsable()) return;
    int width = 0, height = 0;
    backend().windowSize(width, height);
    dispatch([&] { callback(width, height); });
}

void glfwSetMousePos(int x, int y) {
    if (windowUsable()) backend().setCursorPosition(x, y);
}

void glfwSetMouseWheel(int position) { layer().wheel.set(position); }

int glfwGetMouseWheel() { return layer().wheel.position(); }

void glfwDisable(int token) {
    if (token != GLFW_MOUSE_CURSOR) return;
    layer().cursorHidden = true;
    if (windowUsable()) backend().setCursorHidden(true);
}

void glfwEnable(int token) {
    if (token != GLFW_MOUSE_CURSOR) return;
    layer().cursorHidden = false;
    if (windowUsable()) backend().setCursorHidden(false);
}

double glfwGetTime() {
    if (timeSource()) return timeSource()();
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void* glfwGetProcAddress(const char* name) {
    if (!windowUsable() || name == nullptr) return nullptr;
    return backend().procAddress(name);
}

bool hasCurrentContext() { return windowUsable(); }

void setTimeSourceForTesting(std::function<double()> source) { timeSource() = std::move(source); }

namespace detail {

void setBackendForTesting(Backend* testBackend) {
    layer() = LayerState{};
    layer().testBackend = testBackend;
}

void deliverKey(int glfw3Key, int glfw3Action) {
    LayerState& state = layer();
    if (state.gate.requested()) return;
    // The release of a press made in this same polling waits for the next.
    const int action = state.keys.noteEvent(glfw3Key, glfw3Action);
    if (action < 0) return;
    callKeyCallback(glfw3Key, actionFromGlfw3(action));
}

void deliverCursor(double x, double y) {
    LayerState& state = layer();
    if (state.gate.requested() || state.mousePosCallback == nullptr) return;
    const MousePosCallback callback = state.mousePosCallback;
    dispatch([&] { callback(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))); });
}

void deliverScroll(double offset) {
    LayerState& state = layer();
    if (state.gate.requested()) return;
    if (!state.wheel.addScroll(offset) || state.mouseWheelCallback == nullptr) return;
    const MouseWheelCallback callback = state.mouseWheelCallback;
    const int position = state.wheel.position();
    dispatch([&] { callback(position); });
}

void deliverWindowSize(int width, int height) {
    LayerState& state = layer();
    if (state.gate.requested() || state.windowSizeCallback == nullptr) return;
    const WindowSizeCallback callback = state.windowSizeCallback;
    dispatch([&] { callback(width, height); });
}

}  // namespace detail

}  // namespace glfw2
