// Where a draw lands, worked out on the CPU: the clip test that lets the
// renderer skip a draw, the rectangle a shadow clear is bounded by, and the
// overlay constants the light-shaft bound is computed from.
#include <gtest/gtest.h>

#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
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
    Cover cover;
    glm::vec2 min, max;  // expected rectangle when visible and bounded
};

class PlaceDraw : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceDraw, ClipTestAndRectangle) {
    const PlacementCase& c = GetParam();
    const DrawPlacement placement = placeDraw(kCamera, c.boxMin, c.boxMax);
    EXPECT_EQ(placement.cover, c.cover);
    if (c.cover != Cover::Part) return;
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
                      Cover::Part,
                      {-0.5f / 9.5f, -0.5f / 9.5f},
                      {0.5f / 9.5f, 0.5f / 9.5f}},
        // Off to the right: even at depth 11 the view ends at x = 11.
        PlacementCase{"right of the view", {12, -1, -11}, {13, 1, -9}, Cover::Nothing, {}, {}},
        PlacementCase{"left of the view", {-13, -1, -11}, {-12, 1, -9}, Cover::Nothing, {}, {}},
        PlacementCase{"above the view", {-1, 12, -11}, {1, 13, -9}, Cover::Nothing, {}, {}},
        PlacementCase{"beyond the far plane", {-1, -1, -120}, {1, 1, -101}, Cover::Nothing, {}, {}},
        PlacementCase{"before the near plane", {-0.2f, -0.2f, -0.9f}, {0.2f, 0.2f, -0.1f}, Cover::Nothing, {}, {}},
        // Straddling the right edge: still drawn, its rectangle cut at 1.
        PlacementCase{"across the right edge",
                      {9, -1, -11},
                      {12, 1, -9},
                      Cover::Part,
                      {9.0f / 11.0f, -1.0f / 9.0f},
                      {1.0f, 1.0f / 9.0f}},
        // Reaching behind the eye: drawn, and no bound on the target.
        PlacementCase{"around the eye", {-1, -1, -5}, {1, 1, 5}, Cover::Whole, {}, {}}),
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

class DrawLimit : public ::testing::TestWithParam<LimitCase> {
protected:
    void TearDown() override { clearDrawLimit(); }
};

TEST_P(DrawLimit, DrawnOnlyWhereItCanReachTheRegion) {
    limitDraws(rectangle({-0.2f, 0.1f}, {0.2f, 0.3f}));
    EXPECT_EQ(drawWithinLimit(GetParam().draw), GetParam().drawn);
}

DrawPlacement aroundTheEye() {
    DrawPlacement placement = rectangle({0.5f, 0.5f}, {0.9f, 0.9f});
    placement.cover = Cover::Whole;
    return placement;
}

