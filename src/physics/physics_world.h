// The physics world: engine and scene start-up for the current level,
// stepping once per play frame, the balls, the contact handler, shutdown.
#pragma once

#include <glm/glm.hpp>

#include "platform/physics/nx.h"

// Creates the engine and scene, the level mesh actor, the balls and the
// level's own actors; leaves the first step pending. physicsScene stays null
// (with a console line) when no scene can be made.
void initPhysics();
// Fetches the pending step (contact and trigger reports run here).
void waitForResults();
// Measures the time since the last step into frameTime and starts the next.
void stepPhysics();
// Fetches the pending step and releases scene and engine; safe to call twice.
void shutdownPhysics();
// Seconds since the previous call (steady clock).
float elapsedSeconds();

NxActor* createGforceBall();
NxActor* createGlowBall();
NxActor* createStickyBall();
NxActor* createLevelMeshActor();

// Adds direction * scale * frameTime to the actor as a plain force, waking it;
// returns the force applied. A non-finite force is not applied.
glm::vec3& pushActor(glm::vec3& direction, NxActor* actor, glm::vec3& out, float scale);

class MyContactReport : public NxUserContactReport {
public:
    void handleContact(NxContactPair& pair, unsigned events) override;
};
extern MyContactReport contactReport;
