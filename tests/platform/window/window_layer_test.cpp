// The GLFW 2.x calls over a fake GLFW 3 back end: hints per open attempt,
// callbacks at registration, key translation in callbacks and polls, the
// wheel, the hidden cursor, the clock, and termination asked for inside a
// callback.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fake_window.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

using namespace glfw2;
using glfw2::detail::WindowRequest;

namespace {

// GLFW 3 codes used below (this test must not see glfw3.h).
constexpr int kGlfw3Escape = 256;
constexpr int kGlfw3Enter = 257;
constexpr int kGlfw3Backspace = 259;
constexpr int kGlfw3F2 = 291;
constexpr int kGlfw3KeypadEnter = 335;
constexpr int kGlfw3Release = 0;
constexpr int kGlfw3Press = 1;
constexpr int kGlfw3Repeat = 2;

class FakeBackend : public FakeWindowBackend {
public:
    bool init() override {
        ++initCalls;
        return initSucceeds;
    }
    void terminate() override {
        ++terminateCalls;
        EXPECT_FALSE(polling) << "terminated while events were being delivered";
        windowExists = false;
    }
    bool openWindow(const WindowRequest& request) override {
        requests.push_back(request);
        const bool ok = openResults.empty() ? true : openResults.front();
        if (!openResults.empty()) openResults.erase(openResults.begin());
        windowExists = ok;
        if (ok) {
            width = request.width;
            height = request.height;
        }
        return ok;
    }
    void setTitle(const char* text) override { title = text; }
    bool closeRequested() override { return userClosed; }
    void setCursorHidden(bool hidden) override { cursorHiddenCalls.push_back(hidden); }
    void* procAddress(const char*) override { return &procTarget; }

    bool initSucceeds = true;
    int initCalls = 0, terminateCalls = 0;
    std::vector<bool> openResults;  // outcome of each open attempt; empty = succeed
    std::vector<WindowRequest> requests;
    bool windowExists = false, userClosed = false;
    std::string title;
    std::vector<bool> cursorHiddenCalls;
    int procTarget = 0;
};

// What the game's callbacks saw.
struct Seen {
    std::vector<std::pair<int, int>> keys, sizes, positions;
    std::vector<int> wheels;
    bool terminateOnKey = false;
    int keyDownDuringCallback = -1;
    int openedDuringCallback = -1;
};
Seen seen;

void recordKey(int key, int action) {
    seen.keys.push_back({key, action});
    if (seen.terminateOnKey) {
        glfwTerminate();
        seen.keyDownDuringCallback = glfwGetKey(GLFW_KEY_ENTER);
        seen.openedDuringCallback = glfwGetWindowParam(GLFW_OPENED);
    }
}
void recordSize(int width, int height) { seen.sizes.push_back({width, height}); }
void recordPosition(int x, int y) { seen.positions.push_back({x, y}); }
void recordWheel(int position) { seen.wheels.push_back(position); }

class WindowLayer : public ::testing::Test {
protected:
    void SetUp() override {
        seen = Seen{};
        glfw2::detail::setBackendForTesting(&fake);
    }
    void TearDown() override {
        glfw2::detail::setBackendForTesting(nullptr);
        setTimeSourceForTesting(nullptr);
    }
    // The game's start-up: init and one 1024x768 window from the first attempt.
    void openGameWindow() {
        ASSERT_TRUE(glfwInit());
        ASSERT_TRUE(glfwOpenWindow(1024, 768, 0, 0, 0, 0, 24, 8, GLFW_WINDOW));
    }
    void queue(std::function<void()> event) { fake.queuedEvents.push_back(std::move(event)); }
    // A key going down or up during the next event polling, as GLFW 3 does
    // it: its state changes, then the key callback runs.
    void queuePress(int glfw3Key) {
        queue([this, glfw3Key] {
            fake.keysDown.insert(glfw3Key);
            glfw2::detail::deliverKey(glfw3Key, kGlfw3Press);
        });
    }
    void queueRelease(int glfw3Key) {
        queue([this, glfw3Key] {
            fake.keysDown.erase(glfw3Key);
            glfw2::detail::deliverKey(glfw3Key, kGlfw3Release);
        });
    }

