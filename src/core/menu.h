// The 3D menu: the camera carousel between the four stops (no GL; steps on
// the menu globals of core/globals.h) and the machine hall's placement table
// with its two render passes. menuFrame (core/states.h) is pollMenuKeys +
// menuStep + drawMenuScene.
#pragma once

#include <glm/glm.hpp>

#include "core/globals/level_table.h"

struct Sphere;

// ---- Carousel (pure game logic; testable without a window).

// Frames of one move between two stops, and of one panel tilt.
constexpr int menuMoveFrames = 250;
constexpr int menuPanelTiltFrames = 120;
// Highest point of a move's arc above the straight line, world units.
constexpr float menuMoveArcHeight = 14.0f;
// Lowest y of menuLookAt: the camera looks down at the level panel.
constexpr float menuPanelLookDownY = -30.0f;

// The keys the menu polls once per frame (true = held down).
struct MenuKeys {
    bool a = false;
    bool d = false;
    bool level[levelCount] = {};  // each level's key (the digit of its number), in level-table order
};

// Reads the held keys through the window layer.
MenuKeys pollMenuKeys();
// One menu frame without drawing: music cross-fade, A/D, panel tilt, move
// step or level keys, menu light. May set gameState to StateLoadLevel.
void menuStep(const MenuKeys& keys);
// Starts a move from menuSelection to stop target (0..3); eye stays put.
void startMenuMove(int target);
// One step of the running move (does nothing when no move runs).
void menuMoveStep();
// One step of the panel tilt (does nothing unless panelTrigger is set).
void menuPanelStep();
// The menu light for an eye position (world space): (-3.5(1-x), y+4, -2(1-z)).
glm::vec3 menuLightPosition(glm::vec3 eye);

// ---- Hall placement table.

// Placement operations, applied left to right onto the matrix (each
// multiplies on the right, so the last acts first on the model's vertices).
enum class MenuOp {
    None,
    Translate,       // T(v)
    RotateX,         // Rx(amount), degrees
    RotateY,         // Ry(amount), degrees
    RotateZ,         // Rz(amount), degrees
    Scale,           // S(amount), uniform factor
    PressTranslate,  // T(v * s), only while the move turns the ball into the crate
    WheelTurnZ,      // Rz(amount * clock), amount in degrees per second
};

struct MenuPlacementStep {
    MenuOp op = MenuOp::None;
    glm::vec3 v{0.0f};
    float amount = 0.0f;
};

struct MenuPlacementRow {
    Sphere* model;           // null: the record menuObjectModel points to
    bool continuesPrevious;  // starts from the previous row's matrix instead of the identity
    bool inShadowPass;       // false: lit pass only
    MenuPlacementStep steps[3];
};

constexpr int menuPlacementRowCount = 31;
// The hall's rows in drawing order; row N (1..31, as menuPlacement numbers
// them) is entry N - 1.
extern const MenuPlacementRow menuPlacementRows[menuPlacementRowCount];

// Model matrix (model -> world) of table row 1..31 for a move frame
// (0..250), the crate flag and the clock in seconds. Rows that continue
// from the previous row include its matrix. Identity for rows out of range.
glm::mat4 menuPlacement(int row, int animFrame, bool swapToCrate, float clockSeconds);
// The press factor s = sin(animFrame * 3.14 / 250); 0 while the camera rests.
float menuPressFactor(int animFrame);

// ---- Hall drawing (needs the window's GL context).

// Shadow pass into the main light's target, then the lit pass into the
// window, then the buffer swap (input callbacks run inside).
void drawMenuScene();
void drawMenuShadowPass();
void drawMenuLitPass();
