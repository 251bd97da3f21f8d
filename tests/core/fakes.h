// Test doubles for the game core's play code: a recording PlayServices, a
// ball actor that captures its forces, a scene that hands scripted hits to
// the camera's raycast report, and a level that answers scripted statuses.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/globals.h"
#include "engine_stubs.h"
#include "fresh_globals.h"
#include "physics/physics_world.h"
#include "platform/window/window.h"
#include "recording_services.h"

namespace qvtest {

// A dynamic ball of a given mass that collects the forces pushed on it.
class FakeActor : public StubActor {
public:
    float mass = 1.0f;
    std::vector<NxVec3> forces;

    float getMass() const override { return mass; }
    void addForce(const NxVec3& force, NxForceMode, bool) override { forces.push_back(force); }
};

// A scene whose raycast hands each scripted hit distance to the report,
// nearest first, until the report answers false.
class FakeScene : public StubScene {
public:
    std::vector<float> hitDistances;
    std::vector<NxRay> rays;

    unsigned raycastAllShapes(const NxRay& ray, NxUserRaycastReport& report, NxShapesType, unsigned, float, unsigned,
                              const void*) override {
        rays.push_back(ray);
        unsigned count = 0;
        for (float distance : hitDistances) {
            NxRaycastHit hit;
            hit.distance = distance;
            ++count;
            if (!report.handleHit(hit)) break;
        }
        return count;
    }
};

// A level with a movable light.
class FakeMap : public StubMap {
public:
    glm::vec3 lightPosition{1.0f, 50.0f, 2.0f};
    glm::vec3 lightTarget{0.0f, 0.0f, 0.0f};

    const char* getLevelGeometryFile() override { return "Common\\fake.fbx"; }
    glm::vec3 getLightPosition() override { return lightPosition; }
    glm::vec3 getLightTarget() override { return lightTarget; }
};

// Records every call as one text ("wait", "drawAllActors 1", "bindTexture 10 0",
// ...), with the arguments the play code's tests look at; scripted level
// statuses, a clock that each swap advances, and the real push and physics
// start-up effects on the game-wide state.
class RecordingServices : public CallRecordingServices {
public:
    std::deque<int> statuses;           // answers of levelStatus, then StatusPlaying
    NxScene* sceneAfterInit = nullptr;  // what initPhysics leaves in physicsScene
    NxActor* meshAfterInit = nullptr;   // and in levelMeshActor
    double* clock = nullptr;            // advanced by secondsPerSwap at every swap
    double secondsPerSwap = 0.0;

    void swapBuffers() override {
        record("swap");
        if (clock != nullptr) *clock += secondsPerSwap;
    }
    void setMousePosition(int x, int y) override { record("setMousePosition " + num(x) + " " + num(y)); }
    void setMouseWheel(int position) override { record("setMouseWheel " + num(position)); }

    void bindTexture(int unit, unsigned texture, bool linearFilters) override {
        record("bindTexture " + num(unit) + " " + num(texture) + (linearFilters ? " linear" : ""));
    }
    void setWireframe(bool lines) override { record(lines ? "wireframe on" : "wireframe off"); }

    void updateGlowShadowMatrix(unsigned face) override { record("updateGlowShadowMatrix " + num(face)); }
    // The light's projection each glow face is drawn with.
    std::vector<glm::mat4> glowFaceProjections;
    void drawAllActorsFromGlowLight() override {
        record("drawAllActorsFromGlowLight");
        glowFaceProjections.push_back(lightProjectionMatrix);
    }

    void initPhysics() override {
        record("initPhysics");
        physicsScene = sceneAfterInit;
        levelMeshActor = meshAfterInit;
        currentBall = gforceBall;
    }
    void shutdownPhysics() override {
        record("shutdownPhysics");
        physicsScene = nullptr;
    }
    // The real push, so the forces reaching the actor are the game's own.
    void pushActor(glm::vec3 direction, NxActor* actor, float scale) override {
        record("push");
        glm::vec3 applied{0.0f};
        ::pushActor(direction, actor, applied, scale);
    }

    int levelStatus() override {
        record("status");
        if (statuses.empty()) return StatusPlaying;
        const int status = statuses.front();
        statuses.pop_front();
        return status;
    }
};

// A freshly started game's state in play, with three fake balls in a fake
// scene of a fake level and the recording services installed. The clock
// reads `now`.
class CoreFixture : public FreshGlobalsTest {
protected:
    RecordingServices services;
    FakeScene scene;
    FakeMap map;
    FakeActor heavy, glowing, sticky;
    FakeActor levelMesh;  // the level's collision-mesh actor
    double now = 100.0;

    void SetUp() override {
        heavy.mass = 2.0f;
        glowing.mass = 1.0f;
        sticky.mass = 0.5f;
        heavy.position = NxVec3(0, 1, 0);
        glowing.position = NxVec3(3, 1, 4);
        sticky.position = NxVec3(-6, 1, 8);
        gforceBall = &heavy;
        glowBall = &glowing;
        stickyBall = &sticky;
        currentBall = gforceBall;
        physicsScene = &scene;
        levelMeshActor = &levelMesh;
        currentMap = &map;
        services.sceneAfterInit = &scene;
        services.meshAfterInit = &levelMesh;
        services.clock = &now;
        setPlayServicesForTesting(&services);
        glfw2::setTimeSourceForTesting([this] { return now; });

        gameState = StatePlay;
        levelActive = true;
        frameTime = 0.01f;
    }

    void TearDown() override {
        setPlayServicesForTesting(nullptr);
        glfw2::setTimeSourceForTesting(nullptr);
    }
};

inline glm::vec3 toGlm(const NxVec3& v) { return {v.x, v.y, v.z}; }

}  // namespace qvtest