    FakeBackend fake;
};

// ---- Open attempts and hints ------------------------------------------------

TEST_F(WindowLayer, TheGamesThreeAttemptsEachCarryOnlyTheirOwnHints) {
    fake.openResults = {false, false, true};
    ASSERT_TRUE(glfwInit());

    glfwOpenWindowHint(GLFW_WINDOW_NO_RESIZE, 1);
    glfwOpenWindowHint(GLFW_FSAA_SAMPLES, 4);
    glfwOpenWindowHint(GLFW_OPENGL_VERSION_MAJOR, 3);
    glfwOpenWindowHint(GLFW_OPENGL_VERSION_MINOR, 2);
    glfwOpenWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    EXPECT_FALSE(glfwOpenWindow(1024, 768, 0, 0, 0, 0, 24, 8, GLFW_WINDOW));

    glfwOpenWindowHint(GLFW_OPENGL_VERSION_MAJOR, 3);
    glfwOpenWindowHint(GLFW_OPENGL_VERSION_MINOR, 0);
    glfwOpenWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
    glfwOpenWindowHint(GLFW_OPENGL_FORWARD_COMPAT, 1);
    EXPECT_FALSE(glfwOpenWindow(1024, 768, 0, 0, 0, 0, 24, 8, GLFW_WINDOW));

    glfwOpenWindowHint(GLFW_OPENGL_FORWARD_COMPAT, 0);
    EXPECT_TRUE(glfwOpenWindow(1024, 768, 0, 0, 0, 0, 24, 8, GLFW_WINDOW));

    ASSERT_EQ(fake.requests.size(), 3u);
    const WindowRequest& core = fake.requests[0];
    EXPECT_FALSE(core.resizable);
    EXPECT_EQ(core.samples, 4);
    EXPECT_EQ(core.versionMajor, 3);
    EXPECT_EQ(core.versionMinor, 2);
    EXPECT_EQ(core.profile, WindowRequest::CoreProfile);
    EXPECT_FALSE(core.forwardCompatible);
    EXPECT_EQ(core.depthBits, 24);
    EXPECT_EQ(core.stencilBits, 8);
    EXPECT_EQ(core.width, 1024);
    EXPECT_EQ(core.height, 768);
    EXPECT_FALSE(core.fullscreen);

    // GLFW 3 refuses a profile below 3.2: the 3.0 attempt must ask for none.
    const WindowRequest& forward = fake.requests[1];
    EXPECT_TRUE(forward.resizable);
    EXPECT_EQ(forward.samples, 0);
    EXPECT_EQ(forward.versionMajor, 3);
    EXPECT_EQ(forward.versionMinor, 0);
    EXPECT_EQ(forward.profile, WindowRequest::AnyProfile);
    EXPECT_TRUE(forward.forwardCompatible);

    const WindowRequest& any = fake.requests[2];
    EXPECT_TRUE(any.resizable);
    EXPECT_EQ(any.samples, 0);
    EXPECT_EQ(any.versionMajor, 1);
    EXPECT_EQ(any.versionMinor, 0);
    EXPECT_EQ(any.profile, WindowRequest::AnyProfile);
    EXPECT_FALSE(any.forwardCompatible);
}

TEST_F(WindowLayer, HintsAreForgottenAfterASuccessfulOpenToo) {
    ASSERT_TRUE(glfwInit());
    glfwOpenWindowHint(GLFW_FSAA_SAMPLES, 4);
    glfwOpenWindowHint(GLFW_OPENGL_VERSION_MAJOR, 2);
    glfwOpenWindowHint(GLFW_OPENGL_FORWARD_COMPAT, 1);  // meaningless below 3.0
    ASSERT_TRUE(glfwOpenWindow(640, 480, 0, 0, 0, 0, 24, 8, GLFW_FULLSCREEN));
    EXPECT_FALSE(fake.requests[0].forwardCompatible);
    EXPECT_TRUE(fake.requests[0].fullscreen);
    glfwTerminate();
    ASSERT_TRUE(glfwInit());
    ASSERT_TRUE(glfwOpenWindow(640, 480, 0, 0, 0, 0, 24, 8, GLFW_WINDOW));
    EXPECT_EQ(fake.requests[1].samples, 0);
    EXPECT_EQ(fake.requests[1].versionMajor, 1);
}

TEST_F(WindowLayer, OpenFailsWithoutInitOrWhenAWindowIsOpen) {
    EXPECT_FALSE(glfwOpenWindow(1024, 768, 0, 0, 0, 0, 24, 8, GLFW_WINDOW));
    EXPECT_TRUE(fake.requests.empty());
    openGameWindow();
    EXPECT_FALSE(glfwOpenWindow(1024, 768, 0, 0, 0, 0, 24, 8, GLFW_WINDOW));
    EXPECT_EQ(fake.requests.size(), 1u);
}

TEST_F(WindowLayer, InitFailureIsReported) {
    fake.initSucceeds = false;
    EXPECT_FALSE(glfwInit());
}

// ---- Callbacks at registration ------------------------------------------------

TEST_F(WindowLayer, SizePositionAndWheelCallbacksRunOnceAtRegistration) {
    openGameWindow();
    fake.cursorX = 12.7;
    fake.cursorY = 300.2;
    glfwSetMouseWheel(7);

    glfwSetWindowSizeCallback(recordSize);
    glfwSetMouseWheelCallback(recordWheel);
    glfwSetMousePosCallback(recordPosition);
    glfwSetKeyCallback(recordKey);

    EXPECT_EQ(seen.sizes, (std::vector<std::pair<int, int>>{{1024, 768}}));
    EXPECT_EQ(seen.wheels, std::vector<int>{7});
    EXPECT_EQ(seen.positions, (std::vector<std::pair<int, int>>{{12, 300}}));
    EXPECT_TRUE(seen.keys.empty());
}

TEST_F(WindowLayer, RegistrationWithoutAWindowCallsNothing) {
    glfwSetWindowSizeCallback(recordSize);
    glfwSetMouseWheelCallback(recordWheel);
    glfwSetMousePosCallback(recordPosition);
    EXPECT_TRUE(seen.sizes.empty());
    EXPECT_TRUE(seen.wheels.empty());
    EXPECT_TRUE(seen.positions.empty());
}

// ---- Events ---------------------------------------------------------------

struct KeyEventCase {
    const char* name;
    int glfw3Key, glfw3Action;
    std::vector<std::pair<int, int>> expected;  // what the game's callback sees
};

TEST_F(WindowLayer, KeyEventsArriveTranslatedAndRepeatsAreDropped) {
    const KeyEventCase cases[] = {
        {"EscapePress", kGlfw3Escape, kGlfw3Press, {{GLFW_KEY_ESC, GLFW_PRESS}}},
        {"EnterRelease", kGlfw3Enter, kGlfw3Release, {{GLFW_KEY_ENTER, GLFW_RELEASE}}},
        {"KeypadEnterRelease", kGlfw3KeypadEnter, kGlfw3Release, {{GLFW_KEY_KP_ENTER, GLFW_RELEASE}}},
        {"F2Release", kGlfw3F2, kGlfw3Release, {{GLFW_KEY_F2, GLFW_RELEASE}}},
        {"BackspaceIsNotF2", kGlfw3Backspace, kGlfw3Release, {{GLFW_KEY_BACKSPACE, GLFW_RELEASE}}},
        {"LetterW", 'W', kGlfw3Press, {{'W', GLFW_PRESS}}},
        {"HeldWRepeats", 'W', kGlfw3Repeat, {}},
        {"UnknownKey", -1, kGlfw3Press, {}},
    };
    openGameWindow();
    glfwSetKeyCallback(recordKey);
    for (const KeyEventCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        seen.keys.clear();
        queue([&] { glfw2::detail::deliverKey(testCase.glfw3Key, testCase.glfw3Action); });
        glfwSwapBuffers();
        EXPECT_EQ(seen.keys, testCase.expected);
    }
}

TEST_F(WindowLayer, KeyPollsTranslateTheTwoXCode) {
    openGameWindow();
    fake.keysDown = {kGlfw3Enter};  // GLFW 3's Enter has 2.x Escape's number
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey(GLFW_KEY_ESC), GLFW_RELEASE);
    EXPECT_EQ(glfwGetKey(GLFW_KEY_ENTER), GLFW_PRESS);
    fake.keysDown = {kGlfw3Escape, 'W'};
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey(GLFW_KEY_ESC), GLFW_PRESS);
    EXPECT_EQ(glfwGetKey('W'), GLFW_PRESS);
    EXPECT_EQ(glfwGetKey('w'), GLFW_RELEASE);  // not a 2.x key code
    fake.keysDown = {kGlfw3Backspace};
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey(GLFW_KEY_F2), GLFW_RELEASE);
}

