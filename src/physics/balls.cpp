// The three player balls and the one routine through which every push goes.
#include <cmath>
#include <cstdio>

#include "core/globals.h"
#include "physics/physics_world.h"

namespace {

struct BallSetup {
    float radius;   // world units
    float density;  // mass per unit volume; the engine derives the mass
    NxVec3 start;   // world space, the same in every level
};

const BallSetup gforceSetup{1.5f, 32.0f, {4.0f, 4.5f, 0.0f}};
const BallSetup glowSetup{1.0f, 8.0f, {0.0f, 4.5f, 0.0f}};
const BallSetup stickySetup{0.5f, 8.0f, {0.0f, 4.5f, 1.0f}};

// A check that holds in every build: prints the failed check and tells the
// caller to give up (no assert() that vanishes in release builds).
bool checkBall(bool ok, const char* check) {
    if (!ok) std::printf("Physics: check failed: %s\n", check);
    return ok;
}

NxActor* createBall(const BallSetup& setup) {
    std::printf("Creating Sphere \n");
    NxActorDesc actorDesc;
    NxSphereShapeDesc sphereDesc;
    sphereDesc.radius = setup.radius;
    NxBodyDesc bodyDesc;  // engine defaults: the actor is dynamic, mass from density
    actorDesc.shapes.push_back(&sphereDesc);
    actorDesc.body = &bodyDesc;
    actorDesc.density = setup.density;
    actorDesc.globalPose.t = setup.start;
    if (!checkBall(actorDesc.isValid(), "actorDesc.isValid()")) return nullptr;
    if (!checkBall(physicsScene != nullptr, "physicsScene")) return nullptr;
    NxActor* pActor = physicsScene->createActor(actorDesc);
    if (!checkBall(pActor != nullptr, "pActor")) return nullptr;
    return pActor;
}

bool finiteVector(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

NxActor* createGforceBall() { return createBall(gforceSetup); }
NxActor* createGlowBall() { return createBall(glowSetup); }
NxActor* createStickyBall() { return createBall(stickySetup); }

glm::vec3& pushActor(glm::vec3& direction, NxActor* actor, glm::vec3& out, float scale) {
    // Each product is rounded to a float, component by component.
    const glm::vec3 scaled = direction * scale;
    out = scaled * frameTime;
    if (actor && finiteVector(out)) actor->addForce(NxVec3(out.x, out.y, out.z), NxForcePlain, true);
    return out;
}
