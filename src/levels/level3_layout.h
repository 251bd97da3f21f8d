// Level 3's geometry that the game's level and the data generator's models
// both build on. Header-only and free of GL and physics, like
// core/menu_layout.h. World units; half-extents of boxes.
#pragma once

#include <glm/vec3.hpp>

namespace level3_layout {

// The seven scenery files are drawn translated by this: the generator
// writes them at world position minus this offset.
constexpr glm::vec3 sceneryOffset{-80.0f, -5.0f, 0.0f};
// The two bridges north of the hub: static boxes of bridgeHalfExtents at
// these centres, one bridge model drawn at each. Their top is the height of
// the pier and the abutments between and beside them.
constexpr glm::vec3 bridgeHalfExtents{26.0f, 0.565f, 11.15f};
constexpr glm::vec3 bridgeCentres[2] = {{-203.0f, 0.0f, 114.2f}, {-203.0f, 0.0f, 148.08f}};

// Where the level creates its three buttons (a trigger's box stands 2
// higher): in the middle of the shaft's pad below the hub, on the dais up
// the ramp, on the far platform. The fall plane lies under everything.
constexpr glm::vec3 buttonTriggersAt[3] = {
    {-200.0f, -136.0f, -27.5f}, {-352.5f, 3.8f, 12.3f}, {-205.7f, -1.8f, 190.6f}};
constexpr glm::vec3 fallPlaneAt{0.0f, -150.0f, 0.0f};

}  // namespace level3_layout
