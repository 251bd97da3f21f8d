// Ball control: pushes, ball choice, the three abilities and their release.
// Forces go through PlayServices::pushActor (force * scale * frameTime).
#include "core/ball_control.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "core/globals.h"
#include "core/pass_setup.h"
#include "core/play_services.h"
#include "core/states.h"
#include "platform/physics/nx.h"
#include "platform/window/window.h"
#include "render/renderer.h"

namespace {

constexpr float pullScaleBase = 300.0f;      // added to gforceStrength for the pull scale
constexpr float pullStrengthStep = 50.0f;    // per frame of pulling
constexpr float pullStrengthLimit = 800.0f;  // no raise at or above this
constexpr float pullStrengthAfterRelease = 200.0f;
constexpr double liftBudgetLimit = 5.0;  // no raise of stickyCountdown at or above
constexpr double liftBudgetStep = 0.2;   // per raise
constexpr double liftInterval = 0.1;     // seconds between raises
constexpr double liftCutoff = 4.0;       // lift only below this budget
constexpr float liftScale = 4000.0f;

// Glow faces: where each looks from the light and its up vector. The two
// vertical faces need their own up vector (setLightView always uses +y), so
// they build their look-at here. Face N's depth map goes to glowFaceUnits[N].
struct GlowFace {
    glm::vec3 direction;
    glm::vec3 up;
    bool viewFromRenderer;
};
constexpr GlowFace glowFaces[6] = {
    {{-1, 0, 0}, {0, 1, 0}, true}, {{1, 0, 0}, {0, 1, 0}, true},  {{0, 0, -1}, {0, 1, 0}, true},
    {{0, 0, 1}, {0, 1, 0}, true},  {{0, 1, 0}, {1, 0, 0}, false}, {{0, -1, 0}, {1, 0, 0}, false},
};

glm::vec3 positionOf(const NxActor* actor) {
    const NxVec3 p = actor->getGlobalPosition();
    return {p.x, p.y, p.z};
}

// The pull on one ball: along the ground towards the heavy ball, times that
// ball's mass. A ball straight above or below the heavy ball has no
// horizontal direction and is left alone.
void pullTowards(PlayServices& services, NxActor* ball, glm::vec3 heavy, float scale) {
    if (ball == nullptr) return;
    const glm::vec3 p = positionOf(ball);
    const float dx = heavy.x - p.x;
    const float dz = heavy.z - p.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (!(distance > 0.0f) || !std::isfinite(distance)) return;
    const float mass = ball->getMass();
    services.pushActor(glm::vec3(dx / distance, 0.0f, dz / distance) * mass, ball, scale);
}

void pull(PlayServices& services) {
    const glm::vec3 heavy = positionOf(gforceBall);
    const float scale = gforceStrength + pullScaleBase;  // strength before this frame's raise
    pullTowards(services, stickyBall, heavy, scale);
    pullTowards(services, glowBall, heavy, scale);
    if (gforceStrength < pullStrengthLimit) gforceStrength += pullStrengthStep;
}

void shine() {
    glowMode = true;
    glowLightPosition = positionOf(glowBall);
    glowLightColor = glm::vec4(1.0f, 1.0f, 0.0f, 1.0f);
    glowAmbientColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    glowShadowPass();
}

// The lift budget rises by 0.2 at most every 0.1 s (the 10 Hz tick lowers it
// by 0.1), and the ball lifts only while the budget is below 4.
void lift(PlayServices& services) {
    if (stickyCountdown < liftBudgetLimit && glfw2::glfwGetTime() - lastLiftTime > liftInterval) {
        stickyCountdown += liftBudgetStep;
        lastLiftTime = glfw2::glfwGetTime();
    }
    if (stickyCountdown < liftCutoff) services.pushActor(glm::vec3(0.0f, 0.8f, 0.0f), currentBall, liftScale);
}

bool ballsExist() { return physicsScene != nullptr && currentBall != nullptr; }

}  // namespace