// ---- Held keys: latched once per event polling ---------------------------------

// What the polls of each frame read, frame by frame. A frame here is the
// game's: its polls, then the swap that delivers the events queued for it.
struct PollCase {
    const char* name;
    // Events of each frame's swap: +key press, -key release (GLFW 3 codes).
    std::vector<std::vector<int>> events;
    // What the key reads after each swap (two polls each, which must agree).
    std::vector<int> reads;
};

TEST_F(WindowLayer, HeldKeysReadAsLatchedAtTheLastSwap) {
    constexpr int w = 'W', down = GLFW_PRESS, up = GLFW_RELEASE;
    const PollCase cases[] = {
        // The lost-key fault: press and release between two polls.
        {"ShortPressReadsDownOnce", {{+w, -w}, {}, {}}, {down, up, up}},
        // Up at the first poll after its release, not a frame later.
        {"HeldKeyReadsDownUntilReleased", {{+w}, {}, {}, {-w}, {}}, {down, down, down, up, up}},
        // Let go and pressed again within one frame: it never read as up.
        {"ReleasedAndPressedAgainInOneFrame", {{+w}, {-w, +w}, {-w}}, {down, down, up}},
        {"TwoShortPressesInOneFrame", {{+w, -w, +w, -w}, {}}, {down, up}},
        {"NoEvents", {{}, {}}, {up, up}},
    };
    openGameWindow();
    for (const PollCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fake.keysDown.clear();
        glfwSwapBuffers();
        ASSERT_EQ(testCase.events.size(), testCase.reads.size());
        for (std::size_t frame = 0; frame < testCase.events.size(); ++frame) {
            SCOPED_TRACE(frame);
            for (int event : testCase.events[frame]) event > 0 ? queuePress(event) : queueRelease(-event);
            glfwSwapBuffers();
            EXPECT_EQ(glfwGetKey('W'), testCase.reads[frame]);
            EXPECT_EQ(glfwGetKey('W'), testCase.reads[frame]) << "second poll of the same frame";
        }
    }
}

