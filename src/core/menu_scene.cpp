// The menu's machine hall: one table of placements (which record, where, in
// which passes) and the two passes that walk it every menu frame.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "core/globals.h"
#include "core/menu.h"
#include "core/play_services.h"
#include "platform/window/window.h"
#include "render/renderer.h"

namespace {

using V = glm::vec3;

constexpr MenuPlacementStep T(float x, float y, float z) { return {MenuOp::Translate, V(x, y, z), 0.0f}; }
constexpr MenuPlacementStep Rx(float degrees) { return {MenuOp::RotateX, V(0.0f), degrees}; }
constexpr MenuPlacementStep Ry(float degrees) { return {MenuOp::RotateY, V(0.0f), degrees}; }
constexpr MenuPlacementStep Rz(float degrees) { return {MenuOp::RotateZ, V(0.0f), degrees}; }
constexpr MenuPlacementStep S(float factor) { return {MenuOp::Scale, V(0.0f), factor}; }
// Slides by (x, y, z) times the press factor while a move swaps ball and crate.
constexpr MenuPlacementStep Press(float x, float y, float z) { return {MenuOp::PressTranslate, V(x, y, z), 0.0f}; }
// Turns about z at the given speed in degrees per second of the clock.
constexpr MenuPlacementStep Turn(float degreesPerSecond) { return {MenuOp::WheelTurnZ, V(0.0f), degreesPerSecond}; }
constexpr MenuPlacementStep none{};

}  // namespace

// Rows in drawing order. The shadow pass skips the walls, the disc and the
// menu object; rows 7 and 9 start from the matrix of the row before them.
const MenuPlacementRow menuPlacementRows[menuPlacementRowCount] = {
    // 1: the big press above the pedestal; comes down by up to 4.1 mid-move.
    {&grossePresseModel, false, true, {T(-0.151f, 15.0f, 0.017f), Press(0.0f, -4.1f, 0.0f), none}},
    // 2-5: the four small presses, sliding up to 2 in x and z towards the centre.
    {&kleinePresse2Model, false, true, {T(5.2f, 0.1f, -5.13f), Press(-2.0f, 0.0f, 2.0f), Ry(135.0f)}},
    {&kleinePresse2Model, false, true, {T(-5.18f, 0.1f, -5.26f), Press(2.0f, 0.0f, 2.0f), Ry(225.0f)}},
    {&kleinePresse2Model, false, true, {T(-5.22f, 0.1f, 4.98f), Press(2.0f, 0.0f, -2.0f), Ry(315.0f)}},
    {&kleinePresse2Model, false, true, {T(5.26f, 0.1f, 5.36f), Press(-2.0f, 0.0f, -2.0f), Ry(45.0f)}},
    // 6: lower inner pedestal; 7: the upper one, upside down at (26 - 5.2) * 0.99.
    {&podestInnenModel, false, true, {S(0.99f), T(0.0f, -5.2f, 0.0f), none}},
    {&podestInnenModel, true, true, {T(0.0f, 26.0f, 0.0f), Rx(180.0f), none}},
    // 8: lower pod; 9: the walls, 7 below it (floor at -12), lit only.
    {&podModel, false, true, {T(0.0f, -5.0f, 0.0f), none, none}},
    {&waende2Model, true, false, {T(0.0f, -7.0f, 0.0f), none, none}},
    // 10: upper pod, upside down.
    {&podModel, false, true, {T(0.0f, 20.0f, 0.0f), Rx(180.0f), none}},
    // 11-14: the engines under the upper pod (modelled z-up).
    {&enginesModel, false, true, {T(-4.1f, 14.7f, -3.8f), Rx(-90.0f), Rz(45.0f)}},
    {&enginesModel, false, true, {T(-3.85f, 14.7f, 4.1f), Rx(-90.0f), Rz(135.0f)}},
    {&enginesModel, false, true, {T(4.08f, 14.7f, 3.8f), Rx(-90.0f), Rz(225.0f)}},
    {&enginesModel, false, true, {T(3.84f, 14.7f, -4.2f), Rx(-90.0f), Rz(315.0f)}},
    // 15-22: eight small wheels turning with the clock, each pair in opposite senses.
    {&kleinesRadModel, false, true, {Ry(45.0f), T(15.24f, 0.0f, 0.07f), Turn(-50.0f)}},
    {&kleinesRadModel, false, true, {Ry(45.0f), T(-15.15f, 0.0f, -0.12f), Turn(50.0f)}},
    {&kleinesRadModel, false, true, {Ry(135.0f), T(15.14f, 0.0f, 0.11f), Turn(-50.0f)}},
    {&kleinesRadModel, false, true, {Ry(135.0f), T(-15.12f, 0.0f, -0.1f), Turn(50.0f)}},
    {&kleinesRadModel, false, true, {Ry(45.0f), T(6.24f, 14.7f, -0.25f), Turn(50.0f)}},
    {&kleinesRadModel, false, true, {Ry(45.0f), T(-6.15f, 14.7f, 0.19f), Turn(-50.0f)}},
    {&kleinesRadModel, false, true, {Ry(135.0f), T(6.14f, 14.7f, -0.2f), Turn(50.0f)}},
    {&kleinesRadModel, false, true, {Ry(135.0f), T(-6.12f, 14.7f, 0.1f), Turn(-50.0f)}},
    // 23: the floor engine.
    {&engineoben1Model, false, true, {T(0.27f, -13.0f, 0.0f), S(1.4f), none}},
    // 24: the title board.
    {&textlolModel, false, true, {T(0.53f, -8.0f, 16.75f), none, none}},
    // 25-28: the four energy parts, the first unrotated.
    {&energyModel, false, true, {T(0.0f, -6.5f, 0.0f), none, none}},
    {&energyModel, false, true, {T(0.0f, -6.5f, 0.0f), Ry(90.0f), none}},
    {&energyModel, false, true, {T(0.0f, -6.5f, 0.0f), Ry(180.0f), none}},
    {&energyModel, false, true, {T(0.0f, -6.5f, 0.0f), Ry(270.0f), none}},
    // 29: the disc under the menu object, lit only.
    {&scheibeModel, false, false, {T(0.0f, -2.7f, 0.0f), Ry(45.0f), none}},
    // 30: the menu object (ball or crate), lit only.
    {nullptr, false, false, {S(1.3f), T(0.0f, -0.5f, 0.0f), none}},
    // 31: the level panel below the level-panel stop.
    {&selectModel, false, true, {T(-6.0f, -9.5f, -29.0f), Ry(180.0f), none}},
};

