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

// The button spur west of the slot (floor top y 0). A ball has no business
// leaving it but by the start pad, so rails stand on its west, north and
// south edges, and a curb on its east edge, along the slot, from its south
// end to the start pad: a ball left resting on the button (which reaches
// over the slot) lies against the curb, still on the button, whether or
// not the bridge has slid out; and nothing jumps the slot onto the bridge
// from the side. Rails and curb are railWidth wide and railHeight high,
// standing on the floor inside its edges; the curb's end at the start pad
// narrows towards the slot's north end (a ball turning onto the bridge
// slides off it rather than catching on a corner), and the start pad's
// south rail ends in a round post where it meets the slot.
constexpr float spurWestX = -30.0f;
constexpr float spurNorthZ = 8.0f;
constexpr float spurSouthZ = -66.0f;
constexpr float startPadSouthZ = -8.0f;
constexpr float railWidth = 0.5f;
constexpr float railHeight = 2.0f;
constexpr float chamferLength = 2.0f;  // the curb's narrowing end, along the slot

}  // namespace level1_layout
