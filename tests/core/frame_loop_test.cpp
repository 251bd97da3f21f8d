// The frame loop's head against a scripted clock and fake state frames: the
// 10 Hz tick, the frame-rate line and the dispatch on gameState.
#include "core/frame_loop.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "fresh_globals.h"
#include "platform/window/window.h"

namespace {

// The game's clock as the test moves it by hand; every read returns `now`
// and may advance it.
double now = 0;
double stepPerRead = 0;  // seconds added after every read
double scriptedClock() {
    const double time = now;
    now += stepPerRead;
    return time;
}

std::vector<std::string> calls;
void fakeIntro() { calls.push_back("intro"); }
void fakeEnterMenu() { calls.push_back("enterMenu"); }
void fakeMenu() { calls.push_back("menu"); }
void fakeLoadLevel() { calls.push_back("loadLevel"); }
void fakePlay() { calls.push_back("play"); }
const StateFrames kFakeFrames = {fakeIntro, fakeEnterMenu, fakeMenu, fakeLoadLevel, fakePlay};

class FrameLoop : public FreshGlobalsTest {
protected:
    void SetUp() override {
        now = 0;
        stepPerRead = 0;
        calls.clear();
        glfw2::setTimeSourceForTesting(scriptedClock);
    }
    void TearDown() override { glfw2::setTimeSourceForTesting(nullptr); }
    // One frame at clock time `time`.
    std::string frameAt(double time) {
        now = time;
        std::ostringstream out;
        runFrame(kFakeFrames, out);
        return out.str();
    }
};

// ---- Dispatch ---------------------------------------------------------------

TEST_F(FrameLoop, DispatchesEachStateToItsFrame) {
    const struct {
        int state;
        const char* frame;
    } cases[] = {
        {StateIntro, "intro"},         {StateEnterMenu, "enterMenu"}, {StateMenu, "menu"},
        {StateLoadLevel, "loadLevel"}, {StatePlay, "play"},
    };
    for (const auto& testCase : cases) {
        calls.clear();
        gameState = testCase.state;
        frameAt(0.0);
        EXPECT_EQ(calls, std::vector<std::string>{testCase.frame}) << "state " << testCase.state;
    }
}

TEST_F(FrameLoop, UnknownStatesDoNothing) {
    for (int state : {-1, 3, 10, 12, 21, 23, 100}) {
        gameState = state;
        frameAt(5.0);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(FrameLoop, HeadRunsBeforeTheStatesFrame) {
    // A state frame sees the countdown already lowered this frame.
    stickyCountdown = 1.0;
    static double seenCountdown;
    seenCountdown = -1;
    const StateFrames frames = {[] { seenCountdown = stickyCountdown; }, nullptr, nullptr, nullptr, nullptr};
    now = 0.2;
    std::ostringstream out;
    runFrame(frames, out);
    EXPECT_DOUBLE_EQ(seenCountdown, 0.9);
}

// ---- Tick --------------------------------------------------------------------

TEST_F(FrameLoop, LongGapTicksOnlyOnce) {
    stickyCountdown = 1.0;
    lastTickTime = 1.0;
    frameAt(1.35);
    EXPECT_DOUBLE_EQ(stickyCountdown, 0.9);
    EXPECT_DOUBLE_EQ(lastTickTime, 1.35);
}

TEST_F(FrameLoop, NoTickWithinATenthOfASecond) {
    stickyCountdown = 1.0;
    lastTickTime = 2.0;
    frameAt(2.0);
    frameAt(2.05);
    frameAt(2.099);
    EXPECT_DOUBLE_EQ(stickyCountdown, 1.0);
    EXPECT_DOUBLE_EQ(lastTickTime, 2.0);
}

TEST_F(FrameLoop, CountdownGoesBelowZeroOnceThenIsLeftAlone) {
    stickyCountdown = 0.05;
    frameAt(0.2);
    EXPECT_NEAR(stickyCountdown, -0.05, 1e-12);
    frameAt(0.4);
    frameAt(0.6);
    EXPECT_NEAR(stickyCountdown, -0.05, 1e-12);
    EXPECT_DOUBLE_EQ(lastTickTime, 0.6);  // ticks go on; only the countdown rests
}

TEST_F(FrameLoop, TickTimeIsReadAnew) {
    lastTickTime = 0;
    stepPerRead = 0.01;
    now = 0.5;
    runTick();
    EXPECT_DOUBLE_EQ(lastTickTime, 0.51);
}

// ---- Frame rate -----------------------------------------------------------------

TEST_F(FrameLoop, NoLineAndNoCountingWhileOff) {
    std::string output;
    for (int frame = 0; frame < 50; ++frame) output += frameAt(frame * 0.1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(frameCount, 0);
    EXPECT_DOUBLE_EQ(lastFpsTime, 0.0);
}

TEST_F(FrameLoop, PrintsOnceASecondWhenOn) {
    showFps = true;
    lastFpsTime = 10.0;
    std::vector<std::string> lines;
    // 60 frames a second for 2.5 s.
    for (int frame = 1; frame <= 150; ++frame) {
        const std::string line = frameAt(10.0 + frame / 60.0);
        if (!line.empty()) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 2u);
    // The first line comes at the first frame past one second: 61 frames in 61/60 s.
    EXPECT_EQ(lines[0], "FrameRate: 60\n");
}

TEST_F(FrameLoop, TurningOnAfterAPauseReportsOverTheWholePause) {
    showFps = true;
    lastFpsTime = 0.0;
    frameAt(0.25);
    frameAt(0.5);  // two frames counted, no line yet
    showFps = false;
    frameAt(3.0);
    frameAt(4.0);  // not counted
    showFps = true;
    const std::string line = frameAt(4.0);
    EXPECT_EQ(line, "FrameRate: 0.75\n");  // 3 frames over 4 s
    EXPECT_EQ(frameCount, 0);
    EXPECT_DOUBLE_EQ(lastFpsTime, 4.0);
}

}  // namespace
