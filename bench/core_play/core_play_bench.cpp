// Per-frame cost of the game core's play code without GL or a physics step:
// the play frame's own logic (keys, pushes, glow faces, pass bookkeeping) and
// the camera step with its raycast into a level-sized engine scene.
#include <benchmark/benchmark.h>

#include "core/ball_control.h"
#include "core/camera.h"
#include "core/states.h"
#include "fakes.h"
#include "silent_services.h"

namespace {

// Services that do nothing: what remains is the game core's own work.
class NullServices : public WithoutGlOrSound<PlayServices> {
public:
    std::set<int> heldKeys;
    bool keyDown(int key) override { return heldKeys.count(key) != 0; }
    void swapBuffers() override {}
    void setMousePosition(int, int) override {}
    void setMouseWheel(int) override {}
    bool windowOpen() override { return true; }
    void terminateWindow() override {}
    FrameDraws gatherFrameDraws(bool) override { return FrameDraws(); }
    void drawAllActorsFromGlowLight() override {}
    void loadModel(Sphere*, const char*) override {}
    void initPhysics() override {}
    void shutdownPhysics() override {}
    void waitForResults() override {}
    void stepPhysics() override {}
    void restartFrameClock() override {}
    void pushActor(glm::vec3 direction, NxActor* actor, float scale) override {
        glm::vec3 applied{0.0f};
        ::pushActor(direction, actor, applied, scale);
    }
    void createLevelMap() override {}
    void resetLevelGeometry() override {}
    int levelStatus() override { return StatusPlaying; }
    void updateCamera(int width, int height) override { onWindowSize(width, height); }
};

// Play frames with W and Space held and the glowing ball current (the
// heaviest path: push, six glow faces, light shafts), camera in a fake scene.
void BM_PlayFrameLogic(benchmark::State& state) {
    NullServices services;
    qvtest::FakeScene scene;
    qvtest::FakeMap map;
    qvtest::FakeActor heavy, glowing, sticky, levelMesh;
    scene.hitDistances = {8.0f};
    levelMeshActor = &levelMesh;
    gforceBall = &heavy;
    glowBall = &glowing;
    stickyBall = &sticky;
    currentBall = glowBall;
    physicsScene = &scene;
    currentMap = &map;
    gameState = StatePlay;
    services.heldKeys = {'W', GLFW_KEY_SPACE};
    setPlayServicesForTesting(&services);
    for (auto _ : state) {
        playFrame();
        glowing.forces.clear();
        benchmark::DoNotOptimize(viewMatrix);
    }
    setPlayServicesForTesting(nullptr);
    physicsScene = nullptr;
    levelMeshActor = nullptr;
    currentMap = nullptr;
    gforceBall = glowBall = stickyBall = currentBall = nullptr;
}
BENCHMARK(BM_PlayFrameLogic);

// The camera step against a real engine scene of state.range(0) static
// boxes around the ball (a level has a few hundred shapes at most). With
// pitch 0 the ray runs along the ground and hits the grid's boxes.
void BM_CameraStepRealScene(benchmark::State& state) {
    NullServices services;
    setPlayServicesForTesting(&services);
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NxSdkVersion);
    NxSceneDesc sceneDesc;
    NxScene* scene = sdk->createScene(sceneDesc);
    NxSphereShapeDesc sphere;
    NxBodyDesc body;
    NxActorDesc ballDesc;
    ballDesc.shapes.push_back(&sphere);
    ballDesc.body = &body;
    ballDesc.density = 1.0f;
    scene->createActor(ballDesc);
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.5f, 0.5f, 0.5f);
    for (int i = 0; i < state.range(0); ++i) {
        NxActorDesc boxDesc;
        boxDesc.shapes.push_back(&box);
        // A grid at the ball's height, 4 apart, with the ball between boxes.
        boxDesc.globalPose.t =
            NxVec3(static_cast<float>((i % 20) * 4 - 38), 0.0f, static_cast<float>((i / 20) * 4 - 38));
        scene->createActor(boxDesc);
    }
    physicsScene = scene;
    ballPosition = glm::vec3(0.0f);
    cameraOffset = glm::vec3(10.0f, 10.0f, 10.0f);
    for (auto _ : state) {
        onWindowSize(1024, 768);
        cameraYaw += 1.0f;  // keep the ray moving
        benchmark::DoNotOptimize(viewMatrix);
    }
    physicsScene = nullptr;
    sdk->releaseScene(*scene);
    sdk->release();
    setPlayServicesForTesting(nullptr);
}
BENCHMARK(BM_CameraStepRealScene)->Arg(10)->Arg(400);

}  // namespace

BENCHMARK_MAIN();