void pushCurrentBall() {
    if (!ballsExist()) return;
    // Forward is the ground direction from the camera to the ball. With no
    // horizontal offset (camera distance 0) it is undefined: no push.
    const float horizontal = std::sqrt(cameraOffset.x * cameraOffset.x + cameraOffset.z * cameraOffset.z);
    if (!(horizontal > 0.0f) || !std::isfinite(horizontal)) return;
    const glm::vec3 f(-cameraOffset.x / horizontal, 0.0f, -cameraOffset.z / horizontal);
    PlayServices& services = playServices();
    static const int pushKeys[4] = {'W', 'S', 'D', 'A'};
    for (int key : pushKeys) {
        if (!services.keyDown(key)) continue;
        glm::vec3 direction;
        switch (key) {
            case 'W':
                direction = f;
                break;
            case 'S':
                direction = -f;
                break;
            case 'D':
                direction = glm::vec3(-f.z, 0.0f, f.x);
                break;
            default:
                direction = glm::vec3(f.z, 0.0f, -f.x);
                break;
        }
        // Proportional to the mass, so every ball gets the same acceleration.
        glm::vec3 force = direction * currentBall->getMass();
        force.y = 0.0f;
        services.pushActor(force, currentBall, pushScale * pushFactorOf(currentBall));
    }
}

void chooseBall() {
    if (physicsScene == nullptr) return;
    PlayServices& services = playServices();
    NxActor* const choices[3] = {gforceBall, glowBall, stickyBall};
    static const int ballKeys[3] = {'1', '2', '3'};
    for (int i = 0; i < 3; ++i) {
        if (!services.keyDown(ballKeys[i]) || choices[i] == nullptr) continue;
        currentBall = choices[i];
        ballPosition = positionOf(currentBall);
    }
}

void useAbility() {
    if (!ballsExist()) return;
    PlayServices& services = playServices();
    if (currentBall == gforceBall) {
        pull(services);
    } else if (currentBall == glowBall) {
        shine();
    } else if (currentBall == stickyBall) {
        if (stickFlag) lift(services);
    }
}

void onAbilityReleased() {
    // Before the first level every ball pointer is null and equal, so both
    // resets apply; that is harmless and kept.
    if (currentBall == gforceBall) gforceStrength = pullStrengthAfterRelease;
    if (currentBall == glowBall) {
        glowMode = false;
        glowLightPosition = glm::vec3(0.0f, 8.0f, 3.0f);
        glowLightColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        glowAmbientColor = glm::vec4(0.1f, 0.1f, 0.1f, 1.0f);
    }
}

void glowShadowPass() {
    PlayServices& services = playServices();
    const glm::mat4 savedProjection = lightProjectionMatrix;
    // Ninety degrees: the six faces meet edge to edge. The near plane 0.1
    // lies well inside the shell's rings (0.85 out) and keeps a 24-bit depth
    // map able to tell a ball from the floor behind it across the level (a
    // near plane of 0.00001 crowds everything beyond a few units into the
    // last few depth steps, and distant balls cast no shadow).
    lightProjectionMatrix = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 1000.0f);
    services.setShadowPolygonOffset(true);
    const glm::vec3 p = glowLightPosition;
    for (unsigned face = 0; face < 6; ++face) {
        const GlowFace& glow = glowFaces[face];
        // The first face sets the viewport; the later faces share it.
        drawDepthPass(
            services, glowShadowFbo[face], glowShadowMapSize, face == 0,
            [&] {
                if (glow.viewFromRenderer)
                    services.setLightView(p, p + glow.direction);
                else
                    lightViewMatrix = glm::lookAt(p, p + glow.direction, glow.up);
            },
            [&services] { services.drawAllActorsFromGlowLight(); });
        services.updateGlowShadowMatrix(face);
        services.bindTexture(glowFaceUnits[face], glowShadowTexture[face]);
    }
    services.setShadowPolygonOffset(false);
    lightProjectionMatrix = savedProjection;
}
