// What tests and benchmarks read back from the engine, and the one switch
// they flip; the game itself uses nx.h alone. Each read-back takes an object
// that this engine made; for any other object (a test's own stand-in) it
// answers zero, false or the identity.
#pragma once

#include <cstdint>

#include "platform/physics/nx.h"

namespace nx_testing {

// While set, every createScene answers null (the game's no-scene path). Off
// by default; a test that sets it clears it again.
void setSceneCreationRefused(bool refuse);

// The value last set for an engine parameter; 0 for one never set or out of range.
float parameter(const NxPhysicsSDK& sdk, int parameter);
// The port of the last remote-debugger connection asked for on the local
// machine; 0 when none (this engine has no debugger: the request is only recorded).
int remoteDebuggerPort(const NxPhysicsSDK& sdk);

// Fixed sub-steps the scene's last fetched step ran.
unsigned lastSubStepCount(const NxScene& scene);
// The pair flags set for two actors of the scene; 0 when none were set, or
// for an actor of another scene.
unsigned actorPairFlags(const NxScene& scene, const NxActor& a, const NxActor& b);

// Created with a body descriptor (dynamic, or kinematic); static actors: false.
bool isDynamic(const NxActor& actor);
// A dynamic actor that rests asleep; static and kinematic actors: false.
bool isSleeping(const NxActor& actor);
// World velocity in units per second; static actors: zero.
NxVec3 linearVelocity(const NxActor& actor);
// World orientation, row by row.
NxMat33 globalOrientation(const NxActor& actor);

// The default material's values as last set.
float restitution(const NxMaterial& material);
float staticFriction(const NxMaterial& material);
float dynamicFriction(const NxMaterial& material);

// Triangles of a mesh the SDK created.
unsigned triangleCount(const NxTriangleMesh& mesh);
// How many times the SDK's last mesh creation, while it prepared the mesh's
// edges, looked from one triangle at another whose bounding box overlaps its
// own: what that preparation cost, also when it was cut short and the mesh
// refused. 0 when that creation found its input damaged.
std::uint64_t lastEdgeVisits(const NxPhysicsSDK& sdk);

}  // namespace nx_testing
