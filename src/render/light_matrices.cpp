// The light view and the shadow texture matrices. Spaces: lightViewMatrix
// world -> light eye, lightProjectionMatrix light eye -> light clip, and the
// texture matrices camera eye -> shadow map texture coordinates (x, y) and
// depth (z), all in 0..1 after the division by w. No GL here.
#include <glm/gtc/matrix_transform.hpp>

#include "core/globals.h"
#include "render/renderer.h"

namespace {

// Clip space -1..1 to texture space 0..1 in x, y and z: scale by 0.5, then move by 0.5.
glm::mat4 biasMatrix() {
    return glm::mat4(0.5f, 0.0f, 0.0f, 0.0f,  //
                     0.0f, 0.5f, 0.0f, 0.0f,  //
                     0.0f, 0.0f, 0.5f, 0.0f,  //
                     0.5f, 0.5f, 0.5f, 1.0f);
}

// Camera eye space -> the current light's shadow map, with the light's
// projection and view as they stand and the camera's view of this moment.
glm::mat4 eyeToShadowMap() {
    glm::mat4 result = biasMatrix();
    result = result * lightProjectionMatrix;
    result = result * lightViewMatrix;
    result = result * glm::inverse(viewMatrix);
    return result;
}

}  // namespace

void setLightView(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ) {
    lightViewMatrix =
        glm::lookAt(glm::vec3(eyeX, eyeY, eyeZ), glm::vec3(targetX, targetY, targetZ), glm::vec3(0.0f, 1.0f, 0.0f));
}

void updateShadowMatrix() {
    // 90 degrees vertical field, square map, near 1, far 5000 (world units).
    lightProjectionMatrix = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 5000.0f);
    textureMatrix = eyeToShadowMap();
}

void updateGlowShadowMatrix(unsigned face) {
    if (face > 5) return;  // six faces only
    glowTextureMatrix[face] = eyeToShadowMap();
}
