// Window-layer internals shared by the layer's own files and its tests.
//
// This header is macro-free on purpose: it is included both next to
// GLFW/glfw3.h (the back end) and next to window.h (the 2.x calls), whose
// macro names collide. Key codes below say in their names which numbering
// they use ("glfw3Key" or "key2").
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace glfw2::detail {

// ---- Key codes and actions.
// GLFW 3 key code -> GLFW 2.x key code; -1 for a key that 2.x had no code for.
int keyFromGlfw3(int glfw3Key);
// GLFW 2.x key code -> GLFW 3 key code; -1 when GLFW 3 has no such key.
int keyToGlfw3(int key2);
// GLFW 3 action -> 2.x action (0 release, 1 press); -1 for GLFW 3's repeat,
// which 2.x did not have (a held key reported one press only).
int actionFromGlfw3(int glfw3Action);

// ---- Mouse wheel.
// The wheel as GLFW 2.x saw it: an integer position that scrolling moves by
// whole notches. GLFW 3 reports offsets (fractional on smooth-scrolling
// devices); the remainder is kept until it adds up to a notch.
class WheelPosition {
public:
    // Adds one GLFW 3 vertical scroll offset (notches; positive = away from
    // the user). True when the integer position changed.
    bool addScroll(double offset);
    // Sets the position and drops any partial notch; never a change event.
    void set(int position);
    int position() const { return position_; }

private:
    int position_ = 0;
    double partial_ = 0.0;  // notches not yet added, |partial_| < 1
};

// ---- Held keys as the game polls them.
// The game polls held keys once a frame, and GLFW 3 only updates a key's
// state while it polls events. A key pressed and released within one event
// polling would read as up at every poll and be lost; a frame can last
// longer than a short tap. So every key is latched when polling returns: it
// reads as down until the next polling when it is down then or was pressed
// during the polling, and every poll in between gets that same answer. The
// release that ends a press made during the same polling is held back until
// the next polling, so the game's key callback sees it after the frame that
// saw the key down, as for a key held over frames.
//
// A key's release can also never reach the library: while another program
// holds the keyboard (a lock screen, a global hotkey tool) every key event
// goes to that program, and the library takes the focus changes such a grab
// makes for passing ones. The library then reads the key as down for good.
// So a key that the library reads as down, and that was not pressed during
// this polling, is checked against the keyboard as the window system holds
// it; one that is up there counts as released: the game's key callback gets
// its release, and the key reads as up until the library reports it again
// (a new press, which the library, still holding it down, calls a repeat).
class KeyLatch {
public:
    // GLFW 3 key codes run from 0 to this (GLFW_KEY_LAST).
    static constexpr int lastGlfw3Key = 348;
    // A set of keys by GLFW 3 code.
    using KeySet = std::bitset<lastGlfw3Key + 1>;

    // A key event from event polling, in GLFW 3 terms. Returns the GLFW 3
    // action that goes on to the game now, or -1 for none: a release held
    // back (takeHeldBackReleases) or one already given (takeLostReleases).
    // The first repeat of a key found released goes on as a press.
    int noteEvent(int glfw3Key, int glfw3Action);
    // Event polling has returned: latch every key that has a 2.x code.
    // downNow(glfw3Key) says whether the library reads the key as down now;
    // readSystem(KeySet& down) fills the keys that the window system holds
    // down now, in one query, and is false when it cannot say (the keys then
    // count as the library reads them). It is called only while some key
    // that the library reads as down is to be checked, at most once.
    template <typename DownNow, typename ReadSystem>
    void latch(DownNow&& downNow, ReadSystem&& readSystem) {
        KeySet toCheck;
        for (int key = 0; key <= lastGlfw3Key; ++key) {
            const bool libraryDown = keyFromGlfw3(key) >= 0 && downNow(key);
            if (!libraryDown) lost_[key] = false;
            const bool heldOn = libraryDown && !lost_[key];
            latched_[key] = pressedSinceLatch_[key] || heldOn;
            if (heldOn && !pressedSinceLatch_[key]) toCheck.set(key);
            pressedSinceLatch_[key] = false;
        }
        if (toCheck.none()) return;
        KeySet systemDown;
        if (!readSystem(systemDown)) return;
        const KeySet released = toCheck & ~systemDown;
        for (int key = 0; key <= lastGlfw3Key; ++key) {
            if (!released[key]) continue;
            latched_[key] = false;
            lost_[key] = true;
            lostReleases_.push_back(key);
        }
    }
    // The same with no view of the window system's keyboard.
    template <typename DownNow>
    void latch(DownNow&& downNow) {
        latch(std::forward<DownNow>(downNow), [](KeySet&) { return false; });
    }
    // The key as the last latch saw it; false for a code out of range.
    bool down(int glfw3Key) const;
    // The releases held back since the last call, oldest first (GLFW 3 key
    // codes); the list is emptied.
    std::vector<int> takeHeldBackReleases();
    // The keys that the last latches found released behind the library's
    // back, in key order (GLFW 3 codes); the list is emptied.
    std::vector<int> takeLostReleases();
    // Every key up, nothing pending (a window closed or a fresh start).
    void clear();

private:
    bool latched_[lastGlfw3Key + 1] = {};
    bool pressedSinceLatch_[lastGlfw3Key + 1] = {};
    // Read as down by the library but found up: counts as up until the
    // library reports the key again.
    bool lost_[lastGlfw3Key + 1] = {};
    std::vector<int> heldBack_;
    std::vector<int> lostReleases_;
};

// ---- Termination from inside a callback.
// GLFW 3 must not be terminated while it delivers events, but the game (as
// with GLFW 2.x) may ask for it from a key callback. The gate counts the
// nested dispatches (event polling and each callback the layer calls) and
// says when the real termination may run.
class TerminationGate {
public:
    // A dispatch (event polling or a callback) begins.
    void enter() { ++depth_; }
    // A dispatch ends; true when the caller must now terminate for real.
    bool leave();
    // Termination asked for; true when it may run at once (no dispatch running).
    bool request();
    // Asked for and not yet cleared by a fresh start.
    bool requested() const { return requested_; }
    // A fresh start of the library (glfwInit after a termination).
    void clear() { requested_ = false; }

private:
    int depth_ = 0;
    bool requested_ = false;
};

// ---- Pictures.
// A decoded picture: rows bottom-up (OpenGL's texture order), each pixel
// RGB (channels 3) or RGBA (channels 4), tightly packed.
struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;
};
// The largest side a TGA header can state (16-bit fields), in pixels.
constexpr int tgaLargestSide = 65535;
// The most a decoded picture may take (width x height x channels bytes):
// a 4096 x 4096 RGBA picture. The game's pictures are 1024 x 768; this keeps
// a small run-length file that claims a huge picture from costing gigabytes.
constexpr std::size_t pictureLargestBytes = std::size_t{64} << 20;
// Decodes a TGA file (through the game's one TGA decoder): image types 2
// and 10 (true colour, 24 or 32 bits, stored BGR/BGRA) and 3 and 11 (grey,
// 8 bits, widened to RGB), honouring the origin bits. A picture wider or
// higher than largestSide pixels, or whose decoded pixels would take more
// than largestBytes, is refused before anything is allocated for it, and so
// is one whose file is too short for what its header claims. On failure
// returns false with a short reason in `error` and leaves `out` empty. A
// failed allocation throws std::bad_alloc.
// From an open binary stream, read from its current position; only the
// bytes the picture needs are read.
bool decodeTga(std::FILE* file, Picture& out, std::string& error, int largestSide = tgaLargestSide,
               std::size_t largestBytes = pictureLargestBytes);
