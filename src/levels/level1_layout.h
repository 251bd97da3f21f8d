// Level 1's geometry that the game's level and the data generator's models
// both build on. Header-only and free of GL and physics, like
// core/menu_layout.h. World units; half-extents of boxes. A trigger's box
// stands 2 above the position its level creates it at.
#pragma once

#include <glm/vec3.hpp>

namespace level1_layout {

// The sliding bridge: a static box of these half-extents, starting here in
// its slot between the button spur and the goal side (the slot is as wide
// as the bridge). While something stays on the button it moves bridgeStep
// in +z per report until its z is no longer below bridgeEndZ. Its model is
// a deck of the same half-extents.
constexpr glm::vec3 bridgeStart{-11.35f, -0.305f, -60.401f};
constexpr glm::vec3 bridgeHalfExtents{2.25f, 0.25f, 16.0f};
constexpr double bridgeStep = 0.05;
constexpr double bridgeEndZ = -24.1;

// The triggers: the button on the spur, the goal in its pit (the pit's hole
// is no wider than the goal's reach), the fall plane under everything.
constexpr glm::vec3 buttonTriggerAt{-14.0f, -1.65f, -60.0f};
constexpr glm::vec3 goalTriggerAt{70.0f, -15.0f, -76.0f};
constexpr glm::vec3 goalTriggerHalfExtents{5.0f, 1.0f, 5.0f};
constexpr glm::vec3 fallPlaneAt{0.0f, -30.5f, 0.0f};

}  // namespace level1_layout
