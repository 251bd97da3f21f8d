// Where the menu's camera stands and looks, and where the hall's machines
// stand. Header-only and free of GL so that the data generator shapes the
// hall's models and turns its signs and panel around the same numbers that
// the game's camera and placement table (menu_scene.cpp) use. World units;
// angles in degrees.
#pragma once

#include <glm/vec3.hpp>

namespace menu_layout {

// Eye positions of the four stops: start, level panel, quit, resume.
constexpr glm::vec3 cameraStops[4] = {
    {34.1f, -8.2f, 4.8f}, {-6.4f, 3.7f, -36.0f}, {-35.4f, -9.6f, -1.9f}, {-8.2f, -6.3f, 30.2f}};

// The point the camera looks at while it rests at a stop or moves between stops.
constexpr glm::vec3 restLookAt{1.0f, 0.0f, 1.0f};

// ---- The hall's machines, as the placement table puts them. "Stroke" is
// how far a press moves at the middle of a move that swaps ball and crate.

// The big press above the pedestal, coming down on the menu object.
constexpr glm::vec3 bigPressAt{-0.151f, 15.0f, 0.017f};
constexpr glm::vec3 bigPressStroke{0.0f, -4.1f, 0.0f};

// The four small presses around the pedestal: where each stands, its
// stroke towards the centre, its turn about y (its local -z then points at
// the centre).
struct SmallPress {
    glm::vec3 at;
    glm::vec3 stroke;
    float turn;
};
constexpr SmallPress smallPresses[4] = {{{5.2f, 0.1f, -5.13f}, {-2.0f, 0.0f, 2.0f}, 135.0f},
                                        {{-5.18f, 0.1f, -5.26f}, {2.0f, 0.0f, 2.0f}, 225.0f},
                                        {{-5.22f, 0.1f, 4.98f}, {2.0f, 0.0f, -2.0f}, 315.0f},
                                        {{5.26f, 0.1f, 5.36f}, {-2.0f, 0.0f, -2.0f}, 45.0f}};

// The inner pedestal under the disc (scaled, then moved), and its twin
// upside down under the upper pod, placed from the lower one's matrix.
constexpr float pedestalScale = 0.99f;
constexpr glm::vec3 pedestalAt{0.0f, -5.2f, 0.0f};
constexpr glm::vec3 upperPedestalFromLower{0.0f, 26.0f, 0.0f};

// The pod from the floor up, the hall's walls placed from the pod's matrix
// (floor at -12), and the upper pod upside down.
constexpr glm::vec3 podAt{0.0f, -5.0f, 0.0f};
constexpr glm::vec3 wallsFromPod{0.0f, -7.0f, 0.0f};
constexpr glm::vec3 upperPodAt{0.0f, 20.0f, 0.0f};

// The four engines hung under the upper pod (modelled z-up and stood up by
// a turn of -90 about x), each turned about its own z.
struct Engine {
    glm::vec3 at;
    float turn;
};
constexpr Engine engines[4] = {{{-4.1f, 14.7f, -3.8f}, 45.0f},
                               {{-3.85f, 14.7f, 4.1f}, 135.0f},
                               {{4.08f, 14.7f, 3.8f}, 225.0f},
                               {{3.84f, 14.7f, -4.2f}, 315.0f}};

// The eight small wheels: turned about y, moved, then turning about their
// own z at spin degrees per second of the clock. The first four stand on
// the floor engine's bearing stands, the last four beside the engines.
struct Wheel {
    float turn;
    glm::vec3 at;
    float spin;
};
constexpr Wheel wheels[8] = {{45.0f, {15.24f, 0.0f, 0.07f}, -50.0f},  {45.0f, {-15.15f, 0.0f, -0.12f}, 50.0f},
                             {135.0f, {15.14f, 0.0f, 0.11f}, -50.0f}, {135.0f, {-15.12f, 0.0f, -0.1f}, 50.0f},
                             {45.0f, {6.24f, 14.7f, -0.25f}, 50.0f},  {45.0f, {-6.15f, 14.7f, 0.19f}, -50.0f},
                             {135.0f, {6.14f, 14.7f, -0.2f}, 50.0f},  {135.0f, {-6.12f, 14.7f, 0.1f}, -50.0f}};
constexpr int lowerWheelCount = 4;

// The floor engine (moved, then scaled), the title board, the four energy
// feeds (one position; the first unturned, the others turned about y by
// energyTurns), the disc under the
// menu object, the menu object itself (scaled, then moved) and the level
// panel below the level-panel stop.
constexpr glm::vec3 floorEngineAt{0.27f, -13.0f, 0.0f};
constexpr float floorEngineScale = 1.4f;
constexpr glm::vec3 titleBoardAt{0.53f, -8.0f, 16.75f};
constexpr glm::vec3 energyAt{0.0f, -6.5f, 0.0f};
constexpr float energyTurns[3] = {90.0f, 180.0f, 270.0f};
constexpr glm::vec3 discAt{0.0f, -2.7f, 0.0f};
constexpr float discTurn = 45.0f;
constexpr float menuObjectScale = 1.3f;
constexpr glm::vec3 menuObjectAt{0.0f, -0.5f, 0.0f};
constexpr glm::vec3 levelPanelAt{-6.0f, -9.5f, -29.0f};
constexpr float levelPanelTurn = 180.0f;

}  // namespace menu_layout
