// The window layer's pure logic: key code translation between GLFW 3 and the
// 2.x codes the game uses, the key latch, the wheel position and the
// termination gate.
// Sees GLFW 3's names only; the 2.x codes are spelled out below.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>

#include "platform/window/window_internal.h"

namespace glfw2::detail {

namespace {

// GLFW 2.x numbered its non-printable keys upwards from 256 ("special").
constexpr int kSpecial2 = 256;
constexpr int kEsc2 = kSpecial2 + 1;
// F1 is 258, so F1..F25 fill 258..282 and kUp2 (283) follows; both translations reach the F keys
// by offset from here, so that run must stay unbroken.
constexpr int kF1_2 = kSpecial2 + 2;  // F1..F25 follow on
constexpr int kUp2 = kSpecial2 + 27;
constexpr int kDown2 = kSpecial2 + 28;
constexpr int kLeft2 = kSpecial2 + 29;
constexpr int kRight2 = kSpecial2 + 30;
constexpr int kLeftShift2 = kSpecial2 + 31;
constexpr int kRightShift2 = kSpecial2 + 32;
constexpr int kLeftCtrl2 = kSpecial2 + 33;
constexpr int kRightCtrl2 = kSpecial2 + 34;
constexpr int kLeftAlt2 = kSpecial2 + 35;
constexpr int kRightAlt2 = kSpecial2 + 36;
constexpr int kTab2 = kSpecial2 + 37;
constexpr int kEnter2 = kSpecial2 + 38;
constexpr int kBackspace2 = kSpecial2 + 39;
constexpr int kInsert2 = kSpecial2 + 40;
constexpr int kDelete2 = kSpecial2 + 41;
constexpr int kPageUp2 = kSpecial2 + 42;
constexpr int kPageDown2 = kSpecial2 + 43;
constexpr int kHome2 = kSpecial2 + 44;
constexpr int kEnd2 = kSpecial2 + 45;
// Keypad 0 is 302, so keypad 0..9 fill 302..311 and kKeypadDivide2 (312) follows; like the F keys,
// this run is translated by offset.
constexpr int kKeypad0_2 = kSpecial2 + 46;  // keypad 0..9 follow on
constexpr int kKeypadDivide2 = kSpecial2 + 56;
constexpr int kKeypadMultiply2 = kSpecial2 + 57;
constexpr int kKeypadSubtract2 = kSpecial2 + 58;
constexpr int kKeypadAdd2 = kSpecial2 + 59;
constexpr int kKeypadDecimal2 = kSpecial2 + 60;
constexpr int kKeypadEqual2 = kSpecial2 + 61;
constexpr int kKeypadEnter2 = kSpecial2 + 62;
constexpr int kNumLock2 = kSpecial2 + 63;
constexpr int kCapsLock2 = kSpecial2 + 64;
constexpr int kScrollLock2 = kSpecial2 + 65;
constexpr int kPause2 = kSpecial2 + 66;
constexpr int kLeftSuper2 = kSpecial2 + 67;
constexpr int kRightSuper2 = kSpecial2 + 68;
constexpr int kMenu2 = kSpecial2 + 69;

// One row of kSpecialKeys; both directions search the table front to back, so a code listed twice
// in one column would only ever match its first row.
struct KeyPair {
    int glfw3Key;
    int key2;
};

// Every GLFW 3 key at or above 256 that 2.x also knew. Printable keys below
// 256 (space, digits, upper-case letters, punctuation) agree in both.
const KeyPair kSpecialKeys[] = {
    {GLFW_KEY_ESCAPE, kEsc2},
    {GLFW_KEY_ENTER, kEnter2},
    {GLFW_KEY_TAB, kTab2},
    {GLFW_KEY_BACKSPACE, kBackspace2},
    {GLFW_KEY_INSERT, kInsert2},
    {GLFW_KEY_DELETE, kDelete2},
    {GLFW_KEY_RIGHT, kRight2},
    {GLFW_KEY_LEFT, kLeft2},
    {GLFW_KEY_DOWN, kDown2},
    {GLFW_KEY_UP, kUp2},
    {GLFW_KEY_PAGE_UP, kPageUp2},
    {GLFW_KEY_PAGE_DOWN, kPageDown2},
    {GLFW_KEY_HOME, kHome2},
    {GLFW_KEY_END, kEnd2},
    {GLFW_KEY_CAPS_LOCK, kCapsLock2},
    {GLFW_KEY_SCROLL_LOCK, kScrollLock2},
    {GLFW_KEY_NUM_LOCK, kNumLock2},
    {GLFW_KEY_PAUSE, kPause2},
    {GLFW_KEY_KP_DECIMAL, kKeypadDecimal2},
    {GLFW_KEY_KP_DIVIDE, kKeypadDivide2},
    {GLFW_KEY_KP_MULTIPLY, kKeypadMultiply2},
    {GLFW_KEY_KP_SUBTRACT, kKeypadSubtract2},
    {GLFW_KEY_KP_ADD, kKeypadAdd2},
    {GLFW_KEY_KP_ENTER, kKeypadEnter2},
    {GLFW_KEY_KP_EQUAL, kKeypadEqual2},
    {GLFW_KEY_LEFT_SHIFT, kLeftShift2},
    {GLFW_KEY_LEFT_CONTROL, kLeftCtrl2},
    {GLFW_KEY_LEFT_ALT, kLeftAlt2},
    {GLFW_KEY_LEFT_SUPER, kLeftSuper2},
    {GLFW_KEY_RIGHT_SHIFT, kRightShift2},
    {GLFW_KEY_RIGHT_CONTROL, kRightCtrl2},
    {GLFW_KEY_RIGHT_ALT, kRightAlt2},
    {GLFW_KEY_RIGHT_SUPER, kRightSuper2},
    {GLFW_KEY_MENU, kMenu2},
};

// GLFW 3's printable keys, which keep their code in 2.x.
bool isPrintableGlfw3Key(int key) {
    // The two ranges take in GLFW 3's unbroken runs, comma through 9 and A through right bracket;
    // lower-case letters are not GLFW 3 keys, so keyToGlfw3(97) gives -1.
    return key == GLFW_KEY_SPACE || key == GLFW_KEY_APOSTROPHE || (key >= GLFW_KEY_COMMA && key <= GLFW_KEY_9) ||
           key == GLFW_KEY_SEMICOLON || key == GLFW_KEY_EQUAL || (key >= GLFW_KEY_A && key <= GLFW_KEY_RIGHT_BRACKET) ||
           key == GLFW_KEY_GRAVE_ACCENT || key == GLFW_KEY_WORLD_1 || key == GLFW_KEY_WORLD_2;
}

}  // namespace

// Tries the identity range first, then the F and keypad runs by offset, then the table:
// GLFW_KEY_F3 gives 258 + 2 = 260, and a key in none of them, such as GLFW_KEY_PRINT_SCREEN, gives
// -1.
int keyFromGlfw3(int glfw3Key) {
    if (isPrintableGlfw3Key(glfw3Key)) return glfw3Key;
    if (glfw3Key >= GLFW_KEY_F1 && glfw3Key <= GLFW_KEY_F25) return kF1_2 + (glfw3Key - GLFW_KEY_F1);
    if (glfw3Key >= GLFW_KEY_KP_0 && glfw3Key <= GLFW_KEY_KP_9) return kKeypad0_2 + (glfw3Key - GLFW_KEY_KP_0);
    for (const KeyPair& pair : kSpecialKeys) {
        if (pair.glfw3Key == glfw3Key) return pair.key2;
    }
    return -1;
}

// Below 256 only the printable codes map, so 2.x's own base 256 matches nothing and gives -1; 303
// (keypad 0 plus one) gives GLFW_KEY_KP_1.
int keyToGlfw3(int key2) {
    if (key2 < kSpecial2) return isPrintableGlfw3Key(key2) ? key2 : -1;
    if (key2 >= kF1_2 && key2 < kF1_2 + 25) return GLFW_KEY_F1 + (key2 - kF1_2);
    if (key2 >= kKeypad0_2 && key2 < kKeypad0_2 + 10) return GLFW_KEY_KP_0 + (key2 - kKeypad0_2);
    for (const KeyPair& pair : kSpecialKeys) {
        if (pair.key2 == key2) return pair.glfw3Key;
    }
    return -1;
}

int actionFromGlfw3(int glfw3Action) {
    switch (glfw3Action) {
        case GLFW_PRESS:
            return 1;
        case GLFW_RELEASE:
            return 0;
        // Any action other than press or release also lands here.
        default:  // GLFW_REPEAT
            return -1;
    }
}

// latch, down and noteEvent index the per-key arrays by GLFW 3 code, so every code up to
// GLFW_KEY_LAST needs a slot.
static_assert(KeyLatch::lastGlfw3Key == GLFW_KEY_LAST, "the latch must hold every GLFW 3 key");

int KeyLatch::noteEvent(int glfw3Key, int glfw3Action) {
    // Codes outside the arrays, such as GLFW_KEY_UNKNOWN, go on to the game unchanged and are
    // never latched.
    if (glfw3Key < 0 || glfw3Key > lastGlfw3Key) return glfw3Action;
    if (lost_[glfw3Key]) {
        // The library reports a key found released: its release was already
        // given, and anything else is a new press.
        lost_[glfw3Key] = false;
        if (glfw3Action == GLFW_RELEASE) return -1;
        glfw3Action = GLFW_PRESS;
    }
    // A press and release within one polling: the press goes on and marks the key, the release is
    // queued and returns -1, latch then reads the key down and clears the mark, and the next
    // takeHeldBackReleases hands the release over. Two taps in one polling queue the key twice.
    if (glfw3Action == GLFW_PRESS) {
        pressedSinceLatch_[glfw3Key] = true;
    } else if (glfw3Action == GLFW_RELEASE && pressedSinceLatch_[glfw3Key]) {
        heldBack_.push_back(glfw3Key);
        return -1;
    }
    return glfw3Action;
}

bool KeyLatch::down(int glfw3Key) const { return glfw3Key >= 0 && glfw3Key <= lastGlfw3Key && latched_[glfw3Key]; }

// The swap hands over the whole queue and leaves the member empty for the next polling.
std::vector<int> KeyLatch::takeHeldBackReleases() {
    std::vector<int> releases;
    releases.swap(heldBack_);
    return releases;
}

std::vector<int> KeyLatch::takeLostReleases() {
    std::vector<int> releases;
    releases.swap(lostReleases_);
    return releases;
}

// Assigning a fresh latch zeroes all three arrays and empties both queues at once.
void KeyLatch::clear() { *this = KeyLatch{}; }

bool WheelPosition::addScroll(double offset) {
    // A non-finite offset is dropped without touching the partial notch.
    if (!std::isfinite(offset)) return false;
    partial_ += offset;
    // trunc rounds toward zero, so the remainder keeps the scroll's sign: 0.4 then 0.7 makes 1.1,
    // one notch up and 0.1 kept; -0.6 twice makes -1.2, one notch down and -0.2 kept.
    const double notches = std::trunc(partial_);
    if (notches == 0.0) return false;
    // Beyond int range the wheel simply stops; no real wheel gets there.
    const double next = static_cast<double>(position_) + notches;
    // The notches are taken off before the range check, so notches that would overflow are dropped
    // rather than kept for later.
    partial_ -= notches;
    if (next > 2147483647.0 || next < -2147483648.0) return false;
    position_ = static_cast<int>(next);
    return true;
}

void WheelPosition::set(int position) {
    position_ = position;
    partial_ = 0.0;
}

bool TerminationGate::leave() {
    // An unmatched leave leaves the depth at zero rather than going negative.
    if (depth_ > 0) --depth_;
    // True only as the outermost dispatch ends with a request pending: enter, enter, request
    // (false), leave (false), leave (true). The request stays set until clear.
    return depth_ == 0 && requested_;
}

bool TerminationGate::request() {
    requested_ = true;
    // From outside any dispatch the caller terminates at once; otherwise the last leave says when.
    return depth_ == 0;
}

}  // namespace glfw2::detail