float menuPressFactor(int animFrame) {
    // The move's own constant: 3.14, not pi.
    return static_cast<float>(std::sin(animFrame * 3.14 / 250.0));
}

glm::mat4 menuPlacement(int row, int animFrame, bool swapToCrate, float clockSeconds) {
    if (row < 1 || row > menuPlacementRowCount) return glm::mat4(1.0f);
    const MenuPlacementRow& entry = menuPlacementRows[row - 1];
    glm::mat4 matrix(1.0f);
    if (entry.continuesPrevious) matrix = menuPlacement(row - 1, animFrame, swapToCrate, clockSeconds);
    const float press = menuPressFactor(animFrame);
    for (const MenuPlacementStep& step : entry.steps) {
        switch (step.op) {
            case MenuOp::None:
                break;
            case MenuOp::Translate:
                matrix = glm::translate(matrix, step.v);
                break;
            case MenuOp::RotateX:
                matrix = glm::rotate(matrix, glm::radians(step.amount), glm::vec3(1.0f, 0.0f, 0.0f));
                break;
            case MenuOp::RotateY:
                matrix = glm::rotate(matrix, glm::radians(step.amount), glm::vec3(0.0f, 1.0f, 0.0f));
                break;
            case MenuOp::RotateZ:
                matrix = glm::rotate(matrix, glm::radians(step.amount), glm::vec3(0.0f, 0.0f, 1.0f));
                break;
            case MenuOp::Scale:
                matrix = glm::scale(matrix, glm::vec3(step.amount));
                break;
            case MenuOp::PressTranslate:
                if (swapToCrate) matrix = glm::translate(matrix, step.v * press);
                break;
            case MenuOp::WheelTurnZ:
                matrix = glm::rotate(matrix, glm::radians(step.amount * clockSeconds), glm::vec3(0.0f, 0.0f, 1.0f));
                break;
        }
    }
    return matrix;
}

namespace {

// Draws every row the pass wants, each with its own placement; the model
// matrix is the identity again afterwards.
void drawMenuRows(int pass) {
    PlayServices& services = playServices();
    // One clock reading per pass: every wheel of the pass shows the same moment.
    const float clockSeconds = static_cast<float>(glfw2::glfwGetTime());
    for (int row = 1; row <= menuPlacementRowCount; ++row) {
        const MenuPlacementRow& entry = menuPlacementRows[row - 1];
        if (pass == PassShadow && !entry.inShadowPass) continue;
        const Sphere* model = entry.model ? entry.model : menuObjectModel;
        // A record whose file failed to load has no vertices: nothing to draw.
        if (!model || model->vertexCount <= 0) continue;
        modelMatrix = menuPlacement(row, menuAnimFrame, menuSwapToCrate, clockSeconds);
        services.drawMesh(*model, pass);
    }
    modelMatrix = glm::mat4(1.0f);
}

}  // namespace

void drawMenuShadowPass() {
    PlayServices& services = playServices();
    services.setShadowPolygonOffset(true);
    services.bindFramebuffer(shadowFbo);
    services.setViewport(0, 0, 4096, 4096);
    services.clear(false, true);
    services.setColorMask(false);
    // The light looks one unit left of and above the camera's look-at point.
    services.setLightView(lightPosition, glm::vec3(menuLookAt.x - 1.0f, menuLookAt.y + 1.0f, menuLookAt.z));
    // Front faces culled: the back faces write depth, so lit surfaces do not shadow themselves.
    services.cullFaces(CullSide::Front);
    drawMenuRows(PassShadow);
    // Built with the view matrix still left from the previous frame.
    services.updateShadowMatrix();
    services.setShadowPolygonOffset(false);
}

void drawMenuLitPass() {
    PlayServices& services = playServices();
    services.bindFramebuffer(0);
    services.setViewport(0, 0, 1024, 768);
    services.setColorMask(true);
    services.clear(true, true);
    services.cullFaces(CullSide::Back);
    services.bindTexture(7, shadowTexture);
    projectionMatrix = glm::perspective(glm::radians(60.0f), 4.0f / 3.0f, 0.1f, 10000.0f);
    viewMatrix = glm::lookAt(eyePosition, menuLookAt, glm::vec3(0.0f, 1.0f, 0.0f));
    drawMenuRows(PassLit);
    services.bindTexture(7, 0);
}

void drawMenuScene() {
    // Shadows first: the lit pass samples the depth map they leave.
    drawMenuShadowPass();
    drawMenuLitPass();
    playServices().swapBuffers();
}
