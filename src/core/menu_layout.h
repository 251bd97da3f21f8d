// Where the menu's camera stands and looks. Header-only and free of GL so
// that the data generator can turn the hall's signs and panel to face the
// same points the game's camera uses.
#pragma once

#include <glm/vec3.hpp>

namespace menu_layout {

// Eye positions of the four stops: start, level panel, quit, resume.
constexpr glm::vec3 cameraStops[4] = {
    {34.1f, -8.2f, 4.8f}, {-6.4f, 3.7f, -36.0f}, {-35.4f, -9.6f, -1.9f}, {-8.2f, -6.3f, 30.2f}};

// The point the camera looks at while it rests at a stop or moves between stops.
constexpr glm::vec3 restLookAt{1.0f, 0.0f, 1.0f};

}  // namespace menu_layout
