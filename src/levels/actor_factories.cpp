// Actor factories of the levels: what kind of physics actor each level
// element is (static, dynamic or kinematic), its shape, size and density,
// and the names by which drawing and trigger handlers tell actors apart.
#include "levels/actor_factories.h"

#include <cmath>
#include <cstdio>

#include "levels/default_map.h"

namespace levels {

namespace {

NxVec3 toNx(glm::vec3 v) { return NxVec3(v.x, v.y, v.z); }

// Validates the filled description, creates the actor and checks the result.
// Both checks hold in every build: a failure prints one line and gives null.
NxActor* createChecked(NxScene* scene, const NxActorDesc& actorDesc, const char* levelSource) {
    if (!checkFactory(scene != nullptr, levelSource, "scene")) return nullptr;
    if (!checkFactory(actorDesc.isValid(), levelSource, "actorDesc.isValid()")) return nullptr;
    NxActor* pActor = scene->createActor(actorDesc);
    if (!checkFactory(pActor != nullptr, levelSource, "pActor")) return nullptr;
    return pActor;
}

}  // namespace

bool checkFactory(bool ok, const char* levelSource, const char* check) {
    if (!ok) std::printf("%s: check failed: %s\n", levelSource, check);
    return ok;
}

NxActor* createCrateActor(NxScene* scene, glm::vec3 position, const char* name, const char* levelSource) {
    std::printf("Creating box \n");
    NxActorDesc actorDesc;
    actorDesc.globalPose.t = toNx(position);
    NxBodyDesc bodyDesc;  // engine defaults: mass 0, so the density decides it
    actorDesc.body = &bodyDesc;
    NxBoxShapeDesc boxDesc;
    boxDesc.dimensions = NxVec3(crateHalfExtent, crateHalfExtent, crateHalfExtent);
    actorDesc.shapes.push_back(&boxDesc);
    actorDesc.density = movingActorDensity;
    NxActor* pActor = createChecked(scene, actorDesc, levelSource);
    if (pActor) pActor->setName(name);
    return pActor;
}

NxActor* createTriggerActor(NxScene* scene, glm::vec3 position, glm::vec3 halfExtents, const char* levelSource) {
    NxActorDesc actorDesc;  // static: no body, density 0
    actorDesc.globalPose.t = toNx(position);
    NxBoxShapeDesc boxDesc;
    boxDesc.dimensions = toNx(halfExtents);
    boxDesc.localPose.t = toNx(triggerShapeOffset);
    boxDesc.shapeFlags = triggerShapeFlags;
    actorDesc.shapes.push_back(&boxDesc);
    if (!checkFactory(scene != nullptr, levelSource, "scene")) return nullptr;
    // No validity check here: a trigger with a degenerate size is still made
    // if the engine accepts it; only a missing result is reported.
    NxActor* pActor = scene->createActor(actorDesc);
    checkFactory(pActor != nullptr, levelSource, "pActor");
    return pActor;
}

NxActor* createRotatedBoxActor(NxScene* scene, glm::vec3 position, glm::vec3 halfExtents, const char* levelSource) {
    NxActorDesc actorDesc;
    const float c = std::cos(rotatedBoxAngle);
    const float s = std::sin(rotatedBoxAngle);
    NxMat33& rotation = actorDesc.globalPose.M;
    rotation.m[0][0] = c, rotation.m[0][1] = 0, rotation.m[0][2] = s;
    rotation.m[1][0] = 0, rotation.m[1][1] = 1, rotation.m[1][2] = 0;
    rotation.m[2][0] = -s, rotation.m[2][1] = 0, rotation.m[2][2] = c;
    actorDesc.globalPose.t = toNx(position);
    NxBoxShapeDesc boxDesc;
    boxDesc.dimensions = toNx(halfExtents);
    actorDesc.shapes.push_back(&boxDesc);
    return createChecked(scene, actorDesc, levelSource);
}

NxActor* createStaticBoxActor(NxScene* scene, glm::vec3 position, glm::vec3 halfExtents, const char* levelSource) {
    NxActorDesc actorDesc;
    actorDesc.globalPose.t = toNx(position);
    NxBoxShapeDesc boxDesc;
    boxDesc.dimensions = toNx(halfExtents);
    actorDesc.shapes.push_back(&boxDesc);
    NxActor* pActor = createChecked(scene, actorDesc, levelSource);
    if (pActor) pActor->setName(hiddenActorName);
    return pActor;
}

NxActor* createCapsuleActor(NxScene* scene, glm::vec3 position, float radius, float height, bool kinematic,
                            const char* levelSource) {
    NxActorDesc actorDesc;
    actorDesc.globalPose.t = toNx(position);
    NxBodyDesc bodyDesc;
    if (kinematic) {
        bodyDesc.flags = NxBodyKinematic;
        actorDesc.body = &bodyDesc;
        actorDesc.density = movingActorDensity;
    }
    NxCapsuleShapeDesc capsuleDesc;
    capsuleDesc.radius = radius;
    capsuleDesc.height = height;
    capsuleDesc.flags = 0;
    actorDesc.shapes.push_back(&capsuleDesc);
    NxActor* pActor = createChecked(scene, actorDesc, levelSource);
    if (!pActor) return nullptr;
    pActor->setName(hiddenActorName);
    pActor->raiseBodyFlag(NxBodyKinematic);
    return pActor;
}

}  // namespace levels
