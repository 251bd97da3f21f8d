// The actor factories behind the level classes (private to
// src/levels). Every factory builds one actor with one shape in the given
// scene and returns it, or null when the scene cannot make it. A failed check
// prints one console line naming the level's source ("Map1: check failed:
// pActor") and the factory answers null; every caller in the levels handles
// null, so a lost crate or trigger never stops the player's game.
// Positions and sizes are world units; half-extents throughout.
#pragma once

#include <glm/glm.hpp>

#include "platform/physics/nx.h"

namespace levels {

// Crate half-extent on every axis (a cube of edge 4.2).
constexpr float crateHalfExtent = 2.1f;
// Actor density of the crates and of levels 2 and 3's kinematic capsule.
constexpr float movingActorDensity = 0.3f;
// A trigger's box sits this far above the position given to createTrigger.
const glm::vec3 triggerShapeOffset(0.0f, 2.0f, 0.0f);
// Shape flags of a trigger: the defaults plus enter, leave and stay reports.
constexpr unsigned triggerShapeFlags = NxDefaultShapeFlags | NxTriggerEnter | NxTriggerLeave | NxTriggerStay;
// Rotation angle of the rotated box, handed to cosf/sinf as it is (radians:
// about 180.53 degrees).
constexpr float rotatedBoxAngle = 179.08f;

// Prints "<levelSource>: check failed: <check>" when ok is false; returns ok.
bool checkFactory(bool ok, const char* levelSource, const char* check);

// A dynamic crate centred at position; prints "Creating box \n" first.
// name must live for the whole run (the engine keeps the pointer).
NxActor* createCrateActor(NxScene* scene, glm::vec3 position, const char* name, const char* levelSource);
// A static trigger box of halfExtents centred at position + triggerShapeOffset,
// reporting enter, leave and stay. Unnamed: the caller names it.
NxActor* createTriggerActor(NxScene* scene, glm::vec3 position, glm::vec3 halfExtents, const char* levelSource);
// A static box turned about y by rotatedBoxAngle, centred at position; unnamed.
NxActor* createRotatedBoxActor(NxScene* scene, glm::vec3 position, glm::vec3 halfExtents, const char* levelSource);
// A static box centred at position, named hiddenActorName (never drawn).
NxActor* createStaticBoxActor(NxScene* scene, glm::vec3 position, glm::vec3 halfExtents, const char* levelSource);
// A capsule (axis along y) at position, named hiddenActorName. kinematic:
// a body with the kinematic flag alone and density 0.3 (levels 2 and 3);
// otherwise static (level 1). The kinematic flag is raised afterwards in both
// cases, which changes nothing on a static actor.
NxActor* createCapsuleActor(NxScene* scene, glm::vec3 position, float radius, float height, bool kinematic,
                            const char* levelSource);

}  // namespace levels