TEST_F(WindowLayer, EveryPollOfAFrameGetsTheSameAnswer) {
    // The frame loop polls Escape after the swap, the next frame's state
    // polls it again before the next swap: both must see a short press,
    // whatever the library's state does in between.
    openGameWindow();
    queuePress(kGlfw3Escape);
    queueRelease(kGlfw3Escape);
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey(GLFW_KEY_ESC), GLFW_PRESS);
    fake.keysDown = {'W'};  // the library's state changing between swaps is not seen
    EXPECT_EQ(glfwGetKey(GLFW_KEY_ESC), GLFW_PRESS);
    EXPECT_EQ(glfwGetKey('W'), GLFW_RELEASE);
}

TEST_F(WindowLayer, AShortPressOfAKeyNobodyPolledIsNotSeenLater) {
    // M tapped in the menu, where nothing polls it, must not send the next
    // level straight back to the menu.
    openGameWindow();
    queuePress('M');
    queueRelease('M');
    glfwSwapBuffers();
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey('M'), GLFW_RELEASE);
}

TEST_F(WindowLayer, KeysReadReleasedBeforeTheFirstSwap) {
    openGameWindow();
    fake.keysDown = {kGlfw3Escape};
    EXPECT_EQ(glfwGetKey(GLFW_KEY_ESC), GLFW_RELEASE);
}