// From a file held in memory; never reads outside `bytes`.
bool decodeTga(const std::vector<std::uint8_t>& bytes, Picture& out, std::string& error,
               int largestSide = tgaLargestSide, std::size_t largestBytes = pictureLargestBytes);

// ---- Back end: what the layer needs from GLFW 3.
// A window request in GLFW 3 terms, built by the layer from the 2.x hints.
struct WindowRequest {
    int width = 0, height = 0;
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;  // 0 = library default
    int depthBits = 0, stencilBits = 0;
    bool fullscreen = false;
    bool resizable = true;
    int samples = 0;
    int versionMajor = 1, versionMinor = 0;
    bool forwardCompatible = false;
    bool debugContext = false;
    enum Profile { AnyProfile, CoreProfile, CompatProfile } profile = AnyProfile;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool init() = 0;
    // Destroys the window (if any) and shuts the library down.
    virtual void terminate() = 0;
    // Opens the one window and makes its context current; the library's
    // hints are back at their defaults afterwards, whatever the outcome.
    virtual bool openWindow(const WindowRequest& request) = 0;
    virtual void setTitle(const char* title) = 0;
    // True once the user asked the window to close.
    virtual bool closeRequested() = 0;
    virtual void swapBuffers() = 0;
    // Delivers queued events through the deliver* functions below.
    virtual void pollEvents() = 0;
    // The key as the library reads it now (after the last event polling).
    virtual bool keyDown(int glfw3Key) = 0;
    // The keyboard as the window system itself holds it now, read in one
    // query: `down` gets the keys that are down there (a key the back end
    // cannot name there counts as down). False when it cannot say.
    virtual bool systemKeysDown(KeyLatch::KeySet& down) = 0;
    virtual void windowSize(int& width, int& height) = 0;
    virtual void cursorPosition(double& x, double& y) = 0;
    virtual void setCursorPosition(double x, double y) = 0;
    virtual void setCursorHidden(bool hidden) = 0;
    virtual void* procAddress(const char* name) = 0;
};
// The GLFW 3 back end.
Backend& glfw3Backend();
// Tests put a fake back end in place; nullptr restores GLFW 3. Also resets
// the layer's own state (callbacks, wheel, hints, termination).
void setBackendForTesting(Backend* backend);

// Events from the back end, in GLFW 3 terms; the layer translates them and
// calls the game's 2.x callbacks.
void deliverKey(int glfw3Key, int glfw3Action);
void deliverCursor(double x, double y);
void deliverScroll(double offset);
void deliverWindowSize(int width, int height);

}  // namespace glfw2::detail