INSTANTIATE_TEST_SUITE_P(
    Draws, DrawLimit,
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

TEST(DrawLimitRegion, OffTheTargetNothingIsDrawnBehindTheEyeEverything) {
    const DrawPlacement offImage{Cover::Nothing};
    limitDraws(offImage);
    EXPECT_FALSE(drawWithinLimit(rectangle({-1.0f, -1.0f}, {1.0f, 1.0f})));
    EXPECT_FALSE(drawWithinLimit(aroundTheEye()));

    // A region cut to the target until its corners crossed (a core placed
    // wholly beside the image) holds nothing either.
    limitDraws(rectangle({1.0f, 0.2f}, {1.0f - 1e-3f, 0.4f}));
    EXPECT_FALSE(drawWithinLimit(rectangle({-1.0f, -1.0f}, {1.0f, 1.0f})));
    EXPECT_FALSE(drawWithinLimit(aroundTheEye()));

    limitDraws(aroundTheEye());
    EXPECT_TRUE(drawWithinLimit(rectangle({0.9f, 0.9f}, {1.0f, 1.0f})));

    // Lifted: every draw again.
    limitDraws(rectangle({-0.2f, 0.1f}, {0.2f, 0.3f}));
    clearDrawLimit();
    EXPECT_TRUE(drawWithinLimit(rectangle({0.9f, 0.9f}, {1.0f, 1.0f})));
}

// The bound on the draws of a set (the glowing core's shapes, the lit
// draws' seen parts): nothing adds nothing, one unbounded member leaves the
// set unbounded whichever side it is on, two rectangles give the one
// holding both.
TEST(UnitePlacements, NothingAddsNothingWholeWinsRectanglesGrow) {
    const DrawPlacement nothing{Cover::Nothing};
    const DrawPlacement left = rectangle({-0.8f, -0.1f}, {-0.4f, 0.2f});
    const DrawPlacement right = rectangle({0.1f, -0.5f}, {0.3f, 0.0f});
    const struct {
        const char* name;
        DrawPlacement a, b;
        Cover cover;
        glm::vec2 min, max;  // when Part
    } cases[] = {
        {"nothing and nothing", nothing, nothing, Cover::Nothing, {}, {}},
        {"nothing first", nothing, left, Cover::Part, {-0.8f, -0.1f}, {-0.4f, 0.2f}},
        {"nothing second", left, nothing, Cover::Part, {-0.8f, -0.1f}, {-0.4f, 0.2f}},
        {"two rectangles", left, right, Cover::Part, {-0.8f, -0.5f}, {0.3f, 0.2f}},
        {"unbounded first", aroundTheEye(), right, Cover::Whole, {}, {}},
        {"unbounded second", left, aroundTheEye(), Cover::Whole, {}, {}},
        {"unbounded and nothing", nothing, aroundTheEye(), Cover::Whole, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawPlacement both = unitePlacements(c.a, c.b);
        EXPECT_EQ(both.cover, c.cover);
        if (c.cover != Cover::Part) continue;
        EXPECT_EQ(both.min, c.min);
        EXPECT_EQ(both.max, c.max);
    }
}

// The main shadow map is drawn only where the lit image can read it: the
// part of each lit draw's box that the camera sees, placed on the map.
// Camera for these cases: at the origin looking down -z, 90 degrees,
// square, near 1, far 10, so the view volume at depth d spans -d..d. Map:
// straight down from above, x / 20 across and -z / 20 up the map.
const glm::mat4 kShortCamera = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 10.0f);
const glm::mat4 kTopDownMap(1.0f / 20, 0, 0, 0,   // x: across
                            0, 0, 1.0f / 100, 0,  // y: depth
                            0, -1.0f / 20, 0, 0,  // z: up the map
                            0, 0, 0, 1);
// The same map turned an eighth round: (x + y) / 40 across and (x - y) / 40
// up, so each corner of an upright square is the only one at its edge.
const glm::mat4 kTurnedMap(1.0f / 40, 1.0f / 40, 0, 0,   // x
                           1.0f / 40, -1.0f / 40, 0, 0,  // y
                           0, 0, 1.0f / 100, 0,          // z: depth
                           0, 0, 0, 1);
// A light 2 behind the eye looking the same way, 90 degrees: a point at
// (x, y, z) lands at (x, y) / (2 - z), and nothing behind z = 2 has a place.
const glm::mat4 kLightBehindEye = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f) *
                                  glm::lookAt(glm::vec3(0, 0, 2), glm::vec3(0, 0, -10), glm::vec3(0, 1, 0));

// A light 4 ahead of the eye looking the same way: what lies nearer the
// eye than z = -4 is behind it.
const glm::mat4 kLightAhead = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f) *
                              glm::lookAt(glm::vec3(0, 0, -4), glm::vec3(0, 0, -10), glm::vec3(0, 1, 0));

struct SeenPartCase {
    const char* name;
    glm::mat4 model, target;
    glm::vec3 boxMin, boxMax;
    Cover cover;
    glm::vec2 min, max;  // on the target, when visible and bounded
};

class SeenPart : public ::testing::TestWithParam<SeenPartCase> {};

TEST_P(SeenPart, WhereTheSeenPartOfTheBoxLandsOnTheTarget) {
    const SeenPartCase& c = GetParam();
    const DrawPlacement placement = placeSeenPart(kShortCamera * c.model, c.target * c.model, c.boxMin, c.boxMax);
    EXPECT_EQ(placement.cover, c.cover);
    if (c.cover != Cover::Part) return;
    EXPECT_NEAR(placement.min.x, c.min.x, 1e-4f);
    EXPECT_NEAR(placement.min.y, c.min.y, 1e-4f);
    EXPECT_NEAR(placement.max.x, c.max.x, 1e-4f);
    EXPECT_NEAR(placement.max.y, c.max.y, 1e-4f);
}

const glm::mat4 kNoModel(1.0f);
// A 4 x 2 x 2 box turned a quarter round y (so 2 x 2 x 4) and moved 5 ahead.
const glm::mat4 kTurnedAhead =
    glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5)), glm::radians(90.0f), glm::vec3(0, 1, 0));

