// The menu's machine hall: one table of placements (which record, where, in
// which passes) and the two passes that walk it every menu frame.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "core/globals.h"
#include "core/menu.h"
#include "core/menu_layout.h"
#include "core/pass_setup.h"
#include "core/play_services.h"
#include "platform/window/window.h"
#include "render/renderer.h"

namespace {

using V = glm::vec3;
using namespace menu_layout;

constexpr MenuPlacementStep T(V v) { return {MenuOp::Translate, v, 0.0f}; }
constexpr MenuPlacementStep Rx(float degrees) { return {MenuOp::RotateX, V(0.0f), degrees}; }
constexpr MenuPlacementStep Ry(float degrees) { return {MenuOp::RotateY, V(0.0f), degrees}; }
constexpr MenuPlacementStep Rz(float degrees) { return {MenuOp::RotateZ, V(0.0f), degrees}; }
constexpr MenuPlacementStep S(float factor) { return {MenuOp::Scale, V(0.0f), factor}; }
// Slides by stroke times the press factor while a move swaps ball and crate.
constexpr MenuPlacementStep Press(V stroke) { return {MenuOp::PressTranslate, stroke, 0.0f}; }
// Turns about z at the given speed in degrees per second of the clock.
constexpr MenuPlacementStep Turn(float degreesPerSecond) { return {MenuOp::WheelTurnZ, V(0.0f), degreesPerSecond}; }
constexpr MenuPlacementStep none{};
// Upside down; the engines, modelled z-up, stood up.
constexpr float upsideDown = 180.0f;
constexpr float standUp = -90.0f;

constexpr MenuPlacementRow smallPressRow(const SmallPress& press) {
    return {&kleinePresse2Model, false, true, {T(press.at), Press(press.stroke), Ry(press.turn)}};
}
constexpr MenuPlacementRow engineRow(const Engine& engine) {
    return {&enginesModel, false, true, {T(engine.at), Rx(standUp), Rz(engine.turn)}};
}
constexpr MenuPlacementRow wheelRow(const Wheel& wheel) {
    return {&kleinesRadModel, false, true, {Ry(wheel.turn), T(wheel.at), Turn(wheel.spin)}};
}

}  // namespace

// Rows in drawing order (numbers from menu_layout.h). The shadow pass skips
// the walls, the disc and the menu object; rows 7 and 9 start from the
// matrix of the row before them.
const MenuPlacementRow menuPlacementRows[menuPlacementRowCount] = {
    // 1: the big press above the pedestal; comes down mid-move.
    {&grossePresseModel, false, true, {T(bigPressAt), Press(bigPressStroke), none}},
    // 2-5: the four small presses, sliding towards the centre mid-move.
    smallPressRow(smallPresses[0]),
    smallPressRow(smallPresses[1]),
    smallPressRow(smallPresses[2]),
    smallPressRow(smallPresses[3]),
    // 6: lower inner pedestal; 7: the upper one, upside down from row 6's matrix.
    {&podestInnenModel, false, true, {S(pedestalScale), T(pedestalAt), none}},
    {&podestInnenModel, true, true, {T(upperPedestalFromLower), Rx(upsideDown), none}},
    // 8: lower pod; 9: the walls from the pod's matrix, lit only.
    {&podModel, false, true, {T(podAt), none, none}},
    {&waende2Model, true, false, {T(wallsFromPod), none, none}},
    // 10: upper pod, upside down.
    {&podModel, false, true, {T(upperPodAt), Rx(upsideDown), none}},
    // 11-14: the engines under the upper pod.
    engineRow(engines[0]),
    engineRow(engines[1]),
    engineRow(engines[2]),
    engineRow(engines[3]),
    // 15-22: eight small wheels turning with the clock, each pair in opposite senses.
    wheelRow(wheels[0]),
    wheelRow(wheels[1]),
    wheelRow(wheels[2]),
    wheelRow(wheels[3]),
    wheelRow(wheels[4]),
    wheelRow(wheels[5]),
    wheelRow(wheels[6]),
    wheelRow(wheels[7]),
    // 23: the floor engine.
    {&engineoben1Model, false, true, {T(floorEngineAt), S(floorEngineScale), none}},
    // 24: the title board.
    {&textlolModel, false, true, {T(titleBoardAt), none, none}},
    // 25-28: the four energy parts, the first unturned.
    {&energyModel, false, true, {T(energyAt), none, none}},
    {&energyModel, false, true, {T(energyAt), Ry(energyTurns[0]), none}},
    {&energyModel, false, true, {T(energyAt), Ry(energyTurns[1]), none}},
    {&energyModel, false, true, {T(energyAt), Ry(energyTurns[2]), none}},
    // 29: the disc under the menu object, lit only.
    {&scheibeModel, false, false, {T(discAt), Ry(discTurn), none}},
    // 30: the menu object (ball or crate), lit only.
    {nullptr, false, false, {S(menuObjectScale), T(menuObjectAt), none}},
    // 31: the level panel below the level-panel stop.
    {&selectModel, false, true, {T(levelPanelAt), Ry(levelPanelTurn), none}},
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

// The shadow matrix is built with the view matrix still left from the
// previous frame (the lit pass sets this frame's).
void drawMenuShadowPass() {
    PlayServices& services = playServices();
    drawMainShadowMap(
        services,
        [&services] {
            // The light looks one unit left of and above the camera's look-at point.
            services.setLightView(lightPosition, glm::vec3(menuLookAt.x - 1.0f, menuLookAt.y + 1.0f, menuLookAt.z));
        },
        [] { drawMenuRows(PassShadow); });
}

void drawMenuLitPass() {
    PlayServices& services = playServices();
    beginWindowPass(services);
    services.bindTexture(UnitShadowMap, shadowTexture);
    projectionMatrix = glm::perspective(glm::radians(60.0f), gameWindowAspect, 0.1f, 10000.0f);
    viewMatrix = glm::lookAt(eyePosition, menuLookAt, glm::vec3(0.0f, 1.0f, 0.0f));
    drawMenuRows(PassLit);
    services.bindTexture(UnitShadowMap, 0);
}

void drawMenuScene() {
    // Shadows first: the lit pass samples the depth map they leave.
    drawMenuShadowPass();
    drawMenuLitPass();
    playServices().swapBuffers();
}
