// Life of the physics world: engine and scene for the current level, the
// frame clock, stepping once per play frame, and the release.
#include "physics/physics_world.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>

#include "core/globals.h"
#include "levels/default_map.h"

namespace {

// Engine parameters set at every start.
enum EngineParameter : int {
    SkinWidth = 1,
    VisualizationScale = 9,
    VisualizeActorAxes = 37,
    VisualizeCollisionShapes = 39,
};

constexpr int remoteDebuggerPort = 5425;

void setBallPairFlags(NxActor* ball) {
    // A missing actor (no level mesh, a ball that could not be made) has no pair.
    if (levelMeshActor && ball) physicsScene->setActorPairFlags(*levelMeshActor, *ball, NxContactAllTouchEvents);
}

std::function<double()> stepClockSource;  // null: the steady counter
bool stepClockStarted = false;
double previousStepReading = 0.0;

double steadySeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

// The physics step keeps a clock of its own, the machine's steady counter,
// apart from the game's one clock (glfw2::glfwGetTime, which the frame loop,
// the timers and the drawing read and tests replace): a step is as long as
// the time really taken since the last one. A test that runs the game on a
// clock of its own times every step on that clock instead
// (setStepClockForTesting), the first step of every start included.
float elapsedSeconds() {
    const double now = stepClockSource ? stepClockSource() : steadySeconds();
    if (!stepClockStarted) {
        stepClockStarted = true;
        previousStepReading = now;
    }
    const double seconds = now - previousStepReading;
    previousStepReading = now;
    return static_cast<float>(seconds);
}

void setStepClockForTesting(std::function<double()> source) {
    stepClockSource = std::move(source);
    stepClockStarted = false;  // the next reading starts the new clock
}

void restartFrameClock() { elapsedSeconds(); }

float longestStep(const NxScene* scene) {
    if (!scene) return 0.0f;
    float maxTimestep = 0.0f;
    unsigned maxIter = 0;
    scene->getTiming(maxTimestep, maxIter);
    return maxTimestep * static_cast<float>(maxIter);
}

void initPhysics() {
    physicsSdk = NxCreatePhysicsSDK(NxSdkVersion);
    if (!physicsSdk) return;

    physicsSdk->setParameter(SkinWidth, 0.01f);
    physicsSdk->setParameter(VisualizationScale, 1.0f);
    physicsSdk->setParameter(VisualizeCollisionShapes, 1.0f);
    physicsSdk->setParameter(VisualizeActorAxes, 1.0f);

    NxSceneDesc sceneDesc;
    sceneDesc.gravity = NxVec3(0.0f, -9.8f, 0.0f);
    sceneDesc.simType = 1;  // hardware first
    physicsScene = physicsSdk->createScene(sceneDesc);
    if (!physicsScene) {
        sceneDesc.simType = 0;
        physicsScene = physicsSdk->createScene(sceneDesc);
    }
    if (!physicsScene) {
        std::printf("Physics: no scene could be created; the level cannot be played\n");
        return;
    }

    NxMaterial* defaultMaterial = physicsScene->getMaterialFromIndex(0);
    if (defaultMaterial) {
        defaultMaterial->setRestitution(0.1f);
        defaultMaterial->setStaticFriction(0.5f);
        defaultMaterial->setDynamicFriction(1.0f);
    }

    levelMeshActor = createLevelMeshActor();
    gforceBall = createGforceBall();
    glowBall = createGlowBall();
    stickyBall = createStickyBall();
    physicsScene->setUserContactReport(&contactReport);
    if (currentMap) currentMap->init(physicsScene, stickyBall);
    currentBall = gforceBall;

    setBallPairFlags(stickyBall);
    setBallPairFlags(glowBall);
    setBallPairFlags(gforceBall);

    restartFrameClock();  // the first step measures only itself
    std::printf("Starting PhysX \n");
    stepPhysics();
    physicsSdk->connectRemoteDebugger("localhost", remoteDebuggerPort, 0xFFFFFFFFu);
}

void waitForResults() {
    if (!physicsScene) return;
    while (!physicsScene->fetchResults(NxRigidBodyFinished, false)) {
    }
}

void stepPhysics() {
    if (!physicsScene) return;
    // Pushes are scaled by frameTime: after a stall the next push must not
    // carry more time than the scene can simulate in one step.
    frameTime = std::min(elapsedSeconds(), longestStep(physicsScene));
    physicsScene->simulate(frameTime);
    physicsScene->flushStream();
}

void shutdownPhysics() {
    if (physicsScene) {
        waitForResults();
        physicsSdk->releaseScene(*physicsScene);
        physicsScene = nullptr;
    }
    if (physicsSdk) {
        physicsSdk->release();
        physicsSdk = nullptr;
    }
}
