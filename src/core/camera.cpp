// Orbit camera: the camera step (onWindowSize) and the raycast hit handler.
//
// The eye sits at ballPosition + cameraOffset (world space). Each step casts
// one ray from the ball towards the eye; the handler turns the first hit into
// the offset for the next step, so the camera runs one frame behind the ray.
#include "core/camera.h"

#include <cfloat>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "core/globals.h"
#include "core/play_services.h"
#include "core/states.h"

myRaycastReport raycastReport;

namespace {

// Single-precision pi, as the camera angles have always been computed with.
constexpr float cameraPi = 3.1415927f;

// Horizontal angle in radians: half a degree per pixel of mouse travel.
float yawRadians() { return static_cast<float>(static_cast<double>(cameraYaw) * 0.5 * cameraPi / 180.0); }

// Elevation in radians: one degree per ten pixels of mouse travel.
float pitchRadians() { return static_cast<float>(static_cast<double>(cameraPitch / 10.0f) * cameraPi / 180.0); }

bool isFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool isFinite(const glm::mat4& m) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!std::isfinite(m[column][row])) return false;
    return true;
}

// Unit direction of the camera ray (world space). Normally ball -> eye; when
// the eye sits on the ball (an offset of length 0, e.g. after a hit at
// exactly 0.4) that direction is undefined, so the ray follows the angles the
// mouse has set instead: otherwise no ray would ever hit again and the
// camera would stay inside the ball for good.
bool cameraRayDirection(glm::vec3& direction) {
    glm::vec3 toEye = eyePosition - ballPosition;
    float length = glm::length(toEye);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        const float a = yawRadians();
        const float b = pitchRadians();
        toEye = glm::vec3(std::cos(a), std::sin(b), std::sin(a));
        length = glm::length(toEye);
    }
    direction = toEye / length;
    return isFinite(direction) && length > 0.0f;
}

}  // namespace

bool myRaycastReport::handleHit(const NxRaycastHit& hit) {
    const float d = hit.distance;
    // Hits at the ray origin (the ball itself) say nothing about obstacles.
    if (d < 0.01 || !std::isfinite(d)) return false;

    float r;
    if (d < desiredDistance) {
        // An obstacle nearer than wanted: settle 0.4 to 0.6 in front of it,
        // creeping outwards when the eye is already well in front.
        if (currentDistance < d - 0.6f)
            currentDistance += 0.2;
        else
            currentDistance = d - 0.4f;
        r = currentDistance;
    } else if (currentDistance < desiredDistance) {
        // Nothing in the way: climb back towards the wanted distance.
        currentDistance += 0.2;
        r = currentDistance;
    } else {
        r = desiredDistance;
    }

    const float a = yawRadians();
    const float b = pitchRadians();
    // The horizontal part has length r whatever the pitch: the eye lies on a
    // vertical cylinder of radius r around the ball.
    const glm::vec3 offset(std::cos(a) * r, std::sin(b) * r, std::sin(a) * r);
    if (isFinite(offset)) cameraOffset = offset;
    return false;
}

void onWindowSize(int width, int height) {
    PlayServices& services = playServices();
    windowWidth = width;
    windowHeight = height;
    services.setViewport(0, 0, width, height);
    // A minimised window may report a zero size: keep the last projection
    // rather than divide by zero.
    if (width > 0 && height > 0)
        projectionMatrix = glm::perspective(glm::radians(60.0f), static_cast<float>(width) / static_cast<float>(height),
                                            0.1f, 10000.0f);

    eyePosition = ballPosition + cameraOffset;

    glm::vec3 direction;
    if (physicsScene != nullptr && isFinite(ballPosition) && cameraRayDirection(direction)) {
        NxRay ray;
        ray.orig = NxVec3(ballPosition.x, ballPosition.y, ballPosition.z);
        ray.dir = NxVec3(direction.x, direction.y, direction.z);
        // Every shape, every group, unlimited length; the hit count is not needed.
        physicsScene->raycastAllShapes(ray, raycastReport, NxAllShapes, 0xFFFFFFFF, FLT_MAX, 0xFFFFFFFF, nullptr);
    }

    // With the eye on the ball the look-at has no direction; keep the last view.
    const glm::mat4 view = glm::lookAt(eyePosition, ballPosition, glm::vec3(0.0f, 1.0f, 0.0f));
    if (eyePosition != ballPosition && isFinite(view)) viewMatrix = view;
}
