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

class IntroFixture : public FreshGlobalsTest {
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
    }
    void TearDown() override {
        glfw2::setTimeSourceForTesting(nullptr);
        setPlayServicesForTesting(nullptr);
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
    EXPECT_TRUE(services.loads.empty());
}

// The loading frame's table: the balls' models, then their 128 x 128
// textures; then each hall record's model, colour texture and normal map
// (the big press reads its normal map first), in this order.
TEST_F(IntroFixture, LoadingFrameLoadsEveryModelAndTextureInOrder) {
    using Load = std::pair<const Sphere*, std::string>;
    std::vector<Load> expected = {
        {&stickyBallModel, "loadModel Common\\sticky.fbx"},
        {&gforceBallModel, "loadModel Common\\Gforce.fbx"},
        {&glowBallModel, "loadModel Common\\glowv1.fbx"},
        {&glowCoreModel, "loadModel Common\\gkern.fbx"},
        {&glowBallModel, "colorTexture Common\\glow.raw 128"},
        {&glowBallModel, "normalMap Common\\glowN.raw 128"},
        {&gforceBallModel, "colorTexture Common\\gforce.raw 128"},
        {&gforceBallModel, "normalMap Common\\glowN.raw 128"},
        {&stickyBallModel, "colorTexture Common\\sticky.raw 128"},
        {&stickyBallModel, "normalMap Common\\stickyN.raw 128"},
    };
    const struct {
        const Sphere* record;
        const char *model, *color, *normal;  // file names in the Presse folder, without extension
        int colorSize, normalSize;
    } hall[] = {
        {&grossePresseModel, "grossePresse", "grossepresse", "grossepresseN2", 1024, 1024},
        {&kleinePresse2Model, "kleinePresse2", "grossepresse", "grossepresseN2", 1024, 1024},
        {&kleinesRadModel, "kleinesRad", "rad", "radN", 512, 512},
        {&waende2Model, "waende2", "wand", "wandN", 512, 512},
        {&podestInnenModel, "podest_innen", "podest_innen", "podest_innenN2", 512, 512},
        {&podModel, "pod", "podest", "podestN", 1024, 1024},
        {&enginesModel, "engines", "engine", "engineN2", 1024, 1024},
        {&engineoben1Model, "engineoben1", "engine", "engineN2", 1024, 1024},
        {&textlolModel, "textlol", "lol", "lolN", 256, 256},
        {&energyModel, "energy", "engine", "engineN2", 1024, 1024},
        {&scheibeModel, "scheibe", "scheibe2", "scheibeN2", 1024, 1024},
        {&selectModel, "select", "selectLVL1", "lolN", 512, 256},
        {&kiste1Model, "kiste1", "crushed", "crushedN", 512, 512},
        {&kugel1Model, "kugel1", "crushed", "crushedN", 512, 512},
    };
    const std::string folder = "Common\\Presse\\";
    for (const auto& row : hall) {
        const Load model{row.record, "loadModel " + folder + row.model + ".fbx"};
        const Load color{row.record, "colorTexture " + folder + row.color + ".raw " + std::to_string(row.colorSize)};
        const Load normal{row.record, "normalMap " + folder + row.normal + ".raw " + std::to_string(row.normalSize)};
        expected.push_back(model);
        if (row.record == &grossePresseModel) {
            expected.push_back(normal);
            expected.push_back(color);
        } else {
            expected.push_back(color);
            expected.push_back(normal);
        }
    }

    menuObjectModel = nullptr;
    at(12.01);
    introFrame();
    EXPECT_TRUE(assetsLoaded);
    EXPECT_EQ(menuObjectModel, &kugel1Model);
    ASSERT_EQ(services.loads.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(services.loads[i].first, expected[i].first) << i << ": " << expected[i].second;
        EXPECT_EQ(services.loads[i].second, expected[i].second) << i;
    }
    // Only once: the next frame loads nothing.
    introFrame();
    EXPECT_EQ(services.loads.size(), expected.size());
}

}  // namespace