// The play frame: the ability acts while Space reads as held; Space's
// release (callback) ends it.
bool abilityOn = false;
int framesWithAbility = 0;
void endAbilityOnSpaceRelease(int key, int action) {
    seen.keys.push_back({key, action});
    if (key == GLFW_KEY_SPACE && action == GLFW_RELEASE) abilityOn = false;
}

TEST_F(WindowLayer, AShortPressIsReleasedForTheCallbackAfterTheFrameThatSawItDown) {
    openGameWindow();
    glfwSetKeyCallback(endAbilityOnSpaceRelease);
    abilityOn = false;
    framesWithAbility = 0;
    queuePress(' ');
    queueRelease(' ');
    for (int frame = 0; frame < 4; ++frame) {
        if (glfwGetKey(GLFW_KEY_SPACE) == GLFW_PRESS) {
            abilityOn = true;
            ++framesWithAbility;
        }
        glfwSwapBuffers();
    }
    EXPECT_EQ(framesWithAbility, 1);
    EXPECT_FALSE(abilityOn) << "the release must come after the frame that saw Space down";
    EXPECT_EQ(seen.keys,
              (std::vector<std::pair<int, int>>{{GLFW_KEY_SPACE, GLFW_PRESS}, {GLFW_KEY_SPACE, GLFW_RELEASE}}));
}

TEST_F(WindowLayer, ReleasesOfHeldKeysAndHeldBackReleasesKeepTheirOrder) {
    openGameWindow();
    glfwSetKeyCallback(recordKey);
    queuePress('W');
    glfwSwapBuffers();  // W held over a frame
    queuePress(kGlfw3F2);
    queueRelease(kGlfw3F2);  // a short press: its release waits
    queueRelease('W');       // released after a frame down: at once
    glfwSwapBuffers();
    EXPECT_EQ(seen.keys,
              (std::vector<std::pair<int, int>>{{'W', GLFW_PRESS}, {GLFW_KEY_F2, GLFW_PRESS}, {'W', GLFW_RELEASE}}));
    queuePress(kGlfw3F2);
    queueRelease(kGlfw3F2);
    glfwSwapBuffers();  // the held-back release first, then this polling's events
    EXPECT_EQ(seen.keys, (std::vector<std::pair<int, int>>{{'W', GLFW_PRESS},
                                                           {GLFW_KEY_F2, GLFW_PRESS},
                                                           {'W', GLFW_RELEASE},
                                                           {GLFW_KEY_F2, GLFW_RELEASE},
                                                           {GLFW_KEY_F2, GLFW_PRESS}}));
    glfwSwapBuffers();
    EXPECT_EQ(seen.keys.back(), std::make_pair(GLFW_KEY_F2, GLFW_RELEASE));
    EXPECT_EQ(seen.keys.size(), 6u);
}

TEST_F(WindowLayer, HeldBackReleaseThatQuitsEndsTheWindowOnce) {
    // Enter tapped at the menu's quit stop: the quit runs from the
    // held-back release, inside the next swap.
    openGameWindow();
    glfwSetKeyCallback(recordKey);
    seen.terminateOnKey = true;
    queuePress(kGlfw3Enter);
    queueRelease(kGlfw3Enter);
    seen.terminateOnKey = false;
    glfwSwapBuffers();
    ASSERT_EQ(seen.keys.size(), 1u);  // the press
    seen.terminateOnKey = true;
    queuePress('W');  // comes after the quit: dropped
    glfwSwapBuffers();
    EXPECT_EQ(seen.keys.back(), std::make_pair(GLFW_KEY_ENTER, GLFW_RELEASE));
    EXPECT_EQ(seen.keys.size(), 2u);
    EXPECT_EQ(fake.terminateCalls, 1);
    EXPECT_EQ(glfwGetWindowParam(GLFW_OPENED), 0);
    EXPECT_EQ(glfwGetKey('W'), GLFW_RELEASE);
}