INSTANTIATE_TEST_SUITE_P(
    Boxes, SeenPart,
    ::testing::Values(
        SeenPartCase{"wholly in view",
                     kNoModel,
                     kTopDownMap,
                     {-1, -1, -6},
                     {1, 1, -4},
                     Cover::Part,
                     {-0.05f, 0.2f},
                     {0.05f, 0.3f}},
        // Only |x| <= 5 of it is seen, at depth 5.
        SeenPartCase{"wider than the view",
                     kNoModel,
                     kTopDownMap,
                     {-30, -1, -5},
                     {30, 1, -3},
                     Cover::Part,
                     {-0.25f, 0.15f},
                     {0.25f, 0.25f}},
        SeenPartCase{"past the far plane",
                     kNoModel,
                     kTopDownMap,
                     {-1, -1, -30},
                     {1, 1, -8},
                     Cover::Part,
                     {-0.05f, 0.4f},
                     {0.05f, 0.5f}},
        SeenPartCase{"through the near plane to behind the eye",
                     kNoModel,
                     kTopDownMap,
                     {-1, -1, -3},
                     {1, 1, 5},
                     Cover::Part,
                     {-0.05f, 0.05f},
                     {0.05f, 0.15f}},
        SeenPartCase{"behind the eye", kNoModel, kTopDownMap, {-1, -1, 1}, {1, 1, 3}, Cover::Nothing, {}, {}},
        SeenPartCase{"beside the view", kNoModel, kTopDownMap, {20, -1, -5}, {30, 1, -3}, Cover::Nothing, {}, {}},
        // Its near and far faces cut the view volume's edges: at depth 6
        // the view spans -6..6.
        SeenPartCase{"a wall across the view",
                     kNoModel,
                     kTopDownMap,
                     {-50, -50, -6},
                     {50, 50, -5},
                     Cover::Part,
                     {-0.3f, 0.25f},
                     {0.3f, 0.3f}},
        // The same wall on the turned map: each of the four corners of its
        // far face's cut, (+-6, +-6, -6), alone sets one edge (+-12 / 40).
        SeenPartCase{"a wall across the view on a turned map",
                     kNoModel,
                     kTurnedMap,
                     {-50, -50, -6},
                     {50, 50, -5},
                     Cover::Part,
                     {-0.3f, -0.3f},
                     {0.3f, 0.3f}},
        // No face of the box meets the view volume: all of the volume is seen.
        SeenPartCase{"around the whole view volume",
                     kNoModel,
                     kTopDownMap,
                     {-100, -100, -100},
                     {100, 100, 100},
                     Cover::Part,
                     {-0.5f, 0.05f},
                     {0.5f, 0.5f}},
        // A floor 2 to 3 below the eye comes into view 2 ahead.
        SeenPartCase{"a floor below the eye",
                     kNoModel,
                     kTopDownMap,
                     {-50, -3, -50},
                     {50, -2, 50},
                     Cover::Part,
                     {-0.5f, 0.1f},
                     {0.5f, 0.5f}},
        SeenPartCase{"placed by its model matrix",
                     kTurnedAhead,
                     kTopDownMap,
                     {-2, -1, -1},
                     {2, 1, 1},
                     Cover::Part,
                     {-0.05f, 0.15f},
                     {0.05f, 0.35f}},
        // The box reaches behind the light, but the seen part (z -3..-1) lies
        // in front of it: bounded, widest at z = -1.
        SeenPartCase{"only the seen part is placed",
                     kNoModel,
                     kLightBehindEye,
                     {-1, -1, -3},
                     {1, 1, 5},
                     Cover::Part,
                     {-1.0f / 3, -1.0f / 3},
                     {1.0f / 3, 1.0f / 3}},
        SeenPartCase{"seen part reaching behind the light",
                     kNoModel,
                     kLightAhead,
                     {-1, -1, -6},
                     {1, 1, -3},
                     Cover::Whole,
                     {},
                     {}}),
    [](const ::testing::TestParamInfo<SeenPartCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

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

// A vertex that is not finite gives a box that bounds nothing (the draw is
// then made and taken as covering its whole target), and a matrix holding
// NaN gives a placement without bound: neither may reach the conversion
// of a rectangle to whole pixels.
TEST(DrawBox, AVertexOrMatrixThatIsNotFiniteBoundsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        for (int component = 0; component < 3; ++component) {
            float vertices[12] = {0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 1};
            vertices[4 + component] = bad;
            glm::vec3 boxMin(7.0f), boxMax(7.0f);
            EXPECT_FALSE(boxOfVertices(vertices, 3, boxMin, boxMax));
            EXPECT_TRUE(glm::all(glm::equal(boxMin, glm::vec3(0.0f))) && glm::all(glm::equal(boxMax, glm::vec3(0.0f))));
        }
    }
    const float good[8] = {-1, 0, 2, 1, 3, -4, 5, 1};
    glm::vec3 boxMin, boxMax;
    EXPECT_TRUE(boxOfVertices(good, 2, boxMin, boxMax));
    EXPECT_EQ(boxMin, glm::vec3(-1, -4, 2));
    EXPECT_EQ(boxMax, glm::vec3(3, 0, 5));

    glm::mat4 poisoned(1.0f);
    poisoned[3][0] = nan;
    const DrawPlacement placement = placeDraw(poisoned, glm::vec3(-0.1f), glm::vec3(0.1f));
    EXPECT_EQ(placement.cover, Cover::Whole);
}
