// The intro's timeline on a test clock: which picture shows when, the fade
// per frame, the press-Enter pulse, and the frame's draw and swap order.
#include "core/intro.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/globals.h"
#include "core/states.h"
#include "menu_fakes.h"
#include "platform/window/window.h"

namespace {

class IntroFixture : public ::testing::Test {
protected:
    double now = 0.0;
    menutest::RecordingServices services;

    void SetUp() override {
        glfw2::setTimeSourceForTesting([this] { return now; });
        setPlayServicesForTesting(&services);
        introStartTime = 100.0;
        logoPicture = 11;
        presentsPicture = 12;
        introPicture = 13;
        pressEnterPicture = 14;
        pictureFade = 1.0;
        pressEnterPulse = 0.0;
        pulseFalling = false;
        assetsLoaded = false;
    }
    void TearDown() override {
        glfw2::setTimeSourceForTesting(nullptr);
        setPlayServicesForTesting(nullptr);
        assetsLoaded = false;
    }
    void at(double seconds) { now = introStartTime + seconds; }
};

struct TimelineCase {
    double seconds;
    double fadeBefore;
    unsigned picture;
    double fadeAfter;
};

const TimelineCase timelineCases[] = {
    {0.5, 1.0, 0, 1.0},         // black at first
    {3.70, 1.0, 0, 1.0},        // still black just before the logo
    {3.72, 1.0, 11, 0.994},     // logo, one step of 0.006 per frame
    {5.0, 0.0, 11, 0.0},        // faded out: not lowered below what it is
    {5.0, 0.003, 11, -0.003},   // may end a little below zero
    {7.12, 0.4, 0, 1.0},        // between the pictures: reset to full
    {7.17, 0.4, 12, 0.994},     // overlap: reset and lowered in the same frame
    {9.9, 0.5, 12, 0.494},      // presents
    {10.05, 0.3, 0, 0.3},       // black gap between 10 and 10.1
    {10.2, 0.3, 13, 0.306},     // title fades in
    {10.2, -0.003, 13, 0.003},  // from a little below zero
    {30.0, 1.0, 13, 1.0},       // and stays at full
};

class IntroTimeline : public IntroFixture, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(IntroTimeline, PictureAndFadeStep) {
    const TimelineCase& c = GetParam();
    at(c.seconds);
    pictureFade = c.fadeBefore;
    EXPECT_EQ(introPictureStep(), c.picture);
    EXPECT_NEAR(pictureFade, c.fadeAfter, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Intro, IntroTimeline, ::testing::ValuesIn(timelineCases));

TEST_F(IntroFixture, PulseWaitsForTheLoadThenSwingsBetweenItsBounds) {
    for (int frame = 0; frame < 10; ++frame) introPulseStep();
    EXPECT_EQ(pressEnterPulse, 0.0);

    assetsLoaded = true;
    introPulseStep();
    EXPECT_NEAR(pressEnterPulse, 0.01, 1e-12);
    double lowest = 1.0, highest = 0.0;
    int turns = 0;
    bool falling = pulseFalling;
    for (int frame = 0; frame < 1000; ++frame) {
        introPulseStep();
        if (frame > 200) {
            lowest = std::min(lowest, pressEnterPulse);
            highest = std::max(highest, pressEnterPulse);
        }
        if (pulseFalling != falling) ++turns;
        falling = pulseFalling;
    }
    // Turns once above 1.0 and once below 0.1 (sums of 0.01 land either side).
    EXPECT_GE(highest, 0.995);
    EXPECT_LE(highest, 1.0101);
    EXPECT_GE(lowest, 0.0899);
    EXPECT_LE(lowest, 0.105);
    EXPECT_GE(turns, 8);
}

TEST_F(IntroFixture, FrameDrawsTheStripAdditivelyThenSwapsAndPlacesTheCamera) {
    assetsLoaded = true;  // no loading in this frame
    at(5.0);
    introFrame();
    const int bind = services.index("bindFramebuffer 0");
    const int clear = services.index("clear color depth");
    const int blendOn = services.index("additiveBlend on");
    const int blendOff = services.index("additiveBlend off");
    const int swap = services.index("swap");
    const int camera = services.index("camera 1024 768");
    EXPECT_EQ(bind, 0);
    EXPECT_EQ(clear, 1);
    EXPECT_LT(clear, blendOn);
    EXPECT_LT(blendOn, blendOff);
    EXPECT_LT(blendOff, swap);
    EXPECT_EQ(camera, swap + 1);
    EXPECT_EQ(services.count("swap"), 1);
    EXPECT_EQ(modelMatrix, glm::mat4(1.0f));
}

TEST_F(IntroFixture, NoLoadingBeforeTwelveSeconds) {
    at(11.9);
    introFrame();
    EXPECT_FALSE(assetsLoaded);
    EXPECT_EQ(pressEnterPulse, 0.0);
}

}  // namespace