// ---- Keys let go while another program held the keyboard -----------------------

// Frame by frame, what happens to R before the frame's swap, in the library
// (GLFW 3) and in the window system (the X server's keymap):
//   P  pressed: down in both, a press event
//   R  let go: up in both, a release event
//   p  pressed while the library still reads it down: down in the window
//      system, and the library calls the press a repeat
//   g  let go while another program held the keyboard: up in the window
//      system only, no event
//   h  pressed while another program held the keyboard: down in the window
//      system only, no event
//   F  the window lost the focus: the library lets go of every key it reads
//      as down (a release event), the window system keeps it down
struct GrabCase {
    const char* name;
    std::vector<std::string> frames;
    std::vector<int> reads;                      // R after each frame's swap
    std::vector<std::pair<int, int>> callbacks;  // all the key callback got, in order
    bool systemKnown = true;                     // the window system can say
};

TEST_F(WindowLayer, AKeyCountsAsHeldOnlyWhileTheWindowSystemHoldsItDown) {
    constexpr int r = 'R', down = GLFW_PRESS, up = GLFW_RELEASE;
    const std::pair<int, int> press{r, GLFW_PRESS}, release{r, GLFW_RELEASE};
    const GrabCase cases[] = {
        // The fault: held for ever, the level restarting every frame.
        {"LetGoDuringAGrabReadsUpAfterIt", {"P", "", "g", "", ""}, {down, down, up, up, up}, {press, release}},
        // Holding R restarts every frame, grab or not.
        {"StillDownAfterAGrabStaysHeld", {"P", "", "", ""}, {down, down, down, down}, {press}},
        {"PressedAgainAfterwardsIsSeen",
         {"P", "g", "", "p", "", "R", ""},
         {down, up, up, down, down, up, up},
         {press, release, press, release}},
        {"TappedAgainWithinOneFrameAfterwards",
         {"P", "g", "pR", ""},
         {down, up, down, up},
         {press, release, press, release}},
        // The library's own release, when the focus goes, comes too late: given once.
        {"FocusLostLaterGivesNoSecondRelease",
         {"P", "g", "F", "", "P"},
         {down, up, up, up, down},
         {press, release, press}},
        // A press and release within one frame counts as held for that frame,
        // though the window system holds nothing down by the swap.
        {"ShortPressWithinOneFrameStillCounts", {"PR", "", ""}, {down, up, up}, {press, release}},
        {"ShortPressAfterAGrabStillCounts",
         {"P", "g", "pR", "", "PR", ""},
         {down, up, down, up, down, up},
         {press, release, press, release, press, release}},
        // Pressed while another program held the keyboard: the library never
        // saw it, and neither does the game until it is pressed again.
        {"PressedDuringAGrabIsNotMadeUp", {"h", ""}, {up, up}, {}},
        // A window system that cannot say leaves keys as the library reads them.
        {"WindowSystemThatCannotSay", {"P", "g", ""}, {down, down, down}, {press}, false},
    };
    openGameWindow();
    glfwSetKeyCallback(recordKey);
    for (const GrabCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ASSERT_EQ(testCase.frames.size(), testCase.reads.size());
        fake.keysDown.clear();
        fake.systemKeys = std::set<int>{};
        fake.systemKnown = testCase.systemKnown;
        glfwSwapBuffers();
        seen.keys.clear();
        for (std::size_t frame = 0; frame < testCase.frames.size(); ++frame) {
            SCOPED_TRACE(frame);
            for (char step : testCase.frames[frame]) {
                switch (step) {
                    case 'P':
                        fake.systemKeys->insert(r);
                        queuePress(r);
                        break;
                    case 'R':
                        queue([this, key = r] { fake.systemKeys->erase(key); });
                        queueRelease(r);
                        break;
                    case 'p':
                        queue([this, key = r] {
                            fake.systemKeys->insert(key);
                            glfw2::detail::deliverKey(key, kGlfw3Repeat);
                        });
                        break;
                    case 'g':
                        fake.systemKeys->erase(r);
                        break;
                    case 'h':
                        fake.systemKeys->insert(r);
                        break;
                    case 'F':
                        queueRelease(r);
                        break;
                }
            }
            glfwSwapBuffers();
            EXPECT_EQ(glfwGetKey('R'), testCase.reads[frame]);
        }
        // Whatever was left down goes up (and its release is not judged).
        const bool leftDown = fake.keysDown.count(r) != 0;
        EXPECT_EQ(seen.keys, testCase.callbacks);
        if (leftDown) {
            fake.systemKeys->erase(r);
            queueRelease(r);
            glfwSwapBuffers();
            glfwSwapBuffers();
        }
    }
}

