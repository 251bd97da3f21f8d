// The menu hall's placement table against worked values, and the two passes
// as the renderer sees them (recorded through the services).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <iostream>
#include <sstream>
#include <vector>

#include "core/globals.h"
#include "core/menu.h"
#include "core/states.h"
#include "menu_fakes.h"
#include "platform/window/window.h"
#include "render/renderer.h"

namespace {

// The recorded viewport call for a whole target of that size.
std::string viewportOf(int width, int height) {
    // The text has to match what the recording services write, character for character. For
    // example, viewportOf(1024, 768) gives "viewport 0 0 1024 768".
    return "viewport 0 0 " + std::to_string(width) + " " + std::to_string(height);
}

using menutest::MenuFixture;

// The point gets w = 1, so the matrix's translation applies. The direction checks at 59 and 92 use
// w = 0 so that only the rotation acts.
glm::vec3 apply(const glm::mat4& m, glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

// Checking each axis on its own lets a failure name the component that is off.
void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- Worked values.

TEST(MenuPlacement, BigPressRestsAtItsBaseEvenWithTheCrateFlag) {
    // At animation frame 0 the press factor is zero, so the crate flag must make no difference.
    for (bool crate : {false, true}) {
        const glm::mat4 m = menuPlacement(1, 0, crate, 0.0f);
        expectNear(apply(m, glm::vec3(0.0f)), glm::vec3(-0.151f, 15.0f, 0.017f), 1e-6f);
    }
}

TEST(MenuPlacement, BigPressComesDownMidMoveOnlyForTheCrate) {
    const float s = static_cast<float>(std::sin(125 * 3.14 / 250));
    expectNear(apply(menuPlacement(1, 125, true, 0.0f), glm::vec3(0.0f)), glm::vec3(-0.151f, 15.0f - 4.1f * s, 0.017f),
               1e-5f);
    EXPECT_NEAR(apply(menuPlacement(1, 125, true, 0.0f), glm::vec3(0.0f)).y, 10.9f, 1e-3f);
    // The same frame without the crate flag leaves the press at its base.
    expectNear(apply(menuPlacement(1, 125, false, 0.0f), glm::vec3(0.0f)), glm::vec3(-0.151f, 15.0f, 0.017f), 1e-6f);
}

TEST(MenuPlacement, SmallPressSlidesTowardsTheCentre) {
    // Worked value at frame 60: 60 * 3.14 / 250 ≈ 0.754 and sin ≈ 0.684. The press therefore moves
    // about 1.37 in both x and z.
    const float s = static_cast<float>(std::sin(60 * 3.14 / 250));
    // Row 2: T(5.2, 0.1, -5.13) . [T(-2 s, 0, 2 s)] . Ry(135); local -z points inwards.
    expectNear(apply(menuPlacement(2, 60, true, 0.0f), glm::vec3(0.0f)), glm::vec3(5.2f - 2 * s, 0.1f, -5.13f + 2 * s),
               1e-5f);
    // Ry(135) turns local (0, 0, -1) into (-0.707, 0, 0.707). From (5.2, -5.13) that direction
    // points back towards the hall's axis.
    const glm::vec3 inward = glm::vec3(menuPlacement(2, 0, false, 0.0f) * glm::vec4(0, 0, -1, 0));
    expectNear(inward, glm::normalize(glm::vec3(-1.0f, 0.0f, 1.0f)), 1e-5f);
}

TEST(MenuPlacement, UpperPedestalContinuesTheLowerOne) {
    const glm::mat4 row7 = menuPlacement(7, 0, false, 0.0f);
    // Height (26 - 5.2) * 0.99, upside down, scaled by 0.99.
    expectNear(apply(row7, glm::vec3(0.0f)), glm::vec3(0.0f, (26.0f - 5.2f) * 0.99f, 0.0f), 1e-5f);
    // Rx(180) flips y, so a point one unit up in local space ends up 0.99 lower after the scale.
    expectNear(apply(row7, glm::vec3(0.0f, 1.0f, 0.0f)), glm::vec3(0.0f, (26.0f - 5.2f - 1.0f) * 0.99f, 0.0f), 1e-5f);
    // Rx(180) also flips z, so local +z ends up at -0.99.
    expectNear(apply(row7, glm::vec3(0.0f, 0.0f, 1.0f)), glm::vec3(0.0f, (26.0f - 5.2f) * 0.99f, -0.99f), 1e-5f);
    // Row 6 on its own: scaled, 5.2 down.
    expectNear(apply(menuPlacement(6, 0, false, 0.0f), glm::vec3(0.0f)), glm::vec3(0.0f, -5.2f * 0.99f, 0.0f), 1e-6f);
}

// T(0, -5) * T(0, -7) is a pure shift of -12 in y, with no turn or scale.
TEST(MenuPlacement, WallsContinueTheLowerPodAtMinusTwelve) {
    const glm::mat4 row9 = menuPlacement(9, 0, false, 0.0f);
    expectNear(apply(row9, glm::vec3(0.0f)), glm::vec3(0.0f, -12.0f, 0.0f), 1e-6f);
    // This is why (1, 2, 3) changes only in y.
    expectNear(apply(row9, glm::vec3(1.0f, 2.0f, 3.0f)), glm::vec3(1.0f, -10.0f, 3.0f), 1e-6f);
}

TEST(MenuPlacement, WheelTurnsWithTheClock) {
    // Row 15 at t = 10: Ry(45) . T(15.24, 0, 0.07) . Rz(-500 degrees).
    const glm::mat4 m = menuPlacement(15, 0, false, 10.0f);
    // At t = 10 the turn is Rz(-50 * 10) = Rz(-500°). That turns local (0, 1, 0) into (-sin, cos,
    // 0).
    const float c = std::cos(glm::radians(-500.0f)), s = std::sin(glm::radians(-500.0f));
    const glm::vec3 turned(-s + 15.24f, c, 0.07f);  // local (0, 1, 0) after Rz, then T
    const float r = std::sqrt(0.5f);
    // Ry(45) maps (x, z) to (x·r + z·r, -x·r + z·r), with r = cos 45° = sin 45°. The tolerance is
    // looser here because the angle is large.
    expectNear(apply(m, glm::vec3(0.0f, 1.0f, 0.0f)),
               glm::vec3(turned.x * r + turned.z * r, turned.y, -turned.x * r + turned.z * r), 1e-3f);
    // The hub stays where it is.
    expectNear(apply(m, glm::vec3(0.0f)), apply(menuPlacement(15, 0, false, 0.0f), glm::vec3(0.0f)), 1e-4f);
    // The pair's other wheel turns the other way.
    const glm::mat4 other = menuPlacement(16, 0, false, 1.0f);
    // Row 16 turns with +50 t. Undoing the rest placement leaves only Rz(50) at t = 1.
    const glm::mat4 otherAtRest = menuPlacement(16, 0, false, 0.0f);
    const glm::vec3 spoke = glm::vec3(glm::inverse(otherAtRest) * other * glm::vec4(1, 0, 0, 0));
    // The local x spoke therefore sits at +50°, the opposite sense to row 15's -50 t.
    EXPECT_NEAR(std::atan2(spoke.y, spoke.x), glm::radians(50.0f), 1e-4f);
}

TEST(MenuPlacement, MenuObjectAndPanelAndRowsOutOfRange) {
    // Row 30 is S(1.3) * T(0, -0.5, 0). The point (0, 1, 0) becomes 1.3 * 0.5 = 0.65.
    expectNear(apply(menuPlacement(30, 0, false, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f)), glm::vec3(0.0f, 0.65f, 0.0f),
               1e-6f);
    // Row 31's Ry(180) sends (1, 0, 1) to (-1, 0, -1). T(-6, -9.5, -29) then gives (-7, -9.5,
    // -30).
    expectNear(apply(menuPlacement(31, 0, false, 0.0f), glm::vec3(1.0f, 0.0f, 1.0f)), glm::vec3(-7.0f, -9.5f, -30.0f),
               1e-5f);
    // Row numbers run from 1 to 31. Rows 0 and 32 lie outside that range and must give the
    // identity.
    EXPECT_EQ(menuPlacement(0, 0, false, 0.0f), glm::mat4(1.0f));
    EXPECT_EQ(menuPlacement(32, 0, false, 0.0f), glm::mat4(1.0f));
}

TEST(MenuPlacement, PressFactorIsZeroAtRestAndPeaksMidMove) {
    EXPECT_EQ(menuPressFactor(0), 0.0f);
    EXPECT_NEAR(menuPressFactor(125), 1.0f, 1e-5f);
    // sin(250 * 3.14 / 250) = sin(3.14) ≈ 0.0016, which is just above zero.
    EXPECT_GT(menuPressFactor(250), 0.0f);  // 3.14 is short of pi
}

// ---- The passes.

class MenuSceneFixture : public MenuFixture {
protected:
    // These are the records the passes may draw. SetUp overwrites their vertex counts and TearDown
    // restores them.
    std::vector<Sphere*> records{&grossePresseModel, &kleinePresse2Model, &kleinesRadModel, &waende2Model,
                                 &podestInnenModel,  &podModel,           &enginesModel,    &engineoben1Model,
                                 &textlolModel,      &energyModel,        &scheibeModel,    &selectModel,
                                 &kiste1Model,       &kugel1Model};
    // This list runs parallel to records, index for index.
    std::vector<int> savedCounts;

    void SetUp() override {
        MenuFixture::SetUp();
        // Non-empty records (the fake draw reads no arrays).
        for (Sphere* record : records) {
            savedCounts.push_back(record->vertexCount);
            record->vertexCount = 3;
        }
        // The tests at 170 and 306 expect the passes to leave modelMatrix at identity, so it
        // starts there.
        modelMatrix = glm::mat4(1.0f);
    }
    void TearDown() override {
        // The counts go back before the base fixture tears down.
        for (std::size_t i = 0; i < records.size(); ++i) records[i]->vertexCount = savedCounts[i];
        MenuFixture::TearDown();
    }
    // This counts the recorded draws tagged with the given pass.
    int drawsIn(int pass) const {
        int n = 0;
        for (const auto& draw : services.draws) n += draw.pass == pass ? 1 : 0;
        return n;
    }
};

TEST_F(MenuSceneFixture, ShadowPassDraws28RowsFromTheMenuLight) {
    lightPosition = menuLightPosition(eyePosition);
    drawMenuShadowPass();
    // 28 is the 31 table rows minus the three that skip the shadow pass: rows 9, 29 and 30.
    EXPECT_EQ(drawsIn(PassShadow), 28);
    EXPECT_EQ(drawsIn(PassLit), 0);
    for (const auto& draw : services.draws) {
        EXPECT_NE(draw.model, &waende2Model);
        EXPECT_NE(draw.model, &scheibeModel);
        EXPECT_NE(draw.model, &kugel1Model);
    }
    ASSERT_EQ(services.lightViewTargets.size(), 1u);
    EXPECT_EQ(services.lightViewEyes[0], lightPosition);
    EXPECT_EQ(services.lightViewTargets[0], glm::vec3(0.0f, 1.0f, 1.0f));
    // Order: offset on, the main shadow target, depth only, front faces culled, draws, matrix, offset off.
    const int offsetOn = services.index("polygonOffset on");
    const int bind = services.index("bindFramebuffer " + std::to_string(shadowFbo));
    const int viewport = services.index(viewportOf(shadowMapSize, shadowMapSize));
    const int cull = services.index("cull front");
    // This is the first draw of the shadow pass.
    const int firstDraw = services.index("drawMesh 0");
    const int matrix = services.index("updateShadowMatrix");
    const int offsetOff = services.index("polygonOffset off");
    EXPECT_EQ(offsetOn, 0);
    EXPECT_LT(offsetOn, bind);
    EXPECT_LT(bind, viewport);
    EXPECT_GE(services.index("clear depth"), 0);
    EXPECT_GE(services.index("colorMask off"), 0);
    EXPECT_LT(cull, firstDraw);
    EXPECT_GT(matrix, firstDraw);
    // Turning the offset on must be the first call and turning it off the last, so the shadow
    // setup does not leak into later work.
    EXPECT_EQ(offsetOff, static_cast<int>(services.calls.size()) - 1);
    EXPECT_EQ(modelMatrix, glm::mat4(1.0f));
}

// The calls of both passes one by one, each run of draws counted as one.
std::vector<std::string> withDrawRunsFolded(const std::vector<std::string>& calls) {
    std::vector<std::string> folded;
    for (const std::string& call : calls)
        if (folded.empty() || call != folded.back() || call.rfind("drawMesh ", 0) != 0) folded.push_back(call);
    return folded;
}

TEST_F(MenuSceneFixture, BothPassesSetUpTheirTargetsCallByCall) {
    // Non-zero ids let the shadow target's bind (41) be told apart from the window's (0).
    shadowFbo = 41;
    shadowTexture = 42;
    drawMenuShadowPass();
    drawMenuLitPass();
    // Both ids go back to 0 so later tests see no shadow target.
    shadowFbo = shadowTexture = 0;
    const std::vector<std::string> expected = {
        "polygonOffset on",  "bindFramebuffer 41", viewportOf(shadowMapSize, shadowMapSize),
        "clear depth",       "colorMask off",      "setLightView",
        "cull front",        "drawMesh 0",         "updateShadowMatrix",
        "polygonOffset off", "bindFramebuffer 0",  viewportOf(gameWindowWidth, gameWindowHeight),
        "colorMask on",      "clear color depth",  "cull back",
        "bindTexture 7 42",  "drawMesh 1",         "bindTexture 7 0"};
    EXPECT_EQ(withDrawRunsFolded(services.calls), expected);
    // Each clear names the target just bound, at that target's size.
    ASSERT_EQ(services.clearedTargets.size(), 2u);
    EXPECT_EQ(services.clearedTargets[0].framebuffer, 41u);
    EXPECT_EQ(services.clearedTargets[0].width, shadowMapSize);
    EXPECT_EQ(services.clearedTargets[1].framebuffer, 0u);
    EXPECT_EQ(services.clearedTargets[1].width, gameWindowWidth);
    EXPECT_EQ(services.clearedTargets[1].height, gameWindowHeight);
}

TEST_F(MenuSceneFixture, ShadowLightLooksAtThePanelWhenTiltedDown) {
    // With this look-at point the light target comes out at (0, -29, 1): x one lower, y one
    // higher, z unchanged.
    menuLookAt = glm::vec3(1.0f, -30.0f, 1.0f);
    drawMenuShadowPass();
    ASSERT_EQ(services.lightViewTargets.size(), 1u);
    EXPECT_EQ(services.lightViewTargets[0], glm::vec3(0.0f, -29.0f, 1.0f));
}

// ---- The hall as the two passes draw it, row by row.

using M = glm::mat4;
// Each helper builds from the identity, so a table row reads as a product applied right to left to
// a point.
M T(float x, float y, float z) { return glm::translate(M(1.0f), glm::vec3(x, y, z)); }
M Rx(float degrees) { return glm::rotate(M(1.0f), glm::radians(degrees), glm::vec3(1, 0, 0)); }
M Ry(float degrees) { return glm::rotate(M(1.0f), glm::radians(degrees), glm::vec3(0, 1, 0)); }
M Rz(float degrees) { return glm::rotate(M(1.0f), glm::radians(degrees), glm::vec3(0, 0, 1)); }
M S(float factor) { return glm::scale(M(1.0f), glm::vec3(factor)); }

// The placement rows: model (null: the menu object), drawn in the shadow
// pass, and the placement for the press factor s (0 unless the move swaps
// ball and crate) and the clock t in seconds. Rows 7 and 9 carry the rows
// they continue.
struct HallRow {
    // This field is null for the menu object, which is whatever menuObjectModel holds when the
    // check runs.
    const Sphere* model;
    // When false, the shadow pass must skip the row while the lit pass still draws it.
    bool shadow;
    // The placements are capture-free lambdas, so they convert to plain function pointers.
    M (*placement)(float s, float t);
};

// Index row - 1 holds table row row. The lit pass is expected to draw all 31 rows in this order.
const HallRow hallRows[31] = {
    {&grossePresseModel, true, [](float s, float) { return T(-0.151f, 15, 0.017f) * T(0, -4.1f * s, 0); }},
    {&kleinePresse2Model, true, [](float s, float) { return T(5.2f, 0.1f, -5.13f) * T(-2 * s, 0, 2 * s) * Ry(135); }},
    {&kleinePresse2Model, true, [](float s, float) { return T(-5.18f, 0.1f, -5.26f) * T(2 * s, 0, 2 * s) * Ry(225); }},
    {&kleinePresse2Model, true, [](float s, float) { return T(-5.22f, 0.1f, 4.98f) * T(2 * s, 0, -2 * s) * Ry(315); }},
    {&kleinePresse2Model, true, [](float s, float) { return T(5.26f, 0.1f, 5.36f) * T(-2 * s, 0, -2 * s) * Ry(45); }},
    {&podestInnenModel, true, [](float, float) { return S(0.99f) * T(0, -5.2f, 0); }},
    {&podestInnenModel, true, [](float, float) { return S(0.99f) * T(0, -5.2f, 0) * T(0, 26, 0) * Rx(180); }},
    {&podModel, true, [](float, float) { return T(0, -5, 0); }},
    {&waende2Model, false, [](float, float) { return T(0, -5, 0) * T(0, -7, 0); }},
    {&podModel, true, [](float, float) { return T(0, 20, 0) * Rx(180); }},
    {&enginesModel, true, [](float, float) { return T(-4.1f, 14.7f, -3.8f) * Rx(-90) * Rz(45); }},
    {&enginesModel, true, [](float, float) { return T(-3.85f, 14.7f, 4.1f) * Rx(-90) * Rz(135); }},
    {&enginesModel, true, [](float, float) { return T(4.08f, 14.7f, 3.8f) * Rx(-90) * Rz(225); }},
    {&enginesModel, true, [](float, float) { return T(3.84f, 14.7f, -4.2f) * Rx(-90) * Rz(315); }},
    {&kleinesRadModel, true, [](float, float t) { return Ry(45) * T(15.24f, 0, 0.07f) * Rz(-50 * t); }},
    {&kleinesRadModel, true, [](float, float t) { return Ry(45) * T(-15.15f, 0, -0.12f) * Rz(50 * t); }},
    {&kleinesRadModel, true, [](float, float t) { return Ry(135) * T(15.14f, 0, 0.11f) * Rz(-50 * t); }},
    {&kleinesRadModel, true, [](float, float t) { return Ry(135) * T(-15.12f, 0, -0.1f) * Rz(50 * t); }},
    {&kleinesRadModel, true, [](float, float t) { return Ry(45) * T(6.24f, 14.7f, -0.25f) * Rz(50 * t); }},
    {&kleinesRadModel, true, [](float, float t) { return Ry(45) * T(-6.15f, 14.7f, 0.19f) * Rz(-50 * t); }},
    {&kleinesRadModel, true, [](float, float t) { return Ry(135) * T(6.14f, 14.7f, -0.2f) * Rz(50 * t); }},
    {&kleinesRadModel, true, [](float, float t) { return Ry(135) * T(-6.12f, 14.7f, 0.1f) * Rz(-50 * t); }},
    {&engineoben1Model, true, [](float, float) { return T(0.27f, -13, 0) * S(1.4f); }},
    {&textlolModel, true, [](float, float) { return T(0.53f, -8, 16.75f); }},
    {&energyModel, true, [](float, float) { return T(0, -6.5f, 0); }},
    {&energyModel, true, [](float, float) { return T(0, -6.5f, 0) * Ry(90); }},
    {&energyModel, true, [](float, float) { return T(0, -6.5f, 0) * Ry(180); }},
    {&energyModel, true, [](float, float) { return T(0, -6.5f, 0) * Ry(270); }},
    {&scheibeModel, false, [](float, float) { return T(0, -2.7f, 0) * Ry(45); }},
    {nullptr, false, [](float, float) { return S(1.3f) * T(0, -0.5f, 0); }},
    {&selectModel, true, [](float, float) { return T(-6, -9.5f, -29) * Ry(180); }},
};

struct HallMoment {
    int animFrame;
    bool swapToCrate;
    float clock;  // seconds
};

// The parameter runs the same row-by-row check at several animation frames, swap flags and clock
// times.
class MenuHallPasses : public MenuSceneFixture, public ::testing::WithParamInterface<HallMoment> {};

TEST_P(MenuHallPasses, DrawEveryRowOfTheTableInOrderWithItsPlacement) {
    const HallMoment& moment = GetParam();
    const double clock = moment.clock;
    glfw2::setTimeSourceForTesting([clock] { return clock; });
    menuAnimFrame = moment.animFrame;
    menuSwapToCrate = moment.swapToCrate;
    menuObjectModel = moment.swapToCrate ? &kiste1Model : &kugel1Model;
    drawMenuShadowPass();
    drawMenuLitPass();
    glfw2::setTimeSourceForTesting(nullptr);

    const float s = moment.swapToCrate ? static_cast<float>(std::sin(moment.animFrame * 3.14 / 250)) : 0.0f;
    for (int pass : {PassShadow, PassLit}) {
        std::vector<menutest::DrawCall> drawn;
        for (const auto& draw : services.draws)
            if (draw.pass == pass) drawn.push_back(draw);
        // next walks through the pass's draws while the rows are walked, so any draw out of order
        // or missing shows up at that row.
        std::size_t next = 0;
        for (int row = 1; row <= 31; ++row) {
            const HallRow& expected = hallRows[row - 1];
            // Shadow-pass rows marked false consume no draw.
            if (pass == PassShadow && !expected.shadow) continue;
            ASSERT_LT(next, drawn.size()) << "pass " << pass << " row " << row;
            const menutest::DrawCall& draw = drawn[next++];
            EXPECT_EQ(draw.model, expected.model ? expected.model : menuObjectModel)
                << "pass " << pass << " row " << row;
            const M want = expected.placement(s, moment.clock);
            for (int column = 0; column < 4; ++column)
                for (int element = 0; element < 4; ++element) {
                    const float value = want[column][element];
                    // The tolerance grows with the magnitude, at least 2e-5. A translation of
                    // 15.24 is allowed about 3e-4.
                    EXPECT_NEAR(draw.modelMatrix[column][element], value, 2e-5f * std::max(1.0f, std::fabs(value)))
                        << "pass " << pass << " row " << row << " [" << column << "][" << element << "]";
                }
        }
        // Any draw left over past the table's rows fails here.
        EXPECT_EQ(next, drawn.size()) << "pass " << pass;
    }
    EXPECT_EQ(modelMatrix, glm::mat4(1.0f));
}

// The moments cover rest, s ≈ 1 at frame 125, s ≈ 0.68 at frame 60, and frame 200 with no swap,
// each at a different clock time.
INSTANTIATE_TEST_SUITE_P(Moments, MenuHallPasses,
                         ::testing::Values(HallMoment{0, false, 0.0f}, HallMoment{125, true, 2.5f},
                                           HallMoment{60, true, 7.3f}, HallMoment{200, false, 1.0f}));

TEST_F(MenuSceneFixture, LitPassLooksFromTheEyeWithTheShadowMapBound) {
    eyePosition = glm::vec3(-20.0f, 10.0f, -15.0f);
    drawMenuLitPass();
    // The view looks from the eye to menuLookAt with +y up.
    EXPECT_EQ(viewMatrix, glm::lookAt(eyePosition, menuLookAt, glm::vec3(0.0f, 1.0f, 0.0f)));
    EXPECT_EQ(projectionMatrix, glm::perspective(glm::radians(60.0f), 4.0f / 3.0f, 0.1f, 10000.0f));
    EXPECT_GE(services.index(viewportOf(gameWindowWidth, gameWindowHeight)), 0);
    EXPECT_LT(services.index("bindTexture 7 " + std::to_string(shadowTexture)), services.index("drawMesh 1"));
    EXPECT_EQ(services.calls.back(), "bindTexture 7 0");
}

TEST_F(MenuSceneFixture, EmptyRecordsAndAMissingObjectDrawNothing) {
    waende2Model.vertexCount = 0;
    menuObjectModel = nullptr;
    drawMenuLitPass();
    // 31 rows minus the empty wall record and the null menu object leaves 29.
    EXPECT_EQ(drawsIn(PassLit), 29);
}

// Takes over std::cout for its lifetime: keeps what is written and how much
// of it had been flushed when the stream was last flushed.
class ConsoleRecorder : public std::stringbuf {
public:
    ConsoleRecorder() : previous_(std::cout.rdbuf(this)) {}
    ~ConsoleRecorder() override { std::cout.rdbuf(previous_); }
    // After output, this equals str().size() only if the stream was flushed once everything had
    // been written.
    std::size_t flushed = 0;

protected:
    // sync runs when cout flushes, for example on std::endl or std::flush. Returning 0 reports
    // success.
    int sync() override {
        flushed = str().size();
        return 0;
    }

private:
    std::streambuf* previous_;
};

TEST_F(MenuSceneFixture, MenuFrameStepsThenDrawsBothPassesAndSwapsOnce) {
    // Holding 'D' is what starts the animation that menuFrame announces.
    services.heldKeys = {'D'};
    {
        ConsoleRecorder console;
        menuFrame();
        // The line reaches the console at once, like every line of the game.
        EXPECT_EQ(console.str(), "STARTE animation \n");
        // The whole line must have been flushed by the time menuFrame returns, not merely
        // buffered.
        EXPECT_EQ(console.flushed, console.str().size());
    }
    EXPECT_TRUE(menuAnimating);
    // 28 shadow draws and 31 lit draws mean the full table was drawn once in each pass.
    EXPECT_EQ(drawsIn(PassShadow), 28);
    EXPECT_EQ(drawsIn(PassLit), 31);
    EXPECT_EQ(services.count("swap"), 1);
    // Exactly one swap, and it comes after all the drawing.
    EXPECT_EQ(services.calls.back(), "swap");
    // The light the shadow pass used is the one for this frame's eye.
    EXPECT_EQ(services.lightViewEyes[0], menuLightPosition(eyePosition));
}

}  // namespace
