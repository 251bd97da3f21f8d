// Level 1's geometry that the game's level and the data generator's models
// both build on. Header-only and free of GL and physics, like
// core/menu_layout.h. World units.
#pragma once

#include <glm/vec3.hpp>

namespace level1_layout {

// The sliding bridge: a static box of these half-extents, starting here in
// the slot west of the start pad. While something stays on the button it
// moves bridgeStep in +z per report until its z is no longer below
// bridgeEndZ. Its model is a deck of the same half-extents.
constexpr glm::vec3 bridgeStart{-11.35f, -0.305f, -60.401f};
constexpr glm::vec3 bridgeHalfExtents{2.25f, 0.25f, 16.0f};
constexpr double bridgeStep = 0.05;
constexpr double bridgeEndZ = -24.1;

}  // namespace level1_layout