TEST_F(WindowLayer, SpaceLetGoDuringAGrabEndsTheAbility) {
    // The ability lasts while Space reads as held and ends on its release:
    // a release that went to another program must still end it.
    openGameWindow();
    glfwSetKeyCallback(endAbilityOnSpaceRelease);
    fake.systemKeys = std::set<int>{' '};
    queuePress(' ');
    glfwSwapBuffers();
    abilityOn = glfwGetKey(GLFW_KEY_SPACE) == GLFW_PRESS;
    ASSERT_TRUE(abilityOn);
    fake.systemKeys->clear();  // let go while another program held the keyboard
    glfwSwapBuffers();
    EXPECT_EQ(glfwGetKey(GLFW_KEY_SPACE), GLFW_RELEASE);
    EXPECT_FALSE(abilityOn);
}

TEST_F(WindowLayer, WindowSystemIsAskedOnlyWhileAKeyIsHeldAndOncePerSwap) {
    openGameWindow();
    glfwSwapBuffers();
    glfwSwapBuffers();
    EXPECT_EQ(fake.systemReads, 0) << "nothing held: no query";
    queuePress('W');
    queuePress(kGlfw3Escape);
    queueRelease(kGlfw3Escape);
    glfwSwapBuffers();
    EXPECT_EQ(fake.systemReads, 0) << "pressed during this polling: held for the frame unasked";
    glfwSwapBuffers();
    glfwSwapBuffers();
    EXPECT_EQ(fake.systemReads, 2) << "W held over two swaps: one query each";
    queueRelease('W');
    glfwSwapBuffers();
    EXPECT_EQ(fake.systemReads, 2);
}

