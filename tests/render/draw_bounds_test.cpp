// Where a draw lands, worked out on the CPU: the clip test that lets the
// renderer skip a draw, the rectangle a shadow clear is bounded by, and the
// overlay constants the light-shaft bound is computed from.
#include <gtest/gtest.h>

#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <regex>
#include <sstream>

#include "render/mesh_draw_internal.h"
#include "render/render_internal.h"

namespace {

// A camera at the origin looking down -z, 90 degrees, square, near 1, far 100.
const glm::mat4 kCamera = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f);

struct PlacementCase {
    const char* name;
    glm::vec3 boxMin, boxMax;
    bool visible, whole;
    glm::vec2 min, max;  // expected rectangle when visible and bounded
};

class PlaceDraw : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceDraw, ClipTestAndRectangle) {
    const PlacementCase& c = GetParam();
    const DrawPlacement placement = placeDraw(kCamera, c.boxMin, c.boxMax);
    EXPECT_EQ(placement.visible, c.visible);
    if (!c.visible) return;
    EXPECT_EQ(placement.whole, c.whole);
    if (c.whole) return;
    EXPECT_NEAR(placement.min.x, c.min.x, 1e-5f);
    EXPECT_NEAR(placement.min.y, c.min.y, 1e-5f);
    EXPECT_NEAR(placement.max.x, c.max.x, 1e-5f);
    EXPECT_NEAR(placement.max.y, c.max.y, 1e-5f);
}

