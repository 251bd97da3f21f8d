// The light-shaft image's camera. The light-shaft pass draws the scene into
// its image with the game's camera; the overlay that smears the image over
// the screen draws a screen quad with matrices of its own, yet must aim its
// streaks at the glowing core where the image shows it. So the image keeps
// the camera it was drawn with, as its pixels keep what was drawn.
#include "render/mesh_draw_internal.h"

namespace {

glm::mat4& lightShaftCamera() {
    static glm::mat4 worldToClip{1.0f};
    return worldToClip;
}

}  // namespace

void noteLightShaftCamera(const glm::mat4& worldToClip) { lightShaftCamera() = worldToClip; }

glm::vec2 lightShaftImagePoint(const glm::vec3& world) {
    const glm::vec4 clip = lightShaftCamera() * glm::vec4(world, 1.0f);
    if (clip.w <= 1e-6f) return glm::vec2(0.5f);
    return glm::vec2(clip.x / clip.w, clip.y / clip.w) * 0.5f + 0.5f;
}