TEST_F(WindowLayer, WheelAccumulatesAndSettingItDoesNotCallBack) {
    openGameWindow();
    glfwSetMouseWheelCallback(recordWheel);  // registration: 0
    queue([] { glfw2::detail::deliverScroll(1.0); });
    queue([] { glfw2::detail::deliverScroll(1.0); });
    queue([] { glfw2::detail::deliverScroll(-3.0); });
    glfwSwapBuffers();
    EXPECT_EQ(seen.wheels, (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(glfwGetMouseWheel(), -1);

    glfwSetMouseWheel(20);
    EXPECT_EQ(seen.wheels.size(), 4u);
    EXPECT_EQ(glfwGetMouseWheel(), 20);
    queue([] { glfw2::detail::deliverScroll(-1.0); });
    glfwSwapBuffers();
    EXPECT_EQ(seen.wheels.back(), 19);
}

TEST_F(WindowLayer, CursorAndSizeEventsReachTheirCallbacks) {
    openGameWindow();
    glfwSetMousePosCallback(recordPosition);
    glfwSetWindowSizeCallback(recordSize);
    seen = Seen{};
    queue([] { glfw2::detail::deliverCursor(-3.5, 40.0); });
    queue([] { glfw2::detail::deliverWindowSize(800, 600); });
    glfwSwapBuffers();
    EXPECT_EQ(seen.positions, (std::vector<std::pair<int, int>>{{-4, 40}}));
    EXPECT_EQ(seen.sizes, (std::vector<std::pair<int, int>>{{800, 600}}));
    glfwSetMousePos(512, 384);
    EXPECT_EQ(fake.cursorX, 512);
    EXPECT_EQ(fake.cursorY, 384);
}

TEST_F(WindowLayer, WindowClosedByTheUserReadsAsNotOpened) {
    openGameWindow();
    EXPECT_EQ(glfwGetWindowParam(GLFW_OPENED), 1);
    fake.userClosed = true;
    EXPECT_EQ(glfwGetWindowParam(GLFW_OPENED), 0);
}

// ---- Termination ------------------------------------------------------------

TEST_F(WindowLayer, TerminateInsideTheKeyCallbackWaitsUntilPollingReturns) {
    openGameWindow();
    glfwSetKeyCallback(recordKey);
    seen.terminateOnKey = true;
    fake.keysDown = {kGlfw3Enter};
    queue([] { glfw2::detail::deliverKey(kGlfw3Enter, kGlfw3Release); });
    queue([] { glfw2::detail::deliverKey('W', kGlfw3Press); });  // after the quit: not delivered
    glfwSwapBuffers();

    EXPECT_EQ(seen.keys, (std::vector<std::pair<int, int>>{{GLFW_KEY_ENTER, GLFW_RELEASE}}));
    // Inside the callback the window already read as closed and keys as released.
    EXPECT_EQ(seen.openedDuringCallback, 0);
    EXPECT_EQ(seen.keyDownDuringCallback, GLFW_RELEASE);
    // The real termination ran once, after polling (the fake checks the timing).
    EXPECT_EQ(fake.terminateCalls, 1);
    EXPECT_EQ(glfwGetWindowParam(GLFW_OPENED), 0);
    EXPECT_EQ(glfwGetKey(GLFW_KEY_ENTER), GLFW_RELEASE);
    EXPECT_FALSE(hasCurrentContext());

    // The frame loop's shutdown terminates again: nothing happens.
    glfwTerminate();
    EXPECT_EQ(fake.terminateCalls, 1);
    glfwSwapBuffers();
    EXPECT_EQ(fake.swaps, 1);
}

TEST_F(WindowLayer, TerminateOutsideCallbacksIsImmediateAndOnce) {
    openGameWindow();
    EXPECT_TRUE(hasCurrentContext());
    EXPECT_NE(glfwGetProcAddress("glClear"), nullptr);
    glfwTerminate();
    EXPECT_EQ(fake.terminateCalls, 1);
    EXPECT_FALSE(hasCurrentContext());
    EXPECT_EQ(glfwGetProcAddress("glClear"), nullptr);
    glfwTerminate();
    EXPECT_EQ(fake.terminateCalls, 1);
}

TEST_F(WindowLayer, TerminateBeforeInitDoesNothing) {
    glfwTerminate();
    EXPECT_EQ(fake.terminateCalls, 0);
}

// ---- Cursor and clock ---------------------------------------------------------

TEST_F(WindowLayer, CursorHiddenBeforeTheWindowExistsIsAppliedWhenItOpens) {
    glfwDisable(GLFW_MOUSE_CURSOR);
    EXPECT_TRUE(fake.cursorHiddenCalls.empty());
    openGameWindow();
    EXPECT_EQ(fake.cursorHiddenCalls, std::vector<bool>{true});
    glfwEnable(GLFW_MOUSE_CURSOR);
    EXPECT_EQ(fake.cursorHiddenCalls, (std::vector<bool>{true, false}));
}

TEST_F(WindowLayer, TitleGoesToTheWindow) {
    openGameWindow();
    glfwSetWindowTitle("Quorvane 0.1a");
    EXPECT_EQ(fake.title, "Quorvane 0.1a");
}

TEST_F(WindowLayer, ClockRunsWithoutInitAndTakesATestSource) {
    const double first = glfwGetTime();
    const double second = glfwGetTime();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first);
    setTimeSourceForTesting([] { return 42.5; });
    EXPECT_EQ(glfwGetTime(), 42.5);
    setTimeSourceForTesting(nullptr);
    EXPECT_GE(glfwGetTime(), second);
}

}  // namespace