// At depth d a point (x, y) lands at (x / d, y / d); the view spans -d..d.
INSTANTIATE_TEST_SUITE_P(
    Boxes, PlaceDraw,
    ::testing::Values(
        // A unit cube centred 10 ahead: its near face (depth 9.5) is the widest.
        PlacementCase{"ahead",
                      {-0.5f, -0.5f, -10.5f},
                      {0.5f, 0.5f, -9.5f},
                      true,
                      false,
                      {-0.5f / 9.5f, -0.5f / 9.5f},
                      {0.5f / 9.5f, 0.5f / 9.5f}},
        // Off to the right: even at depth 11 the view ends at x = 11.
        PlacementCase{"right of the view", {12, -1, -11}, {13, 1, -9}, false, false, {}, {}},
        PlacementCase{"left of the view", {-13, -1, -11}, {-12, 1, -9}, false, false, {}, {}},
        PlacementCase{"above the view", {-1, 12, -11}, {1, 13, -9}, false, false, {}, {}},
        PlacementCase{"beyond the far plane", {-1, -1, -120}, {1, 1, -101}, false, false, {}, {}},
        PlacementCase{"before the near plane", {-0.2f, -0.2f, -0.9f}, {0.2f, 0.2f, -0.1f}, false, false, {}, {}},
        // Straddling the right edge: still drawn, its rectangle cut at 1.
        PlacementCase{"across the right edge",
                      {9, -1, -11},
                      {12, 1, -9},
                      true,
                      false,
                      {9.0f / 11.0f, -1.0f / 9.0f},
                      {1.0f, 1.0f / 9.0f}},
        // Reaching behind the eye: drawn, and no bound on the target.
        PlacementCase{"around the eye", {-1, -1, -5}, {1, 1, 5}, true, true, {}, {}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// The light-shaft image's scenery is drawn only where it can cover the
// core. Core rectangle for the cases: x -0.2..0.2, y 0.1..0.3.
DrawPlacement rectangle(glm::vec2 min, glm::vec2 max) {
    DrawPlacement placement;
    placement.min = min;
    placement.max = max;
    return placement;
}

struct LimitCase {
    const char* name;
    DrawPlacement draw;
    bool drawn;
};

class LightShaftLimit : public ::testing::TestWithParam<LimitCase> {
protected:
    void TearDown() override { clearLightShaftLimit(); }
};

TEST_P(LightShaftLimit, DrawnOnlyWhereItCanCoverTheCore) {
    limitLightShaftDraws(rectangle({-0.2f, 0.1f}, {0.2f, 0.3f}));
    EXPECT_EQ(lightShaftDrawCanShow(GetParam().draw), GetParam().drawn);
}

DrawPlacement aroundTheEye() {
    DrawPlacement placement = rectangle({0.5f, 0.5f}, {0.9f, 0.9f});
    placement.whole = true;
    return placement;
}

INSTANTIATE_TEST_SUITE_P(
    Draws, LightShaftLimit,
    ::testing::Values(LimitCase{"left_of_it", rectangle({-0.9f, 0.0f}, {-0.21f, 0.5f}), false},
                      LimitCase{"right_of_it", rectangle({0.21f, 0.0f}, {0.9f, 0.5f}), false},
                      LimitCase{"below_it", rectangle({-0.5f, -0.5f}, {0.5f, 0.09f}), false},
                      LimitCase{"above_it", rectangle({-0.5f, 0.31f}, {0.5f, 0.9f}), false},
                      LimitCase{"diagonally_off", rectangle({0.3f, 0.4f}, {0.5f, 0.6f}), false},
                      LimitCase{"over_its_left_edge", rectangle({-0.9f, 0.15f}, {-0.1f, 0.2f}), true},
                      LimitCase{"over_its_right_edge", rectangle({0.1f, 0.15f}, {0.9f, 0.2f}), true},
                      LimitCase{"over_its_lower_edge", rectangle({-0.1f, -0.5f}, {0.1f, 0.15f}), true},
                      LimitCase{"over_its_upper_edge", rectangle({-0.1f, 0.25f}, {0.1f, 0.9f}), true},
                      LimitCase{"inside_it", rectangle({-0.1f, 0.15f}, {0.1f, 0.2f}), true},
                      LimitCase{"around_it", rectangle({-1.0f, -1.0f}, {1.0f, 1.0f}), true},
                      LimitCase{"touching_its_corner", rectangle({0.2f, 0.3f}, {0.5f, 0.6f}), true},
                      LimitCase{"reaching_behind_the_eye", aroundTheEye(), true}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST(LightShaftLimitCore, OffTheImageNothingIsDrawnBehindTheEyeEverything) {
    DrawPlacement offImage;
    offImage.visible = false;
    limitLightShaftDraws(offImage);
    EXPECT_FALSE(lightShaftDrawCanShow(rectangle({-1.0f, -1.0f}, {1.0f, 1.0f})));
    EXPECT_FALSE(lightShaftDrawCanShow(aroundTheEye()));

    limitLightShaftDraws(aroundTheEye());
    EXPECT_TRUE(lightShaftDrawCanShow(rectangle({0.9f, 0.9f}, {1.0f, 1.0f})));

    // Lifted: every draw again.
    limitLightShaftDraws(rectangle({-0.2f, 0.1f}, {0.2f, 0.3f}));
    clearLightShaftLimit();
    EXPECT_TRUE(lightShaftDrawCanShow(rectangle({0.9f, 0.9f}, {1.0f, 1.0f})));

    // With the draw bounds off there is no limit.
    setDrawBoundsEnabled(false);
    limitLightShaftDraws(offImage);
    EXPECT_TRUE(lightShaftDrawCanShow(rectangle({0.9f, 0.9f}, {1.0f, 1.0f})));
    setDrawBoundsEnabled(true);
    clearLightShaftLimit();
}

// The overlay's bound is worked out from the shader's own smear: the two
// must agree, or the bound would cut off light the shader adds.
TEST(LightShaftOverlay, BoundUsesTheShadersSmear) {
    std::ifstream file("ray_render.frag");
    ASSERT_TRUE(file) << "ray_render.frag is not in the run-time tree";
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    std::smatch found;
    ASSERT_TRUE(std::regex_search(source, found, std::regex(R"(const\s+int\s+sampleCount\s*=\s*(\d+)\s*;)")));
    EXPECT_EQ(std::stoi(found[1]), lightShaftSampleCount);
    ASSERT_TRUE(std::regex_search(source, found, std::regex(R"(const\s+float\s+density\s*=\s*([0-9.]+)\s*;)")));
    EXPECT_FLOAT_EQ(std::stof(found[1]), lightShaftDensity);
}

// The overlay aims at a point where the light-shaft image shows it: through
// the camera last noted for that image, in texture coordinates (0..1).
TEST(LightShaftImage, APointLiesWhereTheLastNotedCameraSawIt) {
    const glm::mat4 turned = kCamera * glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 1, 0));
    noteLightShaftCamera(turned);
    noteLightShaftCamera(kCamera);  // the image's camera: the last one noted
    // At depth 2, (1, -0.5) lands at (0.5, -0.25) in the view, so 3/4 across and 3/8 up.
    const glm::vec2 point = lightShaftImagePoint(glm::vec3(1.0f, -0.5f, -2.0f));
    EXPECT_NEAR(point.x, 0.75f, 1e-5f);
    EXPECT_NEAR(point.y, 0.375f, 1e-5f);
    // At the eye or behind it: the image's centre.
    EXPECT_EQ(lightShaftImagePoint(glm::vec3(0.0f, 0.0f, 3.0f)), glm::vec2(0.5f));
    EXPECT_EQ(lightShaftImagePoint(glm::vec3(0.0f)), glm::vec2(0.5f));
}

}  // namespace
