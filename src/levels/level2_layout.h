// Level 2's geometry that the game's level and the data generator's models
// both build on: the moving parts, which are actors of the level and not in
// its collision mesh (the generator leaves their gaps open and writes one
// model per part). Header-only and free of GL and physics, like
// core/menu_layout.h. World units; half-extents of boxes.
#pragma once

#include <glm/vec3.hpp>

namespace level2_layout {

// Platforms A and B (the pair) and C (the see-saw's other end): where they
// start, and their half-extents; A and B share one model.
constexpr glm::vec3 platformAStart{29.519f, -9.173f, -57.08f};
constexpr glm::vec3 platformBStart{1.521f, -3.152f, -57.08f};
constexpr glm::vec3 platformCStart{-18.096f, -9.152f, -65.625f};
constexpr glm::vec3 platformHalfExtents{14.0045f, 3.041f, 5.426f};
constexpr glm::vec3 platformCHalfExtents{5.431f, 3.041f, 14.0045f};
// The lift in its shaft south of the start pad.
constexpr glm::vec3 liftStart{0.0f, -7.64f, -7.38f};
constexpr glm::vec3 liftHalfExtents{3.309f, 1.6105f, 4.7585f};
// The wall that shuttles along the walkway.
constexpr glm::vec3 wallStart{10.24f, 0.0f, -93.831f};
constexpr glm::vec3 wallHalfExtents{13.028f, 4.0f, 0.3495f};
// The bridge that sinks some seconds after a ball reached it; its model is
// written in world coordinates around this centre.
constexpr glm::vec3 bridgeCentre{38.405f, -0.413f, -122.085f};
constexpr glm::vec3 bridgeHalfExtents{4.45f, 0.25f, 14.0f};
// The roller: a kinematic capsule along z (its own y axis laid along z) of
// rollerRadius, whose straight part is rollerHeight long.
constexpr glm::vec3 rollerCentre{0.0f, -9.7f, -172.017f};
constexpr float rollerRadius = 9.0f;
constexpr float rollerHeight = 54.756f;
// The roller's picture is drawn moved by this (and turned about z).
constexpr glm::vec3 rollerPictureOffset{0.0f, -9.708f, 0.0f};

// Where the level creates its buttons (a trigger's box stands 2 higher, and
// the box's half-extents are buttonTriggerHalfExtents). The lift button and
// the platforms' two buttons must be held for some seconds: the floor has a
// shallow seat around each of them that keeps a resting ball on the button.
constexpr glm::vec3 buttonTriggerHalfExtents{1.5f, 0.2f, 1.5f};
constexpr glm::vec3 pairButtonAt{48.0f, -1.8f, -49.0f};
constexpr glm::vec3 seeSawButtonAt{48.0f, -1.8f, -43.0f};
constexpr glm::vec3 platformSwitchAt{72.643f, -1.8f, -6.748f};
constexpr glm::vec3 liftButtonAt{-56.624f, -1.8f, -20.566f};
constexpr glm::vec3 wallStopAt{37.9f, -1.8f, -94.0f};

// The fall plane under everything: the collision mesh's enclosure has its
// floor below it, so falls end there.
constexpr glm::vec3 fallPlaneAt{0.0f, -150.0f, 0.0f};

}  // namespace level2_layout
